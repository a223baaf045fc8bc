/*
 * Animates the bar by driving QProgressBar's own value property.
 */
#include "animatedprogressbar.h"

#include <QPropertyAnimation>

namespace KX {

AnimatedProgressBar::AnimatedProgressBar(QWidget *parent) : QProgressBar(parent)
{
    setTextVisible(false);
    m_animation = new QPropertyAnimation(this, "value", this);
    m_animation->setDuration(300);
    m_animation->setEasingCurve(QEasingCurve::Linear);
}

void AnimatedProgressBar::setValueAnimated(int value)
{
    // Restarts from the value now shown: a glide interrupted at 40 with new target 60 runs from 40
    // to 60.
    m_animation->stop();
    m_animation->setStartValue(this->value());
    m_animation->setEndValue(value);
    m_animation->start();
}

} // namespace KX
