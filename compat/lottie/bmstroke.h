#ifndef BMSTROKE_H
#define BMSTROKE_H

#include "bmbase.h"
#include "bmproperty.h"

#include <QPen>

// Outline stroke: colour, opacity, width, caps, joins, miter limit and dashes.
class BMStroke : public BMBase
{
public:
    explicit BMStroke(const QJsonObject &definition);

    BMBase *clone() const override { return new BMStroke(*this); }
    void updateProperties(qreal frame) override;
    void render(LottieRenderer &renderer) const override;

    QPen pen() const;
    qreal width() const { return m_width.value(); }
    QColor color() const;

protected:
    BMStroke(const BMStroke &other) = default;

private:
    BMProperty<QVector4D> m_color{QVector4D(0, 0, 0, 1)};
    BMProperty<qreal> m_opacity{100.0};
    BMProperty<qreal> m_width{1.0};
    Qt::PenCapStyle m_capStyle = Qt::FlatCap;
    Qt::PenJoinStyle m_joinStyle = Qt::MiterJoin;
    qreal m_miterLimit = 4.0;
    // Dash and gap lengths in turn, then the offset.
    QVector<BMProperty<qreal>> m_dashes;
    BMProperty<qreal> m_dashOffset;
};

#endif // BMSTROKE_H
