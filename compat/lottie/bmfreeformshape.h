/*
 * Wraps animated Bezier data as a shape whose outline is rebuilt for each evaluated frame.
 */
#ifndef BMFREEFORMSHAPE_H
#define BMFREEFORMSHAPE_H

#include "bmproperty.h"
#include "bmshape.h"

// A Bezier outline ("ks"), possibly animated vertex by vertex.
class BMFreeFormShape : public BMShape
{
public:
    explicit BMFreeFormShape(const QJsonObject &definition);

    BMBase *clone() const override { return new BMFreeFormShape(*this); }
    void updateProperties(qreal frame) override;
    void render(LottieRenderer &renderer) const override;
    QPainterPath roundedPath(qreal radius) const override;

    // Refers to the property's current value, so its content changes with the next
    // updateProperties(); copy it to keep one frame's shape.
    const BMShapeData &shapeData() const { return m_shape.value(); }

protected:
    BMFreeFormShape(const BMFreeFormShape &other) = default;

private:
    BMProperty<BMShapeData> m_shape;
};

#endif // BMFREEFORMSHAPE_H
