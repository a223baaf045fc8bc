/*
 * Converts Bezier outlines from JSON, blends them between keyframes, rounds their corners and
 * turns them into painter paths. The three point lists run in parallel: index i of each describes
 * the same vertex, and every method here relies on equal lengths. fromJson establishes that rule,
 * and rounded preserves it by appending to all three lists together.
 */
#include "bmshapedata.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineF>

namespace {

// Malformed input does not fail: a value that is no array gives an empty list, and a missing
// coordinate becomes 0.
QVector<QPointF> readPoints(const QJsonValue &value)
{
    QVector<QPointF> points;
    const QJsonArray array = value.toArray();
    points.reserve(array.size());
    for (const QJsonValue &item : array) {
        const QJsonArray xy = item.toArray();
        points.append(QPointF(xy.at(0).toDouble(), xy.at(1).toDouble()));
    }
    return points;
}

// Circle-approximating handle length of a cubic quarter arc.
constexpr qreal kArcHandle = 0.5519;

} // namespace

BMShapeData BMShapeData::fromJson(const QJsonValue &value)
{
    // Keyframed outlines arrive wrapped in a one-element array.
    QJsonObject object = value.toObject();
    if (value.isArray())
        object = value.toArray().at(0).toObject();
    BMShapeData data;
    data.vertices = readPoints(object.value(QLatin1String("v")));
    data.inTangents = readPoints(object.value(QLatin1String("i")));
    data.outTangents = readPoints(object.value(QLatin1String("o")));
    // Missing tangents are filled with zero points and surplus ones dropped, so later loops can
    // index all lists by vertex.
    data.inTangents.resize(data.vertices.size());
    data.outTangents.resize(data.vertices.size());
    data.closed = object.value(QLatin1String("c")).toBool();
    return data;
}

BMShapeData BMShapeData::interpolate(const BMShapeData &from, const BMShapeData &to, qreal progress)
{
    // Outlines with different vertex counts cannot be paired point by point, so the first is held
    // until progress reaches 1.
    if (from.vertices.size() != to.vertices.size())
        return progress < 1.0 ? from : to;
    // The copy also carries over the closed flag, which is not blended.
    BMShapeData result = from;
    for (int i = 0; i < from.vertices.size(); ++i) {
        result.vertices[i] = from.vertices[i] + (to.vertices[i] - from.vertices[i]) * progress;
        result.inTangents[i] = from.inTangents[i] + (to.inTangents[i] - from.inTangents[i]) * progress;
        result.outTangents[i] = from.outTangents[i] + (to.outTangents[i] - from.outTangents[i]) * progress;
    }
    return result;
}

QPainterPath BMShapeData::toPath() const
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const int count = vertices.size();
    if (count == 0)
        return path;
    path.moveTo(vertices[0]);
    // A closed outline has one more segment, from the last vertex back to the first: 4 vertices
    // give 4 segments, or 3 when open.
    const int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        const int next = (i + 1) % count;
        // Tangents are offsets, so they are added to their vertices to get control points.
        // Straight sides also become cubics, with the control points on the ends.
        path.cubicTo(vertices[i] + outTangents[i], vertices[next] + inTangents[next], vertices[next]);
    }
    if (closed)
        path.closeSubpath();
    return path;
}

BMShapeData BMShapeData::rounded(qreal radius) const
{
    const int count = vertices.size();
    if (radius <= 0.0 || count < 3)
        return *this;
    BMShapeData result;
    result.closed = closed;
    for (int i = 0; i < count; ++i) {
        // The ends of an open outline have a side on one side only, so there is no corner to
        // round.
        const bool endPoint = !closed && (i == 0 || i == count - 1);
        const bool sharp = inTangents[i].isNull() && outTangents[i].isNull();
        if (endPoint || !sharp) {
            result.vertices.append(vertices[i]);
            result.inTangents.append(inTangents[i]);
            result.outTangents.append(outTangents[i]);
            continue;
        }
        const QPointF v = vertices[i];
        const QPointF prev = vertices[(i + count - 1) % count];
        const QPointF next = vertices[(i + 1) % count];
        const qreal toPrev = QLineF(v, prev).length();
        const qreal toNext = QLineF(v, next).length();
        // Coinciding neighbours give no direction to cut along and would divide by zero below, so
        // the vertex is kept as a sharp one.
        if (qFuzzyIsNull(toPrev) || qFuzzyIsNull(toNext)) {
            result.vertices.append(v);
            result.inTangents.append(QPointF());
            result.outTangents.append(QPointF());
            continue;
        }
        // Never cut more than half of a side, so neighbouring corners do not overlap.
        const qreal r = qMin(radius, qMin(toPrev, toNext) / 2.0);
        // The corner is replaced by two points at distance r along its sides. On a square with
        // side 10, radius 8 is limited to 5, so a and b are the midpoints of the sides.
        const QPointF a = v + (prev - v) * (r / toPrev);
        const QPointF b = v + (next - v) * (r / toNext);
        result.vertices.append(a);
        result.inTangents.append(QPointF());
        // The handles point from a and b towards the old corner; the outer tangents stay zero so
        // the remaining sides are straight.
        result.outTangents.append((v - a) * kArcHandle);
        result.vertices.append(b);
        result.inTangents.append((v - b) * kArcHandle);
        result.outTangents.append(QPointF());
    }
    return result;
}

// QPointF compares coordinates approximately, so tiny rounding differences still count as equal.
bool BMShapeData::operator==(const BMShapeData &other) const
{
    return closed == other.closed && vertices == other.vertices && inTangents == other.inTangents
            && outTangents == other.outTangents;
}
