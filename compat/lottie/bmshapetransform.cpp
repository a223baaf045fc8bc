/*
 * Adds animated skew to the basic transform and supplies the terms of its matrix. The angles are
 * kept in degrees and converted to radians on each call.
 */
#include "bmshapetransform.h"

#include "lottierenderer.h"

#include <QtMath>

BMShapeTransform::BMShapeTransform(const QJsonObject &definition)
    : BMBasicTransform(ShapeTransform, definition)
{
    m_skew.construct(definition.value(QLatin1String("sk")));
    m_skewAxis.construct(definition.value(QLatin1String("sa")));
}

qreal BMShapeTransform::shearX() const
{
    return qCos(qDegreesToRadians(skewAxis()));
}

qreal BMShapeTransform::shearY() const
{
    return qSin(qDegreesToRadians(skewAxis()));
}

qreal BMShapeTransform::shearAngle() const
{
    // The sign is flipped: a skew of 45 gives a factor of -1. The factor grows without bound as
    // the skew nears 90.
    return qTan(qDegreesToRadians(-skew()));
}

void BMShapeTransform::updateProperties(qreal frame)
{
    BMBasicTransform::updateProperties(frame);
    m_skew.update(frame);
    m_skewAxis.update(frame);
}

void BMShapeTransform::render(LottieRenderer &renderer) const
{
    renderer.render(*this);
}
