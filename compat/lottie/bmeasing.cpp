/*
 * Maps linear progress to eased progress along a cubic Bézier curve from (0, 0) to (1, 1), with
 * the two tangents as inner control points. valueForProgress finds the t whose x equals the
 * progress and returns the y at that t.
 */
#include "bmeasing.h"

#include <QtMath>

// Clamping x to 0..1 keeps x(t) from running backwards, so a progress has one matching t; y stays
// free and may overshoot. With both points on the diagonal, y equals x and no solving is needed.
BMEasing::BMEasing(const QPointF &outTangent, const QPointF &inTangent)
    : m_c1(qBound(0.0, outTangent.x(), 1.0), outTangent.y()),
      m_c2(qBound(0.0, inTangent.x(), 1.0), inTangent.y()),
      m_linear(qFuzzyCompare(m_c1.x(), m_c1.y()) && qFuzzyCompare(m_c2.x(), m_c2.y()))
{
}

// Bernstein form with P0 = 0 and P3 = 1.
qreal BMEasing::sampleX(qreal t) const
{
    const qreal u = 1.0 - t;
    return 3 * u * u * t * m_c1.x() + 3 * u * t * t * m_c2.x() + t * t * t;
}

qreal BMEasing::sampleY(qreal t) const
{
    const qreal u = 1.0 - t;
    return 3 * u * u * t * m_c1.y() + 3 * u * t * t * m_c2.y() + t * t * t;
}

qreal BMEasing::sampleDerivativeX(qreal t) const
{
    const qreal u = 1.0 - t;
    return 3 * u * u * m_c1.x() + 6 * u * t * (m_c2.x() - m_c1.x()) + 3 * t * t * (1.0 - m_c2.x());
}

qreal BMEasing::valueForProgress(qreal progress) const
{
    if (progress <= 0.0)
        return 0.0;
    if (progress >= 1.0)
        return 1.0;
    if (m_linear)
        return progress;

    // Solve x(t) = progress: Newton first, bisection when the slope is too flat.
    qreal t = progress;
    for (int i = 0; i < 8; ++i) {
        const qreal error = sampleX(t) - progress;
        if (qAbs(error) < 1e-7)
            return sampleY(t);
        const qreal slope = sampleDerivativeX(t);
        if (qAbs(slope) < 1e-6)
            break;
        t -= error / slope;
    }
    // Also reached when eight Newton steps were not enough. As x(t) never falls, halving the
    // interval closes in on the root.
    qreal lo = 0.0;
    qreal hi = 1.0;
    t = progress;
    for (int i = 0; i < 60; ++i) {
        const qreal x = sampleX(t);
        if (qAbs(x - progress) < 1e-7)
            break;
        if (x < progress)
            lo = t;
        else
            hi = t;
        t = (lo + hi) / 2.0;
    }
    return sampleY(t);
}
