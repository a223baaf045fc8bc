/*
 * Cuts outlines down to a range of their arc length. trim splits a path into measured lines and
 * curves, turns the percentages and offset into one or two length ranges, and has appendRange copy
 * the matching pieces into a new path. applyTo runs this over the earlier siblings and the
 * contents of their groups, overwriting each outline. The properties must be updated for the frame
 * first, and each further applyTo trims what the last one left.
 */
#include "bmtrimpath.h"

#include "bmshape.h"
#include "lottierenderer.h"

#include <QLineF>
#include <QtMath>

namespace {

// One drawn piece of an outline: a line (c1, c2 unused) or a cubic curve.
struct Segment
{
    QPointF p0, c1, c2, p1;
    bool cubic = false;
    int subpath = 0;
    qreal length = 0.0;
    // Arc length at evenly spaced parameters, for curves.
    QVector<qreal> table;
};

// More samples bring curve lengths closer to the true value, at the cost of more work for each
// curve measured.
constexpr int kSamples = 24;

QPointF cubicPoint(const Segment &s, qreal t)
{
    const qreal u = 1.0 - t;
    return s.p0 * (u * u * u) + s.c1 * (3 * u * u * t) + s.c2 * (3 * u * t * t) + s.p1 * (t * t * t);
}

// Sets length, and for curves also the table. It has to run before parameterAt, which reads both.
void measure(Segment &s)
{
    if (!s.cubic) {
        s.length = QLineF(s.p0, s.p1).length();
        return;
    }
    s.table.resize(kSamples + 1);
    s.table[0] = 0.0;
    QPointF previous = s.p0;
    qreal total = 0.0;
    // The curve is approximated by chords between samples; table[i] holds the length up to
    // parameter i / kSamples and never decreases.
    for (int i = 1; i <= kSamples; ++i) {
        const QPointF point = cubicPoint(s, qreal(i) / kSamples);
        total += QLineF(previous, point).length();
        s.table[i] = total;
        previous = point;
    }
    s.length = total;
}

// Curve parameter at a length along the segment.
qreal parameterAt(const Segment &s, qreal length)
{
    // A segment without length would divide by zero.
    if (s.length <= 0.0)
        return 0.0;
    if (!s.cubic)
        return qBound(0.0, length / s.length, 1.0);
    // Equal parameter steps do not cover equal lengths on a curve, so the table is searched and
    // the position interpolated within the interval. A length halfway between table[6] and
    // table[7] gives 6.5 / 24.
    for (int i = 1; i <= kSamples; ++i) {
        if (length <= s.table[i]) {
            const qreal span = s.table[i] - s.table[i - 1];
            const qreal within = span > 0.0 ? (length - s.table[i - 1]) / span : 0.0;
            return (i - 1 + within) / kSamples;
        }
    }
    return 1.0;
}

// The part of a cubic between two parameters (de Casteljau).
Segment subCurve(const Segment &s, qreal t0, qreal t1)
{
    // Repeated interpolation yields the point f at t and the control points of both halves. Either
    // output may be null when that half is not wanted.
    auto split = [](const Segment &in, qreal t, Segment *left, Segment *right) {
        const QPointF a = in.p0 + (in.c1 - in.p0) * t;
        const QPointF b = in.c1 + (in.c2 - in.c1) * t;
        const QPointF c = in.c2 + (in.p1 - in.c2) * t;
        const QPointF d = a + (b - a) * t;
        const QPointF e = b + (c - b) * t;
        const QPointF f = d + (e - d) * t;
        if (left) {
            left->p0 = in.p0;
            left->c1 = a;
            left->c2 = d;
            left->p1 = f;
        }
        if (right) {
            right->p0 = f;
            right->c1 = e;
            right->c2 = c;
            right->p1 = in.p1;
        }
    };
    Segment result = s;
    if (!s.cubic) {
        result.p0 = s.p0 + (s.p1 - s.p0) * t0;
        result.p1 = s.p0 + (s.p1 - s.p0) * t1;
        return result;
    }
    Segment tail = s;
    if (t0 > 0.0)
        split(s, t0, nullptr, &tail);
    if (t1 < 1.0) {
        // The tail starts at t0, so t1 must be rescaled to it: from 0.25 to 0.75 of the whole, the
        // cut falls at 0.5 / 0.75, two thirds of the tail.
        const qreal local = t0 < 1.0 ? (t1 - t0) / (1.0 - t0) : 1.0;
        split(tail, local, &result, nullptr);
    } else {
        result = tail;
    }
    result.cubic = true;
    return result;
}

QVector<Segment> segmentsOf(const QPainterPath &path)
{
    QVector<Segment> segments;
    QPointF current;
    int subpath = -1;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.isMoveTo()) {
            // A move only sets the next start point; the gap it jumps adds no length.
            current = element;
            ++subpath;
        } else if (element.isLineTo()) {
            Segment s;
            s.p0 = current;
            s.p1 = element;
            s.subpath = qMax(subpath, 0);
            measure(s);
            segments.append(s);
            current = element;
        } else if (element.isCurveTo() && i + 2 < path.elementCount()) {
            // QPainterPath stores a cubic as three consecutive elements: the first control point,
            // the second and the end point.
            Segment s;
            s.cubic = true;
            s.p0 = current;
            s.c1 = element;
            s.c2 = path.elementAt(i + 1);
            s.p1 = path.elementAt(i + 2);
            s.subpath = qMax(subpath, 0);
            measure(s);
            segments.append(s);
            current = s.p1;
            // Skips the two data elements just consumed; the loop's own increment passes the
            // first.
            i += 2;
        }
    }
    return segments;
}

void appendRange(QPainterPath &out, const QVector<Segment> &segments, qreal from, qreal to)
{
    qreal position = 0.0;
    bool open = false;
    QPointF last;
    for (const Segment &s : segments) {
        const qreal segmentStart = position;
        const qreal segmentEnd = position + s.length;
        position = segmentEnd;
        // Pieces outside the range are skipped, as are zero-length ones. Position has already
        // advanced, so later segments keep their place.
        if (segmentEnd <= from || segmentStart >= to || s.length <= 0.0)
            continue;
        // The range is clipped to this segment and made relative to its start. With a range of 5
        // to 12 and a segment from 10 to 20, lengths 0 to 2 are kept.
        const qreal t0 = parameterAt(s, qMax(from, segmentStart) - segmentStart);
        const qreal t1 = parameterAt(s, qMin(to, segmentEnd) - segmentStart);
        const Segment piece = subCurve(s, t0, t1);
        // Continue the outline when the piece starts where the last one ended.
        const bool joined = open && QLineF(last, piece.p0).length() < 1e-6;
        // Without this test every segment would start a new subpath, and a stroke would show caps
        // instead of joins.
        if (!joined)
            out.moveTo(piece.p0);
        if (piece.cubic)
            out.cubicTo(piece.c1, piece.c2, piece.p1);
        else
            out.lineTo(piece.p1);
        open = true;
        last = piece.p1;
    }
}

} // namespace

BMTrimPath::BMTrimPath(const QJsonObject &definition)
    : BMBase(TrimPath)
{
    parseCommon(definition);
    m_start.construct(definition.value(QLatin1String("s")));
    m_end.construct(definition.value(QLatin1String("e")));
    m_offset.construct(definition.value(QLatin1String("o")));
    m_mode = definition.value(QLatin1String("m")).toInt(1);
}

QPainterPath BMTrimPath::trim(const QPainterPath &path) const
{
    qreal from = qBound(0.0, start(), 100.0) / 100.0;
    qreal to = qBound(0.0, end(), 100.0) / 100.0;
    // A start beyond the end selects the same range as the two swapped.
    if (from > to)
        qSwap(from, to);
    // The full range returns the path as it is, so closed subpaths stay closed and the offset has
    // no effect.
    if (to - from >= 1.0)
        return path;
    QPainterPath result;
    result.setFillRule(path.fillRule());
    // The 1.0 is added because qFuzzyCompare is unreliable near zero. An empty range gives an
    // empty path.
    if (qFuzzyCompare(from + 1.0, to + 1.0))
        return result;

    const QVector<Segment> segments = segmentsOf(path);
    qreal total = 0.0;
    for (const Segment &s : segments)
        total += s.length;
    if (total <= 0.0)
        return result;

    const qreal shift = offset() / 360.0;
    from += shift;
    to += shift;
    // Whole turns are removed so that from lies in 0 to 1, for negative offsets too. A range of 0
    // to 0.5 with offset -90 becomes -0.25 to 0.25, then 0.75 to 1.25.
    const qreal whole = qFloor(from);
    from -= whole;
    to -= whole;
    if (to <= 1.0) {
        appendRange(result, segments, from * total, to * total);
    } else {
        // Runs over the end: the tail first, then on from the start.
        appendRange(result, segments, from * total, total);
        QPainterPath head;
        // The part past the end continues from the start: for 0.75 to 1.25, the tail covers the
        // last quarter and the head the first.
        appendRange(head, segments, 0.0, (to - 1.0) * total);
        if (!result.isEmpty() && head.elementCount() > 0
                && QLineF(result.currentPosition(), head.elementAt(0)).length() < 1e-6) {
            // Closed outline: keep it one stroke across the start point.
            for (int i = 1; i < head.elementCount(); ++i) {
                // The loop starts at 1 because element 0 is the head's move to the point already
                // reached; repeating it would break the stroke.
                const QPainterPath::Element e = head.elementAt(i);
                if (e.isMoveTo()) {
                    result.moveTo(e);
                } else if (e.isLineTo()) {
                    result.lineTo(e);
                } else if (e.isCurveTo()) {
                    result.cubicTo(e, head.elementAt(i + 1), head.elementAt(i + 2));
                    i += 2;
                }
            }
        } else {
            // An open outline's end and start lie apart, so the two parts remain separate
            // subpaths.
            result.addPath(head);
        }
    }
    return result;
}

void BMTrimPath::trimTree(BMBase *element) const
{
    // A hidden group is left out along with everything inside it.
    if (element->hidden())
        return;
    if (BMShape::isShape(element)) {
        BMShape *shape = static_cast<BMShape *>(element);
        // Each outline is trimmed by its own length, whatever the others measure.
        shape->setPath(trim(shape->path()));
    } else if (element->type() == Group) {
        for (BMBase *child : element->children())
            trimTree(child);
    }
}

void BMTrimPath::applyTo(const QList<BMBase *> &siblings) const
{
    for (BMBase *sibling : siblings) {
        // Only elements listed before this one are affected, so their order in the group matters.
        if (sibling == this)
            break;
        trimTree(sibling);
    }
}

void BMTrimPath::updateProperties(qreal frame)
{
    m_start.update(frame);
    m_end.update(frame);
    m_offset.update(frame);
}

void BMTrimPath::render(LottieRenderer &renderer) const
{
    renderer.render(*this);
}
