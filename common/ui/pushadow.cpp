/*
 * Paints a shadow as four quarter-circle corners and four straight edge strips, then covers its
 * inner part with the rounded content shape. Corners and strips share one set of gradient stops,
 * so they fade at the same rate. The painter's state is saved first and restored at the end.
 */
#include "pushadow.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

void PUShadow::drawShadow(QPainter *painter, const QRect &rect, int shadowWidth, int radius,
                          const QBrush &brush)
{
    if (!painter)
        return;
    painter->save();
    painter->setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);

    const int s = shadowWidth;
    // Corners and strips are c deep: the shadow outside the content plus the corner radius inside
    // it. A brush that is not opaque lets the dark inner part show through.
    const int c = s + radius;
    const int L = rect.left(), T = rect.top(), W = rect.width(), H = rect.height();
    // The opaque part of the gradients lies under the content; the visible part fades from
    // alpha 10 at the content's edge to nothing at the outer edge.
    QGradientStops stops;
    if (c > 0) {
        // For a shadow width of 10 and a radius of 5, c is 15 and t is 1/3, so the faint outer
        // part covers the last 10 pixels.
        const qreal t = qreal(radius) / c;
        stops << QGradientStop(0, QColor(0, 0, 0, 255)) << QGradientStop(t, QColor(0, 0, 0, 10))
              << QGradientStop(1, QColor(0, 0, 0, 0));

        QPixmap corner(2 * c, 2 * c);
        corner.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the pixmap is drawn from.
            QPainter cp(&corner);
            cp.setRenderHints(QPainter::Antialiasing);
            QRadialGradient radial(QPointF(c, c), c, QPointF(c, c));
            radial.setStops(stops);
            radial.setSpread(QGradient::PadSpread);
            cp.setPen(Qt::NoPen);
            cp.setBrush(radial);
            cp.drawEllipse(0, 0, 2 * c, 2 * c);
        }
        painter->drawPixmap(L, T, corner, 0, 0, c, c);
        painter->drawPixmap(L + W - 1 - c, T, corner, c, 0, c, c);
        painter->drawPixmap(L + W - 1 - c, T + H - 1 - c, corner, c, c, c, c);
        painter->drawPixmap(L, T + H - 1 - c, corner, 0, c, c, c);

        auto edge = [&](const QRect &r, const QPointF &from, const QPointF &to) {
            // A rectangle no wider or higher than 2 * c + 1 leaves no room between the corners, so
            // that pair of strips is dropped.
            if (r.width() <= 0 || r.height() <= 0)
                return;
            QLinearGradient g(from, to);
            g.setStops(stops);
            g.setSpread(QGradient::PadSpread);
            painter->fillRect(r, g);
        };
        const QRect top(L + c, T, W - 1 - 2 * c, c);
        edge(top, top.bottomLeft(), top.topLeft());
        const QRect bottom(L + c, T + H - c, W - 1 - 2 * c, c);
        edge(bottom, bottom.topLeft(), bottom.bottomLeft());
        const QRect left(L, T + c, c, H - 1 - 2 * c);
        edge(left, left.topRight(), left.topLeft());
        const QRect right(L + W - c, T + c, c, H - 1 - 2 * c);
        edge(right, right.topLeft(), right.topRight());
    }

    painter->setBrush(brush);
    painter->drawRoundedRect(QRect(L + s, T + s, W - 2 * s, H - 2 * s), radius, radius,
                             Qt::AbsoluteSize);
    painter->restore();
}

void PUShadow::drawShadow(QPainter *painter, const QRect &rect, int shadowWidth, int radius,
                          const QColor &color)
{
    drawShadow(painter, rect, shadowWidth, radius, QBrush(color));
}
