/*
 * Keeps a rectangle as three animated properties, which the accessors read at their current value.
 * Copies go through clone, since the copy constructor is protected.
 */
#ifndef BMRECT_H
#define BMRECT_H

#include "bmproperty.h"
#include "bmshape.h"

// Rectangle given by its centre ("p"), size ("s") and corner roundness ("r").
class BMRect : public BMShape
{
public:
    explicit BMRect(const QJsonObject &definition);

    BMBase *clone() const override { return new BMRect(*this); }
    void updateProperties(qreal frame) override;
    void render(LottieRenderer &renderer) const override;
    QPainterPath roundedPath(qreal radius) const override;

    QPointF position() const { return m_position.value(); }
    // The size property is a point, so x is taken as the width and y as the height.
    QSizeF size() const { return QSizeF(m_size.value().x(), m_size.value().y()); }
    qreal roundness() const { return m_roundness.value(); }

protected:
    BMRect(const BMRect &other) = default;

private:
    QPainterPath buildPath(qreal radius) const;

    BMProperty<QPointF> m_position;
    BMProperty<QPointF> m_size;
    BMProperty<qreal> m_roundness;
};

#endif // BMRECT_H
