/*
 * Draws a bar segment as an antialiased rounded rectangle, filled and outlined in the same colour,
 * and hands the painter back in the state it came in.
 */
#include "customroundedprogressbar.h"

#include <QPainter>

namespace KX {

CustomRoundedProgressBar::CustomRoundedProgressBar(QWidget *parent) : CustomProgressBar(parent)
{
    setStartOffset(1);
    setSegmentSpacing(6);
}

void CustomRoundedProgressBar::drawSegment(QPainter *painter, const QRect &rect, const QColor &color)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(color, 1));
    painter->setBrush(color);
    painter->drawRoundedRect(rect, m_radius, m_radius);
    painter->restore();
}

} // namespace KX
