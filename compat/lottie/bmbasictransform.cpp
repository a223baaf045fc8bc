/*
 * Reads a layer's transform from its JSON definition and evaluates it frame by frame. The
 * constructor settles whether the position is joined or split into x and y, and position() follows
 * that choice; updateProperties has to run before the getters can answer for a given frame.
 */
#include "bmbasictransform.h"

#include "lottierenderer.h"

BMBasicTransform::BMBasicTransform(const QJsonObject &definition)
    : BMBasicTransform(BasicTransform, definition)
{
}

BMBasicTransform::BMBasicTransform(Type type, const QJsonObject &definition)
    : BMBase(type)
{
    parseCommon(definition);
    m_anchorPoint.construct(definition.value(QLatin1String("a")));
    const QJsonObject position = definition.value(QLatin1String("p")).toObject();
    // Inside the position object "s" is the split flag, while "s" in the definition itself is the
    // scale.
    m_splitPosition = position.value(QLatin1String("s")).toBool();
    if (m_splitPosition) {
        m_positionX.construct(position.value(QLatin1String("x")));
        m_positionY.construct(position.value(QLatin1String("y")));
    } else {
        m_position.construct(position);
    }
    m_scale.construct(definition.value(QLatin1String("s")));
    // 3D layers keep the flat rotation in "rz".
    if (definition.contains(QLatin1String("r")))
        m_rotation.construct(definition.value(QLatin1String("r")));
    else
        m_rotation.construct(definition.value(QLatin1String("rz")));
    m_opacity.construct(definition.value(QLatin1String("o")));
}

QPointF BMBasicTransform::position() const
{
    if (m_splitPosition)
        return QPointF(m_positionX.value(), m_positionY.value());
    return m_position.value();
}

void BMBasicTransform::updateProperties(qreal frame)
{
    m_anchorPoint.update(frame);
    // Both forms of the position are updated; the one that was not constructed is harmless, as
    // position() doesn't read it.
    m_position.update(frame);
    m_positionX.update(frame);
    m_positionY.update(frame);
    m_scale.update(frame);
    m_rotation.update(frame);
    m_opacity.update(frame);
}

void BMBasicTransform::render(LottieRenderer &renderer) const
{
    renderer.render(*this);
}
