/*
 * Covers a player with state looks and a control bar, and turns mouse input into signals. A bar
 * button, a click on the picture or a chosen speed leaves as a signal, while status_ changes only
 * when SetState is called. Event filters on the bar and on its key time mark drive the hide timer
 * and the key time label. The bar and the speed chooser take turns: opening the chooser hides the
 * bar, and mouse movement brings it back only once the chooser is closed.
 */
#include "mmmasklayer.h"

#include "mmtoolbarview.h"
#include "movielabel.h"
#include "pmmspeedwidget.h"
#include "wyxlog.h"

#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QTimer>

namespace KX {

namespace {
constexpr int kHideMs = 3000;

// A child larger than the area gets a negative offset and overhangs evenly: 60 in 40 starts at
// -10.
template <typename W> void centre(W *child, const QSize &area)
{
    child->move((area.width() - child->width()) / 2, (area.height() - child->height()) / 2);
}
} // namespace

MMMaskLayer::MMMaskLayer(bool loop_buttons, QWidget *parent, bool speed_button) : QFrame(parent)
{
    pause_icon_ = new QLabel(this);
    pause_icon_->setObjectName(QStringLiteral("ReplayMaskLayerPauseIcon"));
    pause_icon_->setFixedSize(60, 60);
    pause_icon_->hide();
    end_toast_ = new QLabel(this);
    end_toast_->setObjectName(QStringLiteral("ReplayMaskLayerEndToast"));
    end_toast_->setFixedSize(150, 50);
    end_toast_->setAlignment(Qt::AlignCenter);
    end_toast_->hide();
    loading_back_ = new QLabel(this);
    loading_back_->setObjectName(QStringLiteral("ReplayMaskLayerLoadingBackLabel"));
    loading_back_->setFixedSize(60, 60);
    loading_back_->hide();
    loading_movie_ = new MovieLabel(this);
    loading_movie_->setFixedSize(48, 48);
    movie_ = new QMovie(QStringLiteral(":/Image/Main/ReloadIcon.gif"), QByteArray(), loading_movie_);
    movie_->setScaledSize(QSize(48, 48));
    loading_movie_->setMovie(movie_);
    loading_movie_->hide();

    toolbar_ = new MMToolbarView(loop_buttons, this, speed_button);
    toolbar_->installEventFilter(this);
    hide_timer_ = new QTimer(this);
    hide_timer_->setSingleShot(true);
    hide_timer_->setInterval(kHideMs);

    connect(toolbar_, &MMToolbarView::playButtonClicked, this, &MMMaskLayer::signal_play);
    connect(toolbar_, &MMToolbarView::pauseButtonClicked, this, &MMMaskLayer::signal_pause);
    connect(toolbar_, &MMToolbarView::sliderPosChanged, this, &MMMaskLayer::signal_posChanged);
    connect(toolbar_, &MMToolbarView::loopBtnClicked, this, &MMMaskLayer::signal_loopClicked);
    connect(toolbar_, &MMToolbarView::notLoopBtnClicked, this, &MMMaskLayer::signal_notLoopClicked);
    connect(toolbar_, &MMToolbarView::sigSpeedBtnClicked, this, &MMMaskLayer::showSpeedWidget);
    connect(hide_timer_, &QTimer::timeout, toolbar_, &QWidget::hide);

    // Without tracking, moves arrive only while a button is held, and hovering could not bring the
    // bar back.
    setMouseTracking(true);
    // Needs the labels and the toolbar made above.
    SetState(Playing);
}

// A number outside the enum matches no case, so the looks stay as they were, yet it is still
// stored and announced.
void MMMaskLayer::SetState(PlayStatus status)
{
    LOG_INFO(QStringLiteral("status=%1").arg(int(status)));
    switch (status) {
    case Playing:
    case Paused:
    case Loading:
    case Ended:
        pause_icon_->setVisible(status == Paused);
        end_toast_->setVisible(status == Ended);
        loading_back_->setVisible(status == Loading);
        loading_movie_->setVisible(status == Loading);
        if (status == Loading)
            movie_->start();
        else
            movie_->stop();
        // The bar has its own numbering: Playing becomes 1, Ended becomes 0, and both Paused and
        // Loading become 2, which offers the play button.
        toolbar_->setPlayState(status == Playing ? 1 : status == Ended ? 0 : 2);
        break;
    }
    status_ = status;
    emit sigStageChanged(status);
}

void MMMaskLayer::SetPosition(int secs) { toolbar_->setPosition(secs); }

void MMMaskLayer::SetDuration(int secs) { toolbar_->setDuration(secs); }

void MMMaskLayer::SetEndTip(const QString &text) { end_toast_->setText(text); }

void MMMaskLayer::SetControlsEnabled(bool enabled)
{
    controls_enabled_ = enabled;
    toolbar_->setControlsEnabled(enabled);
}

void MMMaskLayer::SetLoop(bool loop) { toolbar_->setLoop(loop); }

// Needs the duration first, since the bar refuses a time that is not below the slider's maximum.
// Repeated calls do not add a second filter: Qt moves the installed one to the front.
void MMMaskLayer::SetKeyTime(int secs)
{
    toolbar_->setKeyTime(secs);
    if (QLabel *mark = toolbar_->keyTimeMark())
        mark->installEventFilter(this);
}

// Creates the label once, then places it above the mark. Hovering calls this again because the bar
// may have moved, but only after a first call has made the label.
void MMMaskLayer::InitKeyTimeLabel()
{
    if (!key_time_label_) {
        key_time_label_ = new QLabel(this);
        key_time_label_->setObjectName(QStringLiteral("MMMaskLayerKeyTime"));
        key_time_label_->setFixedSize(76, 33);
        key_time_label_->hide();
    }
    if (!toolbar_->keyTimeMark())
        return;
    // The mark's position is already in this frame's coordinates. For a mark at x 200 the label
    // starts at 200 - (38 - 2) = 164, and its bottom meets the mark's top.
    const QPoint mark = toolbar_->keyTimeMarkPos();
    const QSize size = toolbar_->keyTimeMarkSize();
    key_time_label_->move(mark.x() - (key_time_label_->width() / 2 - size.width() / 2),
                          mark.y() - key_time_label_->height());
}

int MMMaskLayer::SliderValue() const { return toolbar_->sliderValue(); }

void MMMaskLayer::mouseMoveEvent(QMouseEvent *event)
{
    const bool chooserOpen = speed_widget_ && speed_widget_->isVisible();
    if (!chooserOpen && toolbar_->isHidden())
        toolbar_->show();
    QFrame::mouseMoveEvent(event);
}

// A left click asks for the opposite of the current state; Loading and Ended give no play or pause
// signal. A release also closes an open chooser.
void MMMaskLayer::mouseReleaseEvent(QMouseEvent *event)
{
    if (controls_enabled_) {
        if (event->button() == Qt::LeftButton) {
            if (status_ == Playing)
                emit signal_pause();
            else if (status_ == Paused)
                emit signal_play();
        }
        if (speed_widget_ && speed_widget_->isVisible())
            speed_widget_->hide();
    }
    QFrame::mouseReleaseEvent(event);
}

void MMMaskLayer::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    toolbar_->show();
    hide_timer_->start();
}

void MMMaskLayer::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    const QSize area = size();
    centre(pause_icon_, area);
    centre(end_toast_, area);
    centre(loading_back_, area);
    centre(loading_movie_, area);
    // In a frame 1000 wide the bar is 750 wide and starts at 125; its lower edge stays 30 above
    // the frame's.
    const int barWidth = area.width() * 3 / 4;
    toolbar_->setGeometry((area.width() - barWidth) / 2, area.height() - 30 - toolbar_->height(), barWidth,
                          toolbar_->height());
    if (speed_widget_)
        placeSpeedWidget();
}

// Watches without consuming, so the bar and the mark still get their events. The timer is held
// while the pointer is on the bar. The label is a child of this frame, not of the bar, so it has
// to be hidden separately when the bar goes.
bool MMMaskLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == toolbar_) {
        if (event->type() == QEvent::Enter)
            hide_timer_->stop();
        else if (event->type() == QEvent::Leave)
            hide_timer_->start(kHideMs);
        else if (event->type() == QEvent::Hide && key_time_label_)
            key_time_label_->hide();
    } else if (watched == toolbar_->keyTimeMark()) {
        if (event->type() == QEvent::Enter && key_time_label_) {
            InitKeyTimeLabel();
            key_time_label_->show();
            key_time_label_->raise();
        } else if (event->type() == QEvent::Leave && key_time_label_) {
            key_time_label_->hide();
        } else if (event->type() == QEvent::MouseButtonPress) {
            emit signal_posChanged(toolbar_->keyTime());
        }
    }
    return QFrame::eventFilter(watched, event);
}

void MMMaskLayer::placeSpeedWidget()
{
    speed_widget_->setFixedWidth(width());
    speed_widget_->move(0, height() - speed_widget_->height());
}

// The chooser is built on first use and kept, so the marked speed survives closing.
void MMMaskLayer::showSpeedWidget()
{
    if (!speed_widget_) {
        speed_widget_ = new PMMSpeedWidget(this);
        // The bar gets the text as it is, while listeners get a number: "1.25" becomes 1.25f.
        connect(speed_widget_, &PMMSpeedWidget::sigSpeedChanged, this, [this](const QString &speed) {
            toolbar_->setSpeedText(speed);
            emit sigSpeedChanged(speed.toFloat());
        });
    }
    placeSpeedWidget();
    speed_widget_->show();
    speed_widget_->raise();
    toolbar_->hide();
}

} // namespace KX
