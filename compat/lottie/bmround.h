#ifndef BMROUND_H
#define BMROUND_H

#include "bmproperty.h"
#include "bmshape.h"

// Rounded corners ("rd"). It takes over the rectangles and free-form paths before it in its
// group: their outlines, with the corners rounded, become this element's outline and they
// draw nothing themselves.
class BMRound : public BMShape
{
public:
    explicit BMRound(const QJsonObject &definition);

    BMBase *clone() const override { return new BMRound(*this); }
    void updateProperties(qreal frame) override;
    void render(LottieRenderer &renderer) const override;

    // Rounds the shapes among the siblings before this element.
    void applyTo(const QList<BMBase *> &siblings);

    // Centre of the rounded outline.
    QPointF position() const { return m_path.boundingRect().center(); }
    qreal radius() const { return m_radius.value(); }

protected:
    BMRound(const BMRound &other) = default;

private:
    BMProperty<qreal> m_radius;
};

#endif // BMROUND_H
