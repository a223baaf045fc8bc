/*
 * Turns a left press and release into one seek, reported after the value has been set.
 */
#include "puslider.h"

#include <QKeyEvent>
#include <QMouseEvent>

PUSlider::PUSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent) {}

int PUSlider::valueAt(int x) const
{
    if (width() <= 0)
        return value();
    const double ratio = double(x) / double(width());
    const double v = minimum() + (double(maximum()) - minimum()) * ratio;
    // int() cuts the fraction: x 51 of width 200 over 0 to 100 gives 25. A release outside the
    // slider is held to the range.
    return qBound(minimum(), int(v), maximum());
}

void PUSlider::mousePressEvent(QMouseEvent *event)
{
    QSlider::mousePressEvent(event);
    m_pressed = event->button() == Qt::LeftButton;
}

void PUSlider::mouseReleaseEvent(QMouseEvent *event)
{
    QSlider::mouseReleaseEvent(event);
    if (m_pressed) {
        // Cleared before the signal, so a receiver that calls PUMediaToolbar::setPosition can move
        // the slider.
        m_pressed = false;
        setValue(valueAt(event->pos().x()));
        emit sigSeekPotion(value());
    }
    m_pressed = false;
}

void PUSlider::keyPressEvent(QKeyEvent *event) { event->accept(); }
