/*
 * Holds an ellipse's centre and size as animated properties, whose current values the accessors
 * return and the outline is built from.
 */
#ifndef BMELLIPSE_H
#define BMELLIPSE_H

#include "bmproperty.h"
#include "bmshape.h"

// Ellipse given by its centre ("p") and size ("s").
class BMEllipse : public BMShape
{
public:
    explicit BMEllipse(const QJsonObject &definition);

    BMBase *clone() const override { return new BMEllipse(*this); }
    void updateProperties(qreal frame) override;
    void render(LottieRenderer &renderer) const override;

    QPointF position() const { return m_position.value(); }
    QSizeF size() const { return QSizeF(m_size.value().x(), m_size.value().y()); }

protected:
    // Protected so that outside code copies through clone(), which keeps the concrete type.
    BMEllipse(const BMEllipse &other) = default;

private:
    void buildPath();

    BMProperty<QPointF> m_position;
    BMProperty<QPointF> m_size;
};

#endif // BMELLIPSE_H
