/*
 * Reads an animated copy count, an offset and a step transform, and keeps the transform's instance
 * count equal to copies().
 */
#include "bmrepeater.h"

#include "lottierenderer.h"

BMRepeater::BMRepeater(const QJsonObject &definition)
    : BMBase(Repeater), m_transform(definition.value(QLatin1String("tr")).toObject())
{
    parseCommon(definition);
    m_copies.construct(definition.value(QLatin1String("c")));
    m_offset.construct(definition.value(QLatin1String("o")));
    m_transform.setInstanceCount(copies());
}

void BMRepeater::updateProperties(qreal frame)
{
    m_copies.update(frame);
    m_offset.update(frame);
    m_transform.updateProperties(frame);
    // Must follow m_copies.update, or opacities would be spread over the previous frame's copy
    // count.
    m_transform.setInstanceCount(copies());
}

void BMRepeater::render(LottieRenderer &renderer) const
{
    renderer.render(*this);
}
