#ifndef BMREPEATERTRANSFORM_H
#define BMREPEATERTRANSFORM_H

#include "bmbasictransform.h"

// The step from one repeated copy to the next, with the opacity fading from the first copy
// ("so") to the last ("eo").
class BMRepeaterTransform : public BMBasicTransform
{
public:
    explicit BMRepeaterTransform(const QJsonObject &definition);

    BMBase *clone() const override { return new BMRepeaterTransform(*this); }
    void updateProperties(qreal frame) override;
    void render(LottieRenderer &renderer) const override;

    void setInstanceCount(int copies) { m_copies = copies; }
    qreal startOpacity() const { return m_startOpacity.value() / 100.0; }
    qreal endOpacity() const { return m_endOpacity.value() / 100.0; }
    // 0..1, for copy 0 .. copies - 1.
    qreal opacityAtInstance(int instance) const;

    BMRepeaterTransform(const BMRepeaterTransform &other) = default;

private:
    BMProperty<qreal> m_startOpacity{100.0};
    BMProperty<qreal> m_endOpacity{100.0};
    int m_copies = 1;
};

#endif // BMREPEATERTRANSFORM_H
