#ifndef BMEASING_H
#define BMEASING_H

#include <QPointF>

// Timing curve between two keyframes: a cubic Bezier from (0, 0) to (1, 1) with the two
// inner control points of the keyframe ("o" of the first, "i" towards the next).
class BMEasing
{
public:
    BMEasing() = default; // linear
    BMEasing(const QPointF &outTangent, const QPointF &inTangent);

    bool isLinear() const { return m_linear; }
    // Eased progress for a time progress in [0, 1].
    qreal valueForProgress(qreal progress) const;

private:
    qreal sampleX(qreal t) const;
    qreal sampleY(qreal t) const;
    qreal sampleDerivativeX(qreal t) const;

    QPointF m_c1{0.0, 0.0};
    QPointF m_c2{1.0, 1.0};
    bool m_linear = true;
};

#endif // BMEASING_H
