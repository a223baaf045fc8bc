#ifndef BMREPEATER_H
#define BMREPEATER_H

#include "bmbase.h"
#include "bmproperty.h"
#include "bmrepeatertransform.h"

// Repeater: draws the shapes before it in its group "c" times, each copy one step of its
// transform ("tr") further, starting "o" steps in.
class BMRepeater : public BMBase
{
public:
    explicit BMRepeater(const QJsonObject &definition);

    BMBase *clone() const override { return new BMRepeater(*this); }
    void updateProperties(qreal frame) override;
    void render(LottieRenderer &renderer) const override;

    int copies() const { return qMax(0, qRound(m_copies.value())); }
    qreal offset() const { return m_offset.value(); }
    const BMRepeaterTransform &transform() const { return m_transform; }

protected:
    BMRepeater(const BMRepeater &other) = default;

private:
    BMProperty<qreal> m_copies{1.0};
    BMProperty<qreal> m_offset;
    BMRepeaterTransform m_transform;
};

#endif // BMREPEATER_H
