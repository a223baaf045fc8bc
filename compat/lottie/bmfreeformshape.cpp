/*
 * Builds a shape's outline from animated Bezier data, at construction and again on each update.
 */
#include "bmfreeformshape.h"

#include "lottierenderer.h"

BMFreeFormShape::BMFreeFormShape(const QJsonObject &definition)
    : BMShape(FreeFormShape)
{
    parseCommon(definition);
    parseDirection(definition);
    m_shape.construct(definition.value(QLatin1String("ks")));
    setOutline(m_shape.value().toPath());
}

void BMFreeFormShape::updateProperties(qreal frame)
{
    m_shape.update(frame);
    setOutline(m_shape.value().toPath());
}

QPainterPath BMFreeFormShape::roundedPath(qreal radius) const
{
    // Rounds the current shape data rather than the stored outline, so repeated calls do not round
    // corners twice. Direction is applied last.
    QPainterPath path = m_shape.value().rounded(radius).toPath();
    return m_reversed ? path.toReversed() : path;
}

void BMFreeFormShape::render(LottieRenderer &renderer) const
{
    renderer.render(*this);
}
