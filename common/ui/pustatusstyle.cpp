/*
 * Draws one rounded rectangle that fills the painter's viewport, with pen and brush taken from the
 * border and background sets for the state.
 */
#include "pustatusstyle.h"

#include <QPainter>
#include <QPen>

PUStatusStyle::PUStatusStyle(const PUStatusBrush &border, const PUStatusBrush &background)
    : m_border(border), m_background(background)
{
}

void PUStatusStyle::paint(QPainter *painter, int state) const
{
    if (!painter)
        return;
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                            | QPainter::SmoothPixmapTransform);
    QRect r = painter->viewport();
    if (!r.isValid()) {
        painter->restore();
        return;
    }
    const int w = m_borderWidth;
    if (w < 1) {
        painter->setPen(Qt::NoPen);
    } else {
        QPen pen(m_border.brush(state, r), w, static_cast<Qt::PenStyle>(m_penStyle));
        painter->setPen(pen);
        // The pen is centred on the outline, so the rectangle shrinks to keep the stroke inside:
        // with a width of 2, h is 1 and 100x30 becomes 97x27.
        const int h = (w + 1) / 2;
        r.adjust(h, h, -w, -w);
    }
    // Taken after the shrinking: 97x27 gives a fully rounded radius of 13.5.
    const qreal radius = m_fullyRounded ? qMin(r.width(), r.height()) * 0.5 : m_radius;
    painter->setBrush(m_background.brush(state, r));
    painter->drawRoundedRect(r, radius, radius, Qt::AbsoluteSize);
    painter->restore();
}
