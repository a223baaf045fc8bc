/*
 * Reads a colour and an opacity from an effect's value list, evaluates both per frame and passes
 * the effect to the renderer. Colour and opacity stay separate here; neither is multiplied into
 * the other.
 */
#include "bmfilleffect.h"

#include "lottierenderer.h"

BMFillEffect::BMFillEffect(const QJsonObject &definition)
    : BMBase(FillEffect)
{
    parseCommon(definition);
    m_enabled = definition.value(QLatin1String("en")).toInt(1) != 0;
    // Values by name, falling back to their usual places in the list.
    const QJsonArray values = definition.value(QLatin1String("ef")).toArray();
    // A list that is too short gives an empty object here; construct() then returns early and the
    // member's default stays: opaque red, or opacity 1.0.
    QJsonObject colour = values.at(2).toObject();
    QJsonObject opacity = values.at(6).toObject();
    // A name match overrides the positional pick, and with repeated names the last one wins.
    for (const QJsonValue &item : values) {
        const QJsonObject value = item.toObject();
        const QString name = value.value(QLatin1String("nm")).toString();
        if (name == QLatin1String("Color"))
            colour = value;
        else if (name == QLatin1String("Opacity"))
            opacity = value;
    }
    m_color.construct(colour.value(QLatin1String("v")));
    m_opacity.construct(opacity.value(QLatin1String("v")));
}

QColor BMFillEffect::color() const
{
    const QVector4D c = m_color.value();
    return QColor::fromRgbF(qBound(0.0, qreal(c.x()), 1.0), qBound(0.0, qreal(c.y()), 1.0),
                            qBound(0.0, qreal(c.z()), 1.0), qBound(0.0, qreal(c.w()), 1.0));
}

qreal BMFillEffect::opacity() const
{
    // Stored as a fraction; a few writers use percent.
    const qreal value = m_opacity.value();
    // 50 becomes 0.5, while exactly 1.0 means full opacity, not one percent.
    return qBound(0.0, value > 1.0 ? value / 100.0 : value, 1.0);
}

void BMFillEffect::updateProperties(qreal frame)
{
    m_color.update(frame);
    m_opacity.update(frame);
}

void BMFillEffect::render(LottieRenderer &renderer) const
{
    renderer.render(*this);
}
