/*
 * Lays out the audio player's panel and switches it between its idle, playing and finished looks.
 * Play and pause buttons share one place and are shown in turn, and during playback an animation
 * lies over the pause button at the same spot. Button clicks and slider moves go to handlers
 * connected in the constructor, while the event filter looks after hovering and slider events. The
 * times shown come from m_position and m_duration.
 */
#include "boardaudiomediawidget.h"

#include "lottieview.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace KX {

BoardAudioMediaWidget::BoardAudioMediaWidget(QGraphicsItem *parent) : BoardMediaWidget(parent)
{
    m_frame = new QFrame;
    m_frame->setObjectName(QStringLiteral("AudioFrame"));
    m_frame->setFixedSize(522, 104);
    m_frame->setCursor(Qt::SizeAllCursor);
    m_frame->setAttribute(Qt::WA_TranslucentBackground);

    m_nameLabel = new QLabel(m_frame);
    m_nameLabel->setObjectName(QStringLiteral("AudioNameLabel"));
    m_nameLabel->move(104, 19);
    m_nameLabel->setFixedSize(395, 30);

    m_timeLabel = new QLabel(m_frame);
    m_timeLabel->setObjectName(QStringLiteral("AudioTimeLabel"));
    m_timeLabel->move(104, 56);
    m_timeLabel->setFixedSize(130, 25);
    // updateTimeLabel() writes colour markup, which must be read as rich text.
    m_timeLabel->setTextFormat(Qt::RichText);

    m_slider = new QSlider(Qt::Horizontal, m_frame);
    m_slider->setObjectName(QStringLiteral("AudioTimeSlider"));
    // Fills the full width along the bottom edge: 85 + 19 = 104, the frame's height.
    m_slider->move(0, 85);
    m_slider->setFixedSize(522, 19);
    m_slider->hide();
    m_slider->setEnabled(false);
    m_slider->setCursor(Qt::PointingHandCursor);

    m_playButton = new QPushButton(m_frame);
    m_playButton->setObjectName(QStringLiteral("AudioPlayButton"));
    m_playButton->move(21, 18);
    m_playButton->setFixedSize(65, 65);
    m_playButton->setCursor(Qt::PointingHandCursor);

    m_pauseButton = new QPushButton(m_frame);
    m_pauseButton->setObjectName(QStringLiteral("AudioPauseButton"));
    m_pauseButton->move(21, 18);
    m_pauseButton->setFixedSize(65, 65);
    m_pauseButton->hide();
    m_pauseButton->setCursor(Qt::PointingHandCursor);

    setWidget(m_frame);
    m_slider->installEventFilter(this);
    m_pauseButton->installEventFilter(this);
    connect(m_playButton, &QPushButton::clicked, this, &BoardAudioMediaWidget::playButtonClicked);
    connect(m_pauseButton, &QPushButton::clicked, this, &BoardAudioMediaWidget::pauseButtonClicked);
    connect(m_slider.data(), &QSlider::sliderMoved, this, &BoardAudioMediaWidget::onTimeSliderMoved);
    connect(m_slider.data(), &QSlider::sliderReleased, this, &BoardAudioMediaWidget::onTimeSliderReleased);
    updateTimeLabel();
    m_timeLabel->show();
}

void BoardAudioMediaWidget::updateTimeLabel()
{
    m_timeLabel->setText(QStringLiteral("<font color='#333333'>%1</font><font color='#BFBFBF'>/%2</font>")
                             .arg(clockText(m_position), clockText(m_duration)));
}

void BoardAudioMediaWidget::dropAnimation()
{
    // Deleting null does nothing, so this may be called with no animation running.
    delete m_animation.data();
    m_animation = nullptr;
}

void BoardAudioMediaWidget::setPlaying(bool playing)
{
    // The slider takes input only while playing; setFinished() locks it again.
    m_slider->setEnabled(playing);
    m_playButton->setHidden(playing);
    m_pauseButton->setVisible(playing);
    if (!playing) {
        dropAnimation();
        return;
    }
    // A repeated call keeps the running animation instead of laying a second one on top.
    if (m_animation)
        return;
    m_animation = new LottieView(QStringLiteral(":/Lottie/PlayingAnimation.json"), 4, m_frame);
    m_animation->setGeometry(21, 18, 65, 65);
    // Passes the mouse through to the pause button underneath, so its clicks and hover events
    // still arrive.
    m_animation->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->show();
}

void BoardAudioMediaWidget::setName(const QString &name)
{
    const QFontMetrics metrics(m_nameLabel->font());
    // Measured with the label's own font; a name wider than its 395 pixels ends in an ellipsis.
    if (metrics.horizontalAdvance(name) > m_nameLabel->width())
        m_nameLabel->setText(metrics.elidedText(name, Qt::ElideRight, m_nameLabel->width()));
    else
        m_nameLabel->setText(name);
}

void BoardAudioMediaWidget::setFinished(bool finished)
{
    // False changes nothing here; the playing look is set by setPlaying().
    if (!finished)
        return;
    resetPosition();
    m_slider->setEnabled(false);
    m_playButton->show();
    m_pauseButton->hide();
    dropAnimation();
}

bool BoardAudioMediaWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_slider)
        return filterSliderEvent(event);
    // Without an animation there is nothing to restack, and either way the event goes on to the
    // base class.
    if (watched == m_pauseButton && m_animation) {
        // While playing the animation covers the button; hovering it brings the button up.
        if (event->type() == QEvent::Enter)
            m_pauseButton->raise();
        else if (event->type() == QEvent::Leave)
            m_animation->raise();
    }
    return BoardMediaWidget::eventFilter(watched, event);
}

} // namespace KX
