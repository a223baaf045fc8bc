/*
 * Sets the value straight from the pointer's place on a press, reports presses and releases
 * anywhere on the slider, and swallows key presses.
 */
#include "mmtoolbarslider.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace KX {

MMToolbarSlider::MMToolbarSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent) {}

void MMToolbarSlider::mousePressEvent(QMouseEvent *event)
{
    QSlider::mousePressEvent(event);
    if (width() <= 0)
        return;
    const double share = double(event->pos().x()) / double(width());
    // A press at x 50 of 200 on a range of 0 to 120 gives 30; fractions are cut.
    const int value = minimum() + int((maximum() - minimum()) * share);
    setValue(value);
    emit signal_mousePress(value);
}

void MMToolbarSlider::mouseReleaseEvent(QMouseEvent *event)
{
    QSlider::mouseReleaseEvent(event);
    emit signal_mouseRelease(value());
}

void MMToolbarSlider::keyPressEvent(QKeyEvent *event) { event->accept(); }

} // namespace KX
