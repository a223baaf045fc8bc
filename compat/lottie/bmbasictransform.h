/*
 * Holds the animated values that place, turn and fade a layer, each in a property of its own that
 * is updated for one frame at a time. The getters give the current values, with scale and opacity
 * turned from percent into factors.
 */
#ifndef BMBASICTRANSFORM_H
#define BMBASICTRANSFORM_H

#include "bmbase.h"
#include "bmproperty.h"

// Anchor point, position (joined or split into x and y), scale, rotation and opacity of a layer.
class BMBasicTransform : public BMBase
{
public:
    BMBasicTransform() : BMBase(BasicTransform) {}
    explicit BMBasicTransform(const QJsonObject &definition);

    BMBase *clone() const override { return new BMBasicTransform(*this); }
    void updateProperties(qreal frame) override;
    void render(LottieRenderer &renderer) const override;

    QPointF anchorPoint() const { return m_anchorPoint.value(); }
    QPointF position() const;
    // Scale factors (1.0 is unscaled).
    QPointF scale() const { return m_scale.value() / 100.0; }
    // Degrees, clockwise.
    qreal rotation() const { return m_rotation.value(); }
    // 0..1.
    qreal opacity() const { return m_opacity.value() / 100.0; }

protected:
    // Lets a subclass hand its own type to BMBase and still share the parsing.
    BMBasicTransform(Type type, const QJsonObject &definition);
    BMBasicTransform(const BMBasicTransform &other) = default;

    BMProperty<QPointF> m_anchorPoint;
    BMProperty<QPointF> m_position;
    BMProperty<qreal> m_positionX;
    BMProperty<qreal> m_positionY;
    bool m_splitPosition = false;
    // In percent: the default of 100 makes scale() return 1.0, so a default-made transform doesn't
    // shrink the layer to nothing.
    BMProperty<QPointF> m_scale{QPointF(100.0, 100.0)};
    BMProperty<qreal> m_rotation;
    BMProperty<qreal> m_opacity{100.0};
};

#endif // BMBASICTRANSFORM_H
