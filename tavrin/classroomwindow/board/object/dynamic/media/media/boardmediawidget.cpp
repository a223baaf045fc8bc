/*
 * Keeps the time line that media widgets can share: position, length, label and slider. Values
 * from outside enter through applyPlayPosition() and applyDuration(). Moving the slider changes
 * only the display until its release emits progressSliderDragged().
 */
#include "boardmediawidget.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>

namespace KX {

BoardMediaWidget::BoardMediaWidget(QGraphicsItem *parent) : QGraphicsProxyWidget(parent) {}

QString BoardMediaWidget::clockText(int seconds)
{
    // The end mark -1 shows as 00:00. Minutes do not turn into hours: 3725 seconds gives 62:05.
    seconds = qMax(0, seconds);
    return QString::asprintf("%02d:%02d", seconds / 60, seconds % 60);
}

void BoardMediaWidget::updateSlider()
{
    if (!m_slider || m_duration == 0)
        return;
    // The range comes first because setValue() clamps: with the maximum still at 60, a position of
    // 90 would end up at 60.
    if (m_slider->maximum() != m_duration)
        m_slider->setRange(0, m_duration);
    m_slider->setValue(m_position);
}

void BoardMediaWidget::applyPlayPosition(int seconds)
{
    // The user's hand on the slider wins over the engine's reports.
    if ((m_slider && m_slider->isSliderDown()) || seconds == m_position)
        return;
    m_position = seconds;
    updateTimeLabel();
    updateSlider();
}

void BoardMediaWidget::applyDuration(int seconds)
{
    if (seconds == m_duration)
        return;
    m_duration = seconds;
    updateTimeLabel();
    updateSlider();
    if (m_slider)
        m_slider->setVisible(m_duration != 0);
}

void BoardMediaWidget::resetPosition()
{
    if ((m_slider && m_slider->isSliderDown()) || m_position == 0)
        return;
    m_position = 0;
    updateTimeLabel();
    if (m_slider)
        m_slider->setValue(0);
}

void BoardMediaWidget::timeSliderMoved()
{
    if (!m_slider)
        return;
    m_position = m_slider->value();
    updateTimeLabel();
}

void BoardMediaWidget::timeSliderReleased()
{
    if (m_slider && m_slider->isEnabled())
        emit progressSliderDragged(m_slider->value());
}

bool BoardMediaWidget::filterSliderEvent(QEvent *event)
{
    if (!m_slider)
        return false;
    if (event->type() == QEvent::MouseButtonPress && m_slider->width() > 0) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const double span = double(m_slider->maximum() - m_slider->minimum());
        // A press at x = 50 on a slider 200 wide with range 0 to 120 reports 30.
        emit progressSliderDragged(int(m_slider->minimum() + mouse->pos().x() / double(m_slider->width()) * span));
        return false;
    }
    // Key presses are swallowed, so the arrow keys cannot move the slider.
    return event->type() == QEvent::KeyPress;
}

} // namespace KX
