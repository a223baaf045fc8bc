#ifndef BMGFILL_H
#define BMGFILL_H

#include "bmbase.h"
#include "bmproperty.h"

#include <QGradient>

// Gradient fill: linear ("t" 1) or radial ("t" 2) from "s" to "e", with "g" holding the
// number of colour stops ("p") and the flat stop list (offset, r, g, b, ... then optional
// offset, alpha pairs).
class BMGFill : public BMBase
{
public:
    explicit BMGFill(const QJsonObject &definition);

    BMBase *clone() const override { return new BMGFill(*this); }
    void updateProperties(qreal frame) override;
    void render(LottieRenderer &renderer) const override;

    // Null when the definition gives no usable gradient.
    const QGradient *value() const { return m_hasGradient ? &m_gradient : nullptr; }
    qreal opacity() const { return m_opacity.value() / 100.0; }

protected:
    BMGFill(const BMGFill &other) = default;

private:
    void buildGradient();

    int m_gradientType = 0;
    int m_colorCount = 0;
    BMProperty<QVector<qreal>> m_stops;
    BMProperty<QPointF> m_startPoint;
    BMProperty<QPointF> m_endPoint;
    BMProperty<qreal> m_highlightLength;
    BMProperty<qreal> m_highlightAngle;
    BMProperty<qreal> m_opacity{100.0};
    QGradient m_gradient = QLinearGradient();
    bool m_hasGradient = false;
};

#endif // BMGFILL_H
