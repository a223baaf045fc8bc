/*
 * Builds the widgets that lie over a video and turns clicks on the window into play and pause
 * requests. buildUi makes the creator's or the viewer's set of widgets and leaves the pointers of
 * the other set null; the later methods test those pointers, so the same calls work on either set.
 * The setters adjust what is shown, and layoutFor places the widgets by hand after a build, a
 * resize or a change of the maximized look. Nothing here plays the video: requests leave as
 * signals.
 */
#include "boardplayermediawidget.h"

#include "klocale.h"
#include "wyxlog.h"

#include <QFrame>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace KX {

namespace {

// The fixed size takes effect at once, so layoutFor can centre the button by its width() and
// height() before it is ever shown.
QPushButton *button(const char *name, QSize size, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(size);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QFrame *namedFrame(const char *name, QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

} // namespace

BoardPlayerMediaWidget::BoardPlayerMediaWidget(QGraphicsItem *parent) : BoardMediaWidget(parent) {}

// Can be called again at any time. A rebuild starts in the normal look with an empty name, so
// setMaximizedLook and setName have to follow it.
void BoardPlayerMediaWidget::buildUi(bool controls)
{
    QWidget *old = widget();
    if (old) {
        setWidget(nullptr);
        // Deleted later, not now: the call may come from a signal of one of the old buttons, which
        // must outlive its own handler.
        old->deleteLater();
    }
    // The old children go with their frame. Pointers left from the creator's set would make the
    // null tests elsewhere act on deleted widgets.
    m_topFrame = m_bottomFrame = m_replayFrame = m_finishFrame = nullptr;
    m_finishLabel = m_nameLabel = m_replayLabel = nullptr;
    m_timeLabel = nullptr;
    m_slider = nullptr;
    m_playButton = m_closeButton = m_replayButton = m_enterMaxButton = m_leaveMaxButton = nullptr;

    const QString replayText = Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_PLAYER_REPLAY"));
    // The frame has no parent and is not visible while it is filled, so children without a hide()
    // of their own appear together with it.
    m_frame = namedFrame("PlayerFrame", nullptr);
    m_frame->setAttribute(Qt::WA_TranslucentBackground);
    if (controls) {
        m_topFrame = namedFrame("PlayerTopFrame", m_frame);
        m_bottomFrame = namedFrame("PlayerBottomFrame", m_frame);
        m_replayFrame = namedFrame("PlayerReplayFrame", m_frame);
        m_replayFrame->hide();
        m_nameLabel = new QLabel(m_frame);
        m_nameLabel->setObjectName(QStringLiteral("PlayerNameLabel"));
        m_nameLabel->setAlignment(Qt::AlignCenter);
        m_timeLabel = new QLabel(m_frame);
        m_timeLabel->setObjectName(QStringLiteral("PlayerTimeLabel"));
        m_timeLabel->setFixedSize(130, 25);
        m_timeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_replayLabel = new QLabel(m_replayFrame);
        m_replayLabel->setObjectName(QStringLiteral("PlayerReplayLabel"));
        m_replayLabel->setFixedSize(72, 25);
        m_replayLabel->setAlignment(Qt::AlignCenter);
        m_replayLabel->setText(replayText);
        m_slider = new QSlider(Qt::Horizontal, m_frame);
        m_slider->setObjectName(QStringLiteral("PlayerTimeSlider"));
        m_slider->hide();
        m_slider->setCursor(Qt::PointingHandCursor);
        m_playButton = button("PlayerPlayButton", QSize(84, 84), m_frame);
        m_playButton->hide();
        m_closeButton = button("PlayerCloseButton", QSize(50, 50), m_frame);
        m_replayButton = button("PlayerReplayButton", QSize(84, 84), m_replayFrame);
        m_enterMaxButton = button("PlayerEnterMaxButton", QSize(50, 50), m_frame);
        m_leaveMaxButton = button("PlayerLeaveMaxButton", QSize(50, 50), m_frame);
        m_leaveMaxButton->hide();
        // The replay panel covers the whole window. Raised, it hides the slider and the play
        // button; the name and the top buttons are raised after it and stay within reach.
        m_replayFrame->raise();
        m_nameLabel->raise();
        m_closeButton->raise();
        m_enterMaxButton->raise();
        m_leaveMaxButton->raise();
    } else {
        m_playButton = button("PlayerPlayButton", QSize(82, 82), m_frame);
        m_playButton->setCursor(Qt::ArrowCursor);
        m_playButton->hide();
        // A mere sign that the video is paused: disabled, it takes no clicks.
        m_playButton->setEnabled(false);
        m_finishFrame = namedFrame("PlayerFinishFrame", m_frame);
        m_finishFrame->hide();
        m_finishLabel = new QLabel(m_finishFrame);
        m_finishLabel->setObjectName(QStringLiteral("PlayerFinishLabel"));
        m_finishLabel->setFixedSize(170, 48);
        m_finishLabel->setAlignment(Qt::AlignCenter);
        m_finishLabel->setText(replayText);
    }
    m_frame->resize(size().toSize());
    setWidget(m_frame);
    // Embedding a frame that already has the right size need not bring a resize event, so the
    // first layout is done here.
    layoutFor(size());
    m_builtAt = QDateTime::currentDateTime();
}

// Call it once after each build: a second call on the same widgets would connect them twice, and
// each click would emit its signal twice. The viewer's set has no close button and is left alone.
void BoardPlayerMediaWidget::connectControls()
{
    if (!m_closeButton)
        return;
    m_slider->installEventFilter(this);
    connect(m_playButton, &QPushButton::clicked, this, &BoardPlayerMediaWidget::playButtonClicked);
    connect(m_closeButton, &QPushButton::clicked, this, &BoardPlayerMediaWidget::closeButtonClicked);
    connect(m_replayButton, &QPushButton::clicked, this, &BoardPlayerMediaWidget::replyButtonClicked);
    connect(m_enterMaxButton, &QPushButton::clicked, this, &BoardPlayerMediaWidget::enterMaxButtonClicked);
    connect(m_leaveMaxButton, &QPushButton::clicked, this, &BoardPlayerMediaWidget::leaveMaxButtonClicked);
    connect(m_slider.data(), &QSlider::sliderMoved, this, &BoardPlayerMediaWidget::onTimeSliderMoved);
    connect(m_slider.data(), &QSlider::sliderReleased, this, &BoardPlayerMediaWidget::onTimeSliderReleased);
}

void BoardPlayerMediaWidget::showControls()
{
    buildUi(true);
    connectControls();
    updateTimeLabel();
    if (m_slider) {
        // The range goes first, as a slider clamps its value to it: at position 300 the default
        // range of 0 to 99 would leave 99. With an unknown duration of 0 the slider stays hidden.
        if (m_duration != 0)
            m_slider->setRange(0, m_duration);
        m_slider->setValue(m_position);
        m_slider->setVisible(m_duration != 0);
    }
}

void BoardPlayerMediaWidget::showViewerUi() { buildUi(false); }

void BoardPlayerMediaWidget::updateTimeLabel()
{
    if (!m_timeLabel)
        return;
    m_timeLabel->setText(QStringLiteral("<font color='#FFFFFF'>%1</font><font color='#FFFFFF'> / %2</font>")
                             .arg(clockText(m_position), clockText(m_duration)));
}

// The name is not stored: set before a build, or on the viewer's set, it is lost.
void BoardPlayerMediaWidget::setName(const QString &name)
{
    if (m_nameLabel)
        m_nameLabel->setText(name);
}

// isVisible() also needs visible ancestors, so a replay panel inside a hidden overlay does not
// count as shown.
bool BoardPlayerMediaWidget::isReplayShown() const { return m_replayFrame && m_replayFrame->isVisible(); }

void BoardPlayerMediaWidget::setPlaying(bool playing)
{
    if (m_playButton)
        m_playButton->setHidden(isReplayShown() || playing);
    if (m_slider)
        m_slider->setEnabled(playing);
    if (playing && m_finishFrame)
        m_finishFrame->hide();
}

// Both this and setPlaying switch the slider on or off, so the later call decides.
void BoardPlayerMediaWidget::setFinished(bool finished)
{
    if (finished)
        resetPosition();
    if (m_slider)
        m_slider->setEnabled(!finished);
    if (m_replayFrame) {
        // The controls may be hidden when the video ends; the replay panel could not be seen
        // without this.
        if (finished)
            show();
        m_replayFrame->setVisible(finished);
    }
    if (m_finishFrame)
        m_finishFrame->setVisible(finished);
}

// The buttons are switched before the layout, because layoutFor learns the look from them.
void BoardPlayerMediaWidget::setMaximizedLook(bool maximized)
{
    if (m_enterMaxButton)
        m_enterMaxButton->setHidden(maximized);
    if (m_leaveMaxButton)
        m_leaveMaxButton->setVisible(maximized);
    layoutFor(size());
}

void BoardPlayerMediaWidget::hideUnlessReplaying()
{
    if (!isReplayShown())
        hide();
}

// isHidden() tells only of the button itself, not of its parents, so the answer holds while the
// whole overlay is hidden. The viewer's set has no such button and is laid out as normal.
bool BoardPlayerMediaWidget::isMaximizedLook() const { return m_enterMaxButton && m_enterMaxButton->isHidden(); }

void BoardPlayerMediaWidget::resizeEvent(QGraphicsSceneResizeEvent *event)
{
    BoardMediaWidget::resizeEvent(event);
    layoutFor(event->newSize());
}

void BoardPlayerMediaWidget::layoutFor(const QSizeF &s)
{
    if (!m_frame)
        return;
    const int w = int(s.width());
    const int h = int(s.height());
    const bool maximized = isMaximizedLook();
    m_frame->setGeometry(0, 0, w, h);
    if (m_topFrame)
        m_topFrame->setGeometry(0, 0, w, 70);
    if (m_bottomFrame) {
        // At a height of 1080 the maximized bar is 150 high from y = 930, and b below becomes 999,
        // which puts the slider at 979 and the time label at 952.
        const int bh = maximized ? 150 : 90;
        m_bottomFrame->setGeometry(0, h - bh, w, bh);
    }
    for (QFrame *f : {m_replayFrame, m_finishFrame})
        if (f)
            f->setGeometry(0, 0, w, h);
    if (m_finishLabel)
        m_finishLabel->move((w - m_finishLabel->width()) / 2, (h - m_finishLabel->height()) / 2);
    if (m_nameLabel)
        m_nameLabel->setGeometry(63, 14, w - 126, 25);
    const int b = maximized ? h - 81 : h;
    if (m_timeLabel)
        m_timeLabel->move(20, b - m_timeLabel->height() - 22);
    if (m_slider)
        m_slider->setGeometry(0, b - 20, w, 20);
    if (m_playButton)
        m_playButton->move((w - m_playButton->width()) / 2, (h - m_playButton->height()) / 2);
    if (m_replayButton) {
        m_replayButton->move((w - m_replayButton->width()) / 2, (h - m_replayButton->height()) / 2);
        // Placed from the button's new position, so the button moves first: at height 450 it lies
        // at y = 183 and the label at 183 + 84 + 20 = 287.
        if (m_replayLabel)
            m_replayLabel->move((w - m_replayLabel->width()) / 2, m_replayButton->y() + m_replayButton->height() + 20);
    }
    // The close and maximize buttons sit either side of the middle, 30 apart: at width 800 one
    // starts at 415, the other spans 335 to 385.
    if (m_closeButton)
        m_closeButton->move(w / 2 + 15, 60);
    for (QPushButton *max : {m_enterMaxButton, m_leaveMaxButton})
        if (max)
            max->move(w / 2 - max->width() - 15, 60);
}

bool BoardPlayerMediaWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_slider)
        return filterSliderEvent(event);
    return BoardMediaWidget::eventFilter(watched, event);
}

bool BoardPlayerMediaWidget::sceneEventFilter(QGraphicsItem *watched, QEvent *event)
{
    // Only a release over the parent item counts, and none while the replay panel is shown. The
    // event goes on to the base class in either case.
    if (watched == parentItem() && event->type() == QEvent::GraphicsSceneMouseRelease && !isReplayShown()) {
        const auto *mouse = static_cast<QGraphicsSceneMouseEvent *>(event);
        const QPointF moved = mouse->scenePos() - mouse->buttonDownScenePos(mouse->button());
        // A drag of the window is not a click: a move of (2, 2) sums to 4 and passes, (3, 2) sums
        // to 5 and does not.
        if (moved.manhattanLength() < 5) {
            // A visible play button stands for a paused video, so the same click either resumes or
            // pauses.
            if (m_playButton && m_playButton->isVisible()) {
                emit playButtonClicked();
            } else {
                const qint64 msecs = m_builtAt.msecsTo(QDateTime::currentDateTime());
                // The click that opened the controls is not also a pause.
                if (msecs > 500)
                    emit pauseButtonClicked();
                else
                    LOG_INFO(QStringLiteral("click too fast.") + QStringLiteral("msecs=%1").arg(msecs));
            }
        }
    }
    return BoardMediaWidget::sceneEventFilter(watched, event);
}

} // namespace KX
