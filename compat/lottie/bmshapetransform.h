#ifndef BMSHAPETRANSFORM_H
#define BMSHAPETRANSFORM_H

#include "bmbasictransform.h"

// The transform of a shape group: the layer transform plus skew ("sk") along an axis ("sa").
class BMShapeTransform : public BMBasicTransform
{
public:
    explicit BMShapeTransform(const QJsonObject &definition);

    BMBase *clone() const override { return new BMShapeTransform(*this); }
    void updateProperties(qreal frame) override;
    void render(LottieRenderer &renderer) const override;

    // Degrees.
    qreal skew() const { return m_skew.value(); }
    qreal skewAxis() const { return m_skewAxis.value(); }
    // Terms of the skew matrix: the axis direction (cos, sin) and the shear factor.
    qreal shearX() const;
    qreal shearY() const;
    qreal shearAngle() const;

protected:
    BMShapeTransform(const BMShapeTransform &other) = default;

private:
    BMProperty<qreal> m_skew;
    BMProperty<qreal> m_skewAxis;
};

#endif // BMSHAPETRANSFORM_H
