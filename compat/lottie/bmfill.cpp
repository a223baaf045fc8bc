/*
 * Evaluates a solid fill's colour and opacity for a frame, then passes the fill itself to the
 * renderer.
 */
#include "bmfill.h"

#include "lottierenderer.h"

BMFill::BMFill(const QJsonObject &definition)
    : BMBase(Fill)
{
    parseCommon(definition);
    m_color.construct(definition.value(QLatin1String("c")));
    m_opacity.construct(definition.value(QLatin1String("o")));
    if (definition.value(QLatin1String("r")).toInt() == 2)
        m_fillRule = Qt::OddEvenFill;
}

QColor BMFill::color() const
{
    const QVector4D c = m_color.value();
    // The colour's own alpha and the opacity multiply: alpha 0.5 at 50 percent gives 0.25.
    // Clamping keeps each component within the 0..1 range.
    return QColor::fromRgbF(qBound(0.0, qreal(c.x()), 1.0), qBound(0.0, qreal(c.y()), 1.0),
                            qBound(0.0, qreal(c.z()), 1.0),
                            qBound(0.0, qreal(c.w()) * opacity(), 1.0));
}

void BMFill::updateProperties(qreal frame)
{
    m_color.update(frame);
    m_opacity.update(frame);
}

void BMFill::render(LottieRenderer &renderer) const
{
    renderer.render(*this);
}
