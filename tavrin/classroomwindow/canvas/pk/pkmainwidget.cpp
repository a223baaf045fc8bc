/*
 * Joins the score row and its toggle button into one sliding panel and routes contest data to the
 * row's two team tables. The panel keeps no separate flag for being collapsed: a negative y means
 * it is up, and both the button handler and PKObject's placement rely on that. A slide ends in one
 * of the two finished slots, which restyle the button and signal the new state.
 */
#include "pkmainwidget.h"

#include "pkgrouptableview.h"
#include "pkprogresswidget.h"
#include "puengine.h"

#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

namespace KX {

namespace {
constexpr int kSlideMs = 150;
}

PKMainWidget::PKMainWidget(QWidget *canvas) : QFrame(canvas), progress_(nullptr), toggleButton_(nullptr)
{
    // The row's tables hang on the canvas, so the panel has its parent before the row exists.
    progress_ = new PKProgressWidget(this);
    toggleButton_ = new QPushButton(this);
    setFixedWidth(PKProgressWidget::panelWidth(PKProgressWidget::screenWidthOf(this)));
    toggleButton_->setFixedSize(48, 24);
    toggleButton_->setObjectName(QStringLiteral("PKMainWidgetToggleInButton"));
    toggleButton_->setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(progress_, 0, Qt::AlignHCenter);
    layout->addWidget(toggleButton_, 0, Qt::AlignHCenter);
    connect(toggleButton_, &QPushButton::clicked, this, &PKMainWidget::onToggleBtnClicked);
    connect(progress_, &PKProgressWidget::clicked, this, &PKMainWidget::clicked);
}

void PKMainWidget::onNewPackage(PKKVPackage package)
{
    QVector<PKUserInfo> red;
    QVector<PKUserInfo> blue;
    for (const PKUserInfo &u : qAsConst(package.users)) {
        if (u.team == 0)
            red.append(u);
        else if (u.team == 1)
            blue.append(u);
    }
    // setUsers replaces a table's rows, so a package without members of a team leaves that team's
    // table as it is. Members with a team other than 0 or 1 go to neither table.
    if (!red.isEmpty() && progress_->redTable())
        progress_->redTable()->setUsers(red);
    if (!blue.isEmpty() && progress_->blueTable())
        progress_->blueTable()->setUsers(blue);
}

void PKMainWidget::onUserInfoUpdated(PKUserInfo info)
{
    PKGroupTableView *table = info.team == 0 ? progress_->redTable() : info.team == 1 ? progress_->blueTable() : nullptr;
    if (table)
        table->updateUser(info);
}

void PKMainWidget::updateUI(const PKMetaSyncCmd &meta) { progress_->updateUI(meta); }

void PKMainWidget::updateTeamMessage(int team) { progress_->updateTeamMessage(team); }

// Only y changes. The animation deletes itself when it stops, so no pointer to it is kept.
void PKMainWidget::slideTo(int y, bool down)
{
    auto *animation = new QPropertyAnimation(this, "pos", this);
    animation->setDuration(kSlideMs);
    animation->setEasingCurve(QEasingCurve::OutQuad);
    animation->setStartValue(pos());
    animation->setEndValue(QPoint(x(), y));
    connect(animation, &QPropertyAnimation::finished, this,
            down ? &PKMainWidget::onToggleOutFinished : &PKMainWidget::onToggleInFinished);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PKMainWidget::onToggleBtnClicked()
{
    if (y() < 0)
        toggleOut();
    else
        toggleIn();
}

void PKMainWidget::toggleOut() { slideTo(kShownY, true); }

// Moves up by the height of the row alone. With a row 60 high the panel stops at y = -60, and the
// button, directly below the row with no spacing, stays visible at the canvas's top edge to bring
// the panel back.
void PKMainWidget::toggleIn() { slideTo(-progress_->height(), false); }

void PKMainWidget::onToggleOutFinished()
{
    // The object name tells the button's two looks apart and names what the next click does:
    // "ToggleIn" while the panel is down.
    PUEngine::setObjectNameAndRepolish(toggleButton_, QStringLiteral("PKMainWidgetToggleInButton"));
    emit signalOnToggleOut();
}

void PKMainWidget::onToggleInFinished()
{
    PUEngine::setObjectNameAndRepolish(toggleButton_, QStringLiteral("PKMainWidgetToggleOutButton"));
    emit signalOnToggleIn();
}

} // namespace KX
