/*
 * Converts animated stops, end points, highlight and opacity into a Qt gradient. Both the
 * constructor and updateProperties() evaluate the properties first and then call buildGradient(),
 * since the gradient is a cached result that does not follow the properties by itself. Rendering
 * passes the whole fill on.
 */
#include "bmgfill.h"

#include "lottierenderer.h"

#include <QLineF>
#include <QtMath>

BMGFill::BMGFill(const QJsonObject &definition)
    : BMBase(GFill)
{
    parseCommon(definition);
    m_gradientType = definition.value(QLatin1String("t")).toInt();
    const QJsonObject stops = definition.value(QLatin1String("g")).toObject();
    m_colorCount = stops.value(QLatin1String("p")).toInt();
    m_stops.construct(stops.value(QLatin1String("k")));
    m_startPoint.construct(definition.value(QLatin1String("s")));
    m_endPoint.construct(definition.value(QLatin1String("e")));
    m_highlightLength.construct(definition.value(QLatin1String("h")));
    m_highlightAngle.construct(definition.value(QLatin1String("a")));
    m_opacity.construct(definition.value(QLatin1String("o")));
    buildGradient();
}

void BMGFill::buildGradient()
{
    const QVector<qreal> &flat = m_stops.value();
    // Cleared first so that an early return makes value() null instead of leaving the previous
    // frame's gradient visible.
    m_hasGradient = false;
    // A colour stop takes four numbers, so this check also keeps the indexing below within the
    // list.
    if (m_colorCount <= 0 || flat.size() < m_colorCount * 4)
        return;

    const QPointF start = m_startPoint.value();
    const QPointF end = m_endPoint.value();
    if (m_gradientType == 1) {
        // Qt's gradient subclasses add no data of their own, so assigning one to the QGradient
        // member keeps its type and geometry.
        m_gradient = QLinearGradient(start, end);
    } else if (m_gradientType == 2) {
        // The end point lies on the circle, so its distance from the start is the radius. With
        // radius 100 and highlight 50 the focal point sits 50 from the centre; the 0.99 limit
        // keeps it inside the circle.
        const qreal radius = QLineF(start, end).length();
        // The highlight moves the focal point towards the edge along its angle.
        const qreal length = qBound(-0.99, m_highlightLength.value() / 100.0, 0.99) * radius;
        // The highlight angle is relative to the line from start to end, hence the added direction
        // of that line.
        const qreal angle = qDegreesToRadians(m_highlightAngle.value()) + qAtan2(end.y() - start.y(), end.x() - start.x());
        const QPointF focal = start + QPointF(qCos(angle), qSin(angle)) * length;
        m_gradient = QRadialGradient(start, radius, focal);
    } else {
        return;
    }

    // Alpha stops, when present, follow the colour stops as (offset, alpha) pairs.
    const int alphaBase = m_colorCount * 4;
    // With 2 colours and 12 numbers, alphaBase is 8 and two alpha pairs remain. A leftover single
    // number is dropped by the division.
    const int alphaCount = (flat.size() - alphaBase) / 2;
    auto alphaAt = [&](qreal offset) -> qreal {
        if (alphaCount <= 0)
            return 1.0;
        qreal previousOffset = flat[alphaBase];
        qreal previousAlpha = flat[alphaBase + 1];
        if (offset <= previousOffset)
            return previousAlpha;
        // Finds the first stop at or beyond the offset and blends from the one before. Stops (0,
        // 1) and (1, 0) give alpha 0.75 at offset 0.25; past the last stop its alpha holds.
        for (int i = 1; i < alphaCount; ++i) {
            const qreal o = flat[alphaBase + i * 2];
            const qreal a = flat[alphaBase + i * 2 + 1];
            if (offset <= o) {
                const qreal span = o - previousOffset;
                return span > 0.0 ? previousAlpha + (a - previousAlpha) * (offset - previousOffset) / span : a;
            }
            previousOffset = o;
            previousAlpha = a;
        }
        return previousAlpha;
    };

    QGradientStops gradientStops;
    for (int i = 0; i < m_colorCount; ++i) {
        const qreal offset = qBound(0.0, flat[i * 4], 1.0);
        QColor colour = QColor::fromRgbF(qBound(0.0, flat[i * 4 + 1], 1.0), qBound(0.0, flat[i * 4 + 2], 1.0),
                                         qBound(0.0, flat[i * 4 + 3], 1.0));
        colour.setAlphaF(qBound(0.0, alphaAt(offset) * opacity(), 1.0));
        gradientStops.append(qMakePair(offset, colour));
    }
    m_gradient.setStops(gradientStops);
    m_hasGradient = true;
}

void BMGFill::updateProperties(qreal frame)
{
    m_stops.update(frame);
    m_startPoint.update(frame);
    m_endPoint.update(frame);
    m_highlightLength.update(frame);
    m_highlightAngle.update(frame);
    m_opacity.update(frame);
    buildGradient();
}

void BMGFill::render(LottieRenderer &renderer) const
{
    renderer.render(*this);
}
