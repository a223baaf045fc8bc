/*
 * Builds a rectangle outline, with or without round corners, from an animated centre, size and
 * radius. buildPath() works only from the current property values, so the constructor, the updates
 * and roundedPath() can each ask for a fresh path with their own radius.
 */
#include "bmrect.h"

#include "lottierenderer.h"

BMRect::BMRect(const QJsonObject &definition)
    : BMShape(Rect)
{
    parseCommon(definition);
    parseDirection(definition);
    m_position.construct(definition.value(QLatin1String("p")));
    m_size.construct(definition.value(QLatin1String("s")));
    m_roundness.construct(definition.value(QLatin1String("r")));
    setOutline(buildPath(roundness()));
}

QPainterPath BMRect::buildPath(qreal radius) const
{
    const QSizeF s = size();
    const QRectF rect(position() - QPointF(s.width() / 2.0, s.height() / 2.0), s);
    QPainterPath path;
    // Limits the radius to half the shorter side so that opposite corners cannot overlap: 30 on a
    // 100 by 40 rectangle becomes 20.
    const qreal r = qMin(radius, qMin(rect.width(), rect.height()) / 2.0);
    if (r <= 0.0) {
        // Starts at the top right corner and runs clockwise, so trimming starts there.
        path.moveTo(rect.topRight());
        path.lineTo(rect.bottomRight());
        path.lineTo(rect.bottomLeft());
        path.lineTo(rect.topLeft());
        path.closeSubpath();
        return path;
    }
    const qreal d = 2.0 * r;
    // Starts below the top right corner and runs clockwise. Each arc begins where the preceding
    // line ends, and negative sweeps turn clockwise in Qt; the last arc returns to the start.
    path.moveTo(rect.right(), rect.top() + r);
    path.lineTo(rect.right(), rect.bottom() - r);
    path.arcTo(QRectF(rect.right() - d, rect.bottom() - d, d, d), 0.0, -90.0);
    path.lineTo(rect.left() + r, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - d, d, d), -90.0, -90.0);
    path.lineTo(rect.left(), rect.top() + r);
    path.arcTo(QRectF(rect.left(), rect.top(), d, d), 180.0, -90.0);
    path.lineTo(rect.right() - r, rect.top());
    path.arcTo(QRectF(rect.right() - d, rect.top(), d, d), 90.0, -90.0);
    path.closeSubpath();
    return path;
}

void BMRect::updateProperties(qreal frame)
{
    // Rebuilt every time: modifiers of the group may have replaced the outline.
    m_position.update(frame);
    m_size.update(frame);
    m_roundness.update(frame);
    setOutline(buildPath(roundness()));
}

QPainterPath BMRect::roundedPath(qreal radius) const
{
    // The larger radius wins and the two are not added: a rectangle with radius 10 asked for 5
    // keeps 10.
    QPainterPath path = buildPath(qMax(radius, roundness()));
    path.setFillRule(Qt::WindingFill);
    // buildPath() ignores the direction, so it is applied here.
    return m_reversed ? path.toReversed() : path;
}

void BMRect::render(LottieRenderer &renderer) const
{
    renderer.render(*this);
}
