/*
 * Extends the basic transform with two animated opacities and blends linearly between them by copy
 * index.
 */
#include "bmrepeatertransform.h"

BMRepeaterTransform::BMRepeaterTransform(const QJsonObject &definition)
    : BMBasicTransform(RepeaterTransform, definition)
{
    m_startOpacity.construct(definition.value(QLatin1String("so")));
    m_endOpacity.construct(definition.value(QLatin1String("eo")));
}

qreal BMRepeaterTransform::opacityAtInstance(int instance) const
{
    // A single copy has no range to fade over, and the division below would be by zero.
    if (m_copies <= 1)
        return startOpacity();
    // With 5 copies fading from 1 to 0, copy 1 gets step 0.25 and opacity 0.75.
    const qreal step = qreal(qBound(0, instance, m_copies - 1)) / (m_copies - 1);
    return startOpacity() + (endOpacity() - startOpacity()) * step;
}

void BMRepeaterTransform::updateProperties(qreal frame)
{
    BMBasicTransform::updateProperties(frame);
    m_startOpacity.update(frame);
    m_endOpacity.update(frame);
}

void BMRepeaterTransform::render(LottieRenderer &renderer) const
{
    // Applied per copy by the repeater's shapes, never on its own.
    Q_UNUSED(renderer)
}
