/*
 * Builds a row of media controls and reports what the user does through signals, while the setters
 * bring in the state to show. A press on the slider raises slider_pressed_, which blocks position
 * updates until the release sends the chosen value. The duration has to be set before a key time,
 * because the mark's place is worked out from the slider's maximum. The play and pause buttons
 * swap at once on a click, whereas the loop buttons wait for setLoop.
 */
#include "mmtoolbarview.h"

#include "klocale.h"
#include "mmtoolbarslider.h"
#include "wyxlog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolTip>

namespace KX {

namespace {
QPushButton *makeButton(QWidget *parent, const char *name, const QSize &size)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(size);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
} // namespace

MMToolbarView::MMToolbarView(bool loop_buttons, QWidget *parent, bool speed_button)
    : QFrame(parent), loop_buttons_(loop_buttons), speed_button_(speed_button)
{
    setObjectName(QStringLiteral("MMToolbarView"));
    setFixedHeight(48);

    m_slider = new MMToolbarSlider(this);
    m_slider->setObjectName(QStringLiteral("MMToolbarSlider"));
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setRange(0, 0);
    play_button_ = makeButton(this, "MMToolbarPlayBtn", QSize(20, 20));
    play_button_->hide();
    pause_button_ = makeButton(this, "MMToolbarPauseBtn", QSize(20, 20));
    position_label_ = new QLabel(QStringLiteral("00:00:00"), this);
    position_label_->setObjectName(QStringLiteral("MMToolbarLabel"));
    position_label_->setFixedHeight(20);
    duration_label_ = new QLabel(QStringLiteral("00:00:00"), this);
    duration_label_->setObjectName(QStringLiteral("MMToolbarLabel"));
    duration_label_->setFixedHeight(20);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addSpacing(20);
    row->addWidget(play_button_);
    row->addWidget(pause_button_);
    row->addSpacing(20);
    auto *inner = new QHBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(position_label_);
    inner->addSpacing(10);
    inner->addWidget(m_slider, 1);
    inner->addSpacing(10);
    inner->addWidget(duration_label_);
    row->addLayout(inner, 1);
    if (loop_buttons_) {
        loop_button_ = makeButton(this, "MMToolbarLoopBtn", QSize(30, 20));
        loop_button_->setToolTip(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_VIDEO_LOOP_MODE")));
        loop_button_->hide();
        not_loop_button_ = makeButton(this, "MMToolbarNotLoopBtn", QSize(30, 20));
        not_loop_button_->setToolTip(
            Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_VIDEO_NOT_LOOP_MODE")));
        row->addSpacing(20);
        row->addWidget(loop_button_);
        row->addWidget(not_loop_button_);
        connect(loop_button_, &QPushButton::clicked, this, &MMToolbarView::loopBtnClicked);
        connect(not_loop_button_, &QPushButton::clicked, this, &MMToolbarView::notLoopBtnClicked);
    }
    if (speed_button_) {
        speed_btn_ = new QPushButton(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SPEED")), this);
        speed_btn_->setObjectName(QStringLiteral("MMToolbarSpeedBtn"));
        speed_btn_->setFixedHeight(20);
        speed_btn_->setCursor(Qt::PointingHandCursor);
        speed_btn_->setFocusPolicy(Qt::NoFocus);
        row->addSpacing(20);
        row->addWidget(speed_btn_);
        connect(speed_btn_, &QPushButton::clicked, this, &MMToolbarView::sigSpeedBtnClicked);
    }
    row->addSpacing(20);

    // The buttons swap before the signal goes out, so a setPlayState called from a slot has the
    // last word.
    connect(play_button_, &QPushButton::clicked, this, [this] {
        play_button_->hide();
        pause_button_->show();
        emit playButtonClicked();
    });
    connect(pause_button_, &QPushButton::clicked, this, [this] {
        play_button_->show();
        pause_button_->hide();
        emit pauseButtonClicked();
    });
    // Qt emits this when the handle itself is grabbed; the press signal connected next also covers
    // the groove.
    connect(m_slider, &QSlider::sliderPressed, this, [this] { slider_pressed_ = true; });
    connect(m_slider, &MMToolbarSlider::signal_mousePress, this, [this] { slider_pressed_ = true; });
    // The flag is cleared first so that a setPosition made in response gets through.
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        slider_pressed_ = false;
        emit sliderPosChanged(m_slider->value());
    });
    connect(m_slider, &MMToolbarSlider::signal_mouseRelease, this, [this](int pos) {
        // The release of a handle drag has already been reported by sliderReleased.
        if (!slider_pressed_)
            return;
        slider_pressed_ = false;
        emit sliderPosChanged(pos);
    });
    connect(m_slider, &QSlider::sliderMoved, this, &MMToolbarView::onSliderMoved);
}

// Negative input counts as zero. 3725 gives 01:02:05 and 360000 gives 100:00:00.
QString MMToolbarView::formatTime(int secs)
{
    secs = qMax(0, secs);
    return QString::asprintf("%02d:%02d:%02d", secs / 3600, secs / 60 % 60, secs % 60);
}

// Updates are dropped during a press; otherwise playback would pull the handle away from the
// pointer.
void MMToolbarView::setPosition(int secs)
{
    if (slider_pressed_)
        return;
    m_slider->setValue(secs);
    position_label_->setText(formatTime(secs));
}

// A negative duration becomes an empty range. When the range shrinks, the slider clamps its
// current value to it.
void MMToolbarView::setDuration(int secs)
{
    m_slider->setRange(0, qMax(0, secs));
    m_slider->setSingleStep(1);
    duration_label_->setText(formatTime(secs));
}

// Numbers other than 0, 1 and 2 leave the buttons alone.
void MMToolbarView::setPlayState(int state)
{
    if (state == 1) {
        play_button_->hide();
        pause_button_->show();
    } else if (state == 2 || state == 0) {
        play_button_->show();
        pause_button_->hide();
        // Ended shows the full length whatever position was set last, unless the user is holding
        // the slider.
        if (state == 0 && !slider_pressed_) {
            m_slider->setValue(m_slider->maximum());
            position_label_->setText(formatTime(m_slider->maximum()));
        }
    }
}

// One of the two shows at a time: loop_button_ while looping is on. Without the option both are
// null, hence the early return.
void MMToolbarView::setLoop(bool loop)
{
    if (!loop_buttons_)
        return;
    loop_button_->setVisible(loop);
    not_loop_button_->setVisible(!loop);
}

// The comparison is on text, so only "1.0" brings back the plain caption; "1.25" becomes "1.25X".
void MMToolbarView::setSpeedText(const QString &speed)
{
    if (!speed_btn_)
        return;
    if (speed == QLatin1String("1.0"))
        speed_btn_->setText(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_SPEED")));
    else
        speed_btn_->setText(speed + QStringLiteral("X"));
}

void MMToolbarView::setControlsEnabled(bool enabled)
{
    m_slider->setEnabled(enabled);
    play_button_->setEnabled(enabled);
    pause_button_->setEnabled(enabled);
    if (loop_buttons_) {
        loop_button_->setEnabled(enabled);
        not_loop_button_->setEnabled(enabled);
    }
}

// Accepts only times strictly inside the duration; others keep the former time and mark. The
// maximum is therefore at least 2 when the mark is placed, so the division there cannot be by
// zero.
void MMToolbarView::setKeyTime(int secs)
{
    if (secs <= 0 || secs >= m_slider->maximum())
        return;
    key_time_ = secs;
    LOG_INFO(QStringLiteral("m_slider->width()=%1").arg(m_slider->width()) + QStringLiteral(",")
             + QStringLiteral("m_slider->maximum()=%1").arg(m_slider->maximum()));
    placeKeyTimeMark();
}

void MMToolbarView::placeKeyTimeMark()
{
    // With the slider at x 100, 400 wide, and a maximum of 200, second 50 lands at 100 + 50 * 2 =
    // 200.
    const int x = int(m_slider->x() + key_time_ * (double(m_slider->width()) / m_slider->maximum()));
    if (!key_time_mark_) {
        key_time_mark_ = new QLabel(this);
        key_time_mark_->setObjectName(QStringLiteral("MMToolbarViewKeyTimeMark"));
        key_time_mark_->setFixedSize(keyTimeMarkSize());
    }
    // Centres the 12 high mark in the 48 high bar: (48 - 12) / 2 = 18.
    key_time_mark_->move(x, 18);
    key_time_mark_->raise();
    key_time_mark_->show();
}

QPoint MMToolbarView::keyTimeMarkPos() const
{
    if (!key_time_mark_)
        return QPoint();
    return mapToParent(key_time_mark_->pos());
}

int MMToolbarView::sliderValue() const { return m_slider->value(); }

// Runs for handle drags. Hours appear only from 3600 on: 75 reads 01:15, and 3725 reads 01:02:05.
void MMToolbarView::onSliderMoved(int value)
{
    const QString text = value >= 3600
                             ? QString::asprintf("%02d:%02d:%02d", value / 3600, value % 3600 / 60, value % 60)
                             : QString::asprintf("%02d:%02d", value / 60, value % 60);
    // The floor of 1 avoids a division by zero while no duration is set.
    const int maximum = qMax(1, m_slider->maximum());
    const QPoint at(m_slider->width() * value / maximum + 5, 5);
    QToolTip::showText(m_slider->mapToGlobal(at), text, this);
}

// Accepting the press and the release stops them from reaching the parent, where MMMaskLayer would
// take a release as a click on the picture.
void MMToolbarView::mousePressEvent(QMouseEvent *event) { event->accept(); }

void MMToolbarView::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }

// The mark is in no layout, so a new width means working out its place again.
void MMToolbarView::resizeEvent(QResizeEvent *event)
{
    if (key_time_ > 0)
        setKeyTime(key_time_);
    QFrame::resizeEvent(event);
}

} // namespace KX
