/*
 * Draws the contest's score row and keeps it in step with the room's data. Scores arrive through
 * updateUI, which stores them and calls updateBars; that asks barWidths for a split of the current
 * panel width and animates the minimum widths of the two bars towards it. The member tables hang
 * on the canvas, the panel's parent, rather than on the row, so the row must place, hide and
 * delete them itself. A press on the row or on a team button is also reported through clicked().
 */
#include "pkprogresswidget.h"

#include "debugutils.h"
#include "klocale.h"
#include "pcoursemanager.h"
#include "pkgrouptableview.h"
#include "puengine.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace KX {

namespace {
constexpr int kDesignPanelWidth = 596;
constexpr int kDesignScreenWidth = 1920;
constexpr int kRowHeight = 34;
constexpr int kBarAnimationMs = 300;

QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
} // namespace

// Scales the 596 the panel takes on a 1920 screen: 2560 gives 794, while 1280 would give 397 and
// is raised to 596. The product is taken in 64 bits so that it cannot overflow an int.
int PKProgressWidget::panelWidth(int screenWidth)
{
    return qMax(kDesignPanelWidth, int(qint64(screenWidth) * kDesignPanelWidth / kDesignScreenWidth));
}

int PKProgressWidget::screenWidthOf(const QWidget *widget)
{
    QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : kDesignScreenWidth;
}

// Splits panelWidth - 302 in proportion to the scores; blue takes whatever red leaves, so the two
// add up to the total. At 596 the total is 294 and the minimum 8: scores 3 and 1 give red 220 and
// blue 74, scores 5 and 0 give 286 and 8.
PKProgressWidget::BarWidths PKProgressWidget::barWidths(int panelWidth, int redScore, int blueScore)
{
    const int total = panelWidth - 302;
    const int minimum = int(float(total) * 0.03f);
    BarWidths w;
    if (redScore == blueScore) {
        w.red = total / 2;
    } else {
        // Scores come from the room: summed wide, so no hostile pair overflows.
        const double sum = double(redScore) + double(blueScore);
        // Unequal scores can still cancel out, as 3 and -3 do; the even share avoids a division by
        // zero.
        const float share = sum != 0.0 ? float(double(redScore) / sum) : 0.5f;
        const float red = share * float(total);
        // A negative score can push the share outside 0 to 1: 5 and -1 give 1.25, which is cut to
        // the full width before the conversion to int.
        w.red = red > float(total) ? total : (red < 0.0f ? 0 : int(red));
        if (w.red < minimum)
            w.red = minimum;
        if (w.red >= total)
            w.red = total - minimum;
    }
    w.blue = total - w.red;
    return w;
}

PKProgressWidget::PKProgressWidget(QWidget *panel)
    : QFrame(panel),
      redBar_(new QFrame(this)),
      blueBar_(new QFrame(this)),
      redTeamButton_(new QPushButton(this)),
      blueTeamButton_(new QPushButton(this)),
      redBarAnimation_(new QPropertyAnimation(redBar_, "minimumWidth", this)),
      blueBarAnimation_(new QPropertyAnimation(blueBar_, "minimumWidth", this)),
      redScoreLabel_(new QLabel(QStringLiteral("0"), this)),
      blueScoreLabel_(new QLabel(QStringLiteral("0"), this)),
      redDropIcon_(new QLabel(this)),
      blueDropIcon_(new QLabel(this))
{
    // The tables are children of the canvas so that they can open below the row without being
    // clipped by the panel.
    QWidget *canvas = panel ? panel->parentWidget() : nullptr;
    redTable_ = new PKGroupTableView(canvas);
    blueTable_ = new PKGroupTableView(canvas);
    const int width = panelWidth(screenWidthOf(panel ? panel : this));
    setMaximumWidth(width);
    setFixedHeight(kRowHeight);
    setObjectName(QStringLiteral("PKProgressWidget"));
    redBarAnimation_->setDuration(kBarAnimationMs);
    blueBarAnimation_->setDuration(kBarAnimationMs);

    const auto setUpButton = [this](QPushButton *button, const char *name, const char *textId) {
        button->setObjectName(QLatin1String(name));
        button->setFixedSize(78, 26);
        button->setMaximumWidth(59);
        button->setText(text(textId));
        button->setCursor(Qt::PointingHandCursor);
        button->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        button->installEventFilter(this);
    };
    setUpButton(redTeamButton_, "PKRedTeamButton", "IDS_RED_TEAM_MEMBER");
    setUpButton(blueTeamButton_, "PKBlueTeamButton", "IDS_BLUE_TEAM_MEMBER");

    auto *redIcon = new QLabel(this);
    redIcon->setObjectName(QStringLiteral("PKRedTeamIcon"));
    redIcon->setFixedSize(20, 20);
    auto *blueIcon = new QLabel(this);
    blueIcon->setObjectName(QStringLiteral("PKBlueTeamIcon"));
    blueIcon->setFixedSize(20, 20);
    redScoreLabel_->setObjectName(QStringLiteral("PKRedScore"));
    redScoreLabel_->setMinimumWidth(38);
    blueScoreLabel_->setObjectName(QStringLiteral("PKBlueScore"));
    blueScoreLabel_->setMinimumWidth(38);
    blueScoreLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    redBar_->setObjectName(QStringLiteral("PKRedTeamProgress"));
    blueBar_->setObjectName(QStringLiteral("PKBlueTeamProgress"));
    redBar_->setFixedHeight(12);
    blueBar_->setFixedHeight(12);
    auto *bars = new QWidget(this);
    // Room for both bars and the 4 pixels of spacing between them: 294 + 4 = 298 on a 596 panel.
    bars->setMinimumWidth(width - 298);
    auto *barLayout = new QHBoxLayout(bars);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(4);
    barLayout->addWidget(redBar_);
    barLayout->addWidget(blueBar_);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(2);
    row->addWidget(redTeamButton_);
    row->addSpacing(5);
    row->addWidget(redIcon);
    row->addSpacing(5);
    row->addWidget(redScoreLabel_);
    row->addWidget(bars);
    row->addWidget(blueScoreLabel_);
    row->addSpacing(5);
    row->addWidget(blueIcon);
    row->addSpacing(5);
    row->addWidget(blueTeamButton_);
    row->addSpacing(2);

    // The arrows lie over the buttons outside the layout, so presses must fall through to the
    // button beneath.
    for (QLabel *arrow : {redDropIcon_, blueDropIcon_}) {
        arrow->setObjectName(QStringLiteral("PKProgressWidgetListDropDown"));
        arrow->setFixedSize(12, 7);
        arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (PCourseManager::getInstance()->isCurrentGroupCourse()) {
        redTeamButton_->setEnabled(false);
        blueTeamButton_->setEnabled(false);
        redDropIcon_->hide();
        blueDropIcon_->hide();
    }
    redTable_->hide();
    blueTable_->hide();
    connect(redTeamButton_, &QPushButton::clicked, this, [this] { onUserTableButtonClicked(0); });
    connect(blueTeamButton_, &QPushButton::clicked, this, [this] { onUserTableButtonClicked(1); });
    updateBars();
}

PKProgressWidget::~PKProgressWidget()
{
    delete redTable_.data();
    delete blueTable_.data();
}

void PKProgressWidget::updateBars()
{
    const BarWidths w = barWidths(panelWidth(screenWidthOf(this)), redScore_, blueScore_);
    const auto run = [](QPropertyAnimation *animation, QFrame *bar, int to) {
        if (animation->state() == QAbstractAnimation::Running) {
            // A second pass while running only moves the goal.
            animation->setEndValue(to);
            return;
        }
        animation->setStartValue(bar->minimumWidth());
        animation->setEndValue(to);
        animation->start();
    };
    run(redBarAnimation_, redBar_, w.red);
    run(blueBarAnimation_, blueBar_, w.blue);
}

// Group 0 is red and group 1 blue. A list with fewer than two groups leaves the scores as they
// were, a longer one uses its first two.
void PKProgressWidget::updateUI(const PKMetaSyncCmd &meta)
{
    qLogAssertImpl(meta.groups.size() == 2, QStringLiteral("PKProgressWidget::updateUI wrong group count"));
    if (meta.groups.size() <= 1)
        return;
    redScore_ = meta.groups.at(0).praise_count;
    updateBars();
    blueScore_ = meta.groups.at(1).praise_count;
    // The pass above paired the new red score with the old blue one; this one corrects the goal
    // while the animation runs. From 0:0 to 1:1 red first aims at 286, then at 147.
    updateBars();
    redScoreLabel_->setText(QString::number(redScore_));
    blueScoreLabel_->setText(QString::number(blueScore_));
}

// Team 0 puts our side on the red button and the other side on the blue one, team 1 the reverse; a
// negative team keeps the present texts.
void PKProgressWidget::updateTeamMessage(int team)
{
    if (team >= 2) {
        qLogAssertImpl(false, QStringLiteral("PKProgressWidget::updateTeamMessage wrong group count"));
        return;
    }
    if (team < 0)
        return;
    const QString ours = text("IDS_OUR_SIDE");
    const QString theirs = text("IDS_OTHER_SIDE");
    redTeamButton_->setText((team == 0 ? ours : theirs) + text("IDS_RED_TEAM"));
    blueTeamButton_->setText((team == 1 ? ours : theirs) + text("IDS_BLUE_TEAM"));
}

void PKProgressWidget::onUserTableButtonClicked(int group)
{
    PKGroupTableView *table = group == 0 ? redTable_.data() : blueTable_.data();
    QPushButton *button = group == 0 ? redTeamButton_ : blueTeamButton_;
    QLabel *arrow = group == 0 ? redDropIcon_ : blueDropIcon_;
    if (!table)
        return;
    if (table->isVisible()) {
        table->hide();
        PUEngine::setObjectNameAndRepolish(arrow, QStringLiteral("PKProgressWidgetListDropDown"));
    } else {
        QWidget *panel = parentWidget();
        QPoint at = button->pos();
        // Turns the button's place in the row into canvas coordinates in two steps, row to panel
        // and panel to canvas, because a table's position counts from the canvas.
        if (panel && panel->parentWidget())
            at = panel->mapToParent(mapToParent(at));
        at += QPoint(button->width() / 2 - table->width() / 2, button->height() + 10);
        table->move(at);
        table->show();
        table->raise();
        PUEngine::setObjectNameAndRepolish(arrow, QStringLiteral("PKProgressWidgetListDropUp"));
    }
    arrow->update();
}

// A button consumes its press, which would then not reach the row's mousePressEvent. The filter
// reports it from here and lets the event through, so the button still works.
bool PKProgressWidget::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == redTeamButton_ || watched == blueTeamButton_) && event->type() == QEvent::MouseButtonPress)
        emit clicked();
    return QFrame::eventFilter(watched, event);
}

void PKProgressWidget::mousePressEvent(QMouseEvent *event)
{
    emit clicked();
    QFrame::mousePressEvent(event);
}

void PKProgressWidget::showEvent(QShowEvent *event)
{
    // Placed from the buttons' positions: y is (34 - 7) / 2 = 13, and the blue arrow, 12 wide,
    // ends 4 before its button's right edge.
    const int y = (height() - redDropIcon_->height()) / 2;
    redDropIcon_->move(redTeamButton_->x() + 3, y);
    blueDropIcon_->move(blueTeamButton_->x() + blueTeamButton_->width() - 16, y);
    redDropIcon_->raise();
    blueDropIcon_->raise();
    QFrame::showEvent(event);
}

// Hiding the row does not hide the tables, which belong to the canvas, so an open one would stay
// behind.
void PKProgressWidget::hideEvent(QHideEvent *event)
{
    if (redTable_)
        redTable_->hide();
    if (blueTable_)
        blueTable_->hide();
    QFrame::hideEvent(event);
}

} // namespace KX
