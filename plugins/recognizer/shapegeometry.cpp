/*
 * Names the shape of a hand-drawn stroke from geometry alone. The entry point rejects unusable
 * input and splits strokes by the gap between their ends: open ones are tried as line, arrow and
 * polyline, closed ones as ellipse, star, heart, cloud, rectangle and polygon. The first match
 * wins, so the order of the tests matters. Most limits scale with the stroke's diagonal or length,
 * which makes the result largely independent of drawing size.
 */
#include "shapegeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace KXRecognizer {
namespace {

using Point = KX::Plugin::RecognizerPoint;
using Points = std::vector<Point>;

const double kPi = 3.14159265358979323846;

double dist(const Point &a, const Point &b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Clamping keeps the nearest point on the segment: from (13,4) to the segment (0,0)-(10,0) the
// distance is 5, measured to the end, and not 4 as to the endless line. A segment without length
// is treated as a point.
double segmentDistance(const Point &p, const Point &a, const Point &b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 <= 0)
        return dist(p, a);
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double pathLength(const Points &p)
{
    double len = 0;
    for (size_t i = 1; i < p.size(); ++i)
        len += dist(p[i - 1], p[i]);
    return len;
}

// Signed turn from direction a->b to b->c, in (-pi, pi].
double turn(const Point &a, const Point &b, const Point &c)
{
    const double d1 = std::atan2(b.y - a.y, b.x - a.x);
    const double d2 = std::atan2(c.y - b.y, c.x - b.x);
    double t = d2 - d1;
    // Brings the difference back into one turn: from 170 to -170 degrees the raw value is -340,
    // which becomes 20, a slight bend across the seam of atan2.
    while (t > kPi)
        t -= 2 * kPi;
    while (t <= -kPi)
        t += 2 * kPi;
    return t;
}

// Douglas-Peucker: the point farthest from the chord is kept if it is more than eps away, and both
// halves are treated likewise. Indices are added in ascending order and exclude the two ends,
// which the callers add themselves.
void simplifyRange(const Points &p, size_t from, size_t to, double eps, std::vector<size_t> *keep)
{
    if (to <= from + 1)
        return;
    double worst = -1;
    size_t at = from;
    for (size_t i = from + 1; i < to; ++i) {
        const double d = segmentDistance(p[i], p[from], p[to]);
        if (d > worst) {
            worst = d;
            at = i;
        }
    }
    if (worst <= eps)
        return;
    simplifyRange(p, from, at, eps, keep);
    keep->push_back(at);
    simplifyRange(p, at, to, eps, keep);
}

// The stroke's corners as an open polyline (first and last point included).
Points simplifyOpen(const Points &p, double eps)
{
    std::vector<size_t> keep{0};
    simplifyRange(p, 0, p.size() - 1, eps, &keep);
    keep.push_back(p.size() - 1);
    Points out;
    for (size_t i : keep)
        out.push_back(p[i]);
    return out;
}

// The corners of a closed stroke, without a repeated start point.
Points simplifyClosed(const Points &p, double eps, double straight)
{
    // The ends of a closed stroke nearly meet and give no useful chord, so the point farthest from
    // the start serves as a second anchor and the outline is simplified in two halves.
    size_t far = 0;
    for (size_t i = 1; i < p.size(); ++i) {
        if (dist(p[i], p[0]) > dist(p[far], p[0]))
            far = i;
    }
    std::vector<size_t> keep{0};
    simplifyRange(p, 0, far, eps, &keep);
    keep.push_back(far);
    // Repeating the start at the end gives the second half a chord back to it. That extra index is
    // an end of the range, so it is never kept as a corner.
    Points ring = p;
    ring.push_back(p[0]);
    simplifyRange(ring, far, ring.size() - 1, eps, &keep);
    Points out;
    for (size_t i : keep)
        out.push_back(ring[i]);
    // The start point is a corner only if the stroke turns there.
    if (out.size() > 3 && std::abs(turn(out.back(), out[0], out[1])) < straight)
        out.erase(out.begin());
    return out;
}

// Mean distance of the samples from the outline; a closed outline includes the segment from its
// last corner to the first. Lower is better.
double polylineFit(const Points &p, const Points &poly, bool closed)
{
    double sum = 0;
    for (const Point &q : p) {
        double best = 1e300;
        const size_t n = poly.size();
        const size_t segs = closed ? n : n - 1;
        for (size_t i = 0; i < segs; ++i)
            best = std::min(best, segmentDistance(q, poly[i], poly[(i + 1) % n]));
        sum += best;
    }
    return sum / double(p.size());
}

struct Corner
{
    size_t index;
    double turn;
};

// Corners of a closed stroke: local maxima of the turn measured over a window of samples.
std::vector<Corner> findCorners(const Points &p, double minTurn, size_t window)
{
    // The stroke is treated as a ring, so indices wrap and a corner at the start point is found
    // like the others. Measuring across several samples keeps the jitter of single points from
    // looking like a corner.
    const size_t n = p.size();
    std::vector<double> t(n);
    for (size_t i = 0; i < n; ++i)
        t[i] = turn(p[(i + n - window) % n], p[i], p[(i + window) % n]);
    std::vector<Corner> corners;
    for (size_t i = 0; i < n; ++i) {
        if (std::abs(t[i]) < minTurn)
            continue;
        bool peak = true;
        for (size_t k = 1; k <= window && peak; ++k) {
            const double before = std::abs(t[(i + n - k) % n]);
            const double after = std::abs(t[(i + k) % n]);
            // Ties go to the first index, so a flat peak yields one corner.
            if (before >= std::abs(t[i]) || after > std::abs(t[i]))
                peak = false;
        }
        if (peak)
            corners.push_back({i, t[i]});
    }
    return corners;
}

// Adds up the turns of the closed outline over every step-th sample. One simple loop gives about
// 6.28, a pentagram about 12.57 and a figure of eight about 0; the sign tells the drawing
// direction.
double totalTurn(const Points &p, size_t step)
{
    Points q;
    for (size_t i = 0; i < p.size(); i += step)
        q.push_back(p[i]);
    double sum = 0;
    const size_t n = q.size();
    for (size_t i = 0; i < n; ++i)
        sum += turn(q[(i + n - 1) % n], q[i], q[(i + 1) % n]);
    return sum;
}

// Standard deviation divided by the mean, so size cancels out: 8 and 12 have mean 10 and deviation
// 2, giving 0.2. A zero mean returns a huge value that fails the callers' upper limits. The list
// must not be empty.
double spread(const std::vector<double> &v)
{
    double mean = 0;
    for (double x : v)
        mean += x;
    mean /= double(v.size());
    double var = 0;
    for (double x : v)
        var += (x - mean) * (x - mean);
    return mean > 0 ? std::sqrt(var / double(v.size())) / mean : 1e300;
}

void answer(KX::Plugin::RecognizerOutput *out, int type, Points points)
{
    out->type = type;
    out->points = std::move(points);
}

bool classifyOpen(const Points &p, double w, double h, const ShapeThresholds &lim,
                  KX::Plugin::RecognizerOutput *out)
{
    const double diag = std::hypot(w, h);
    const Point &first = p.front(), &last = p.back();
    const double chord = dist(first, last);
    double deviation = 0;
    for (const Point &q : p)
        deviation = std::max(deviation, segmentDistance(q, first, last));
    // The permitted bulge grows with the length of the line.
    if (chord > 0 && deviation <= lim.lineDeviation * chord) {
        answer(out, 1, {first, last});
        return true;
    }
    const Points v = simplifyOpen(p, lim.simplify * diag);
    // Two corners above the limit are let through at first, since the head of an arrow adds some;
    // the polyline limit follows after the arrow test.
    if (v.size() < 3 || int(v.size()) > lim.maxVertices + 2)
        return false;
    const double length = pathLength(p);
    const double shaft = dist(v[0], v[1]);
    // The first segment must make up a large enough share of the whole path to be a shaft, and the
    // remaining corners must stay near its tip.
    if (shaft >= lim.arrowShaft * length) {
        bool head = true;
        for (size_t i = 2; i < v.size(); ++i)
            head = head && dist(v[i], v[1]) <= lim.arrowHead * shaft;
        // A barb points back along the shaft, within 70 degrees of it.
        const double back = std::abs(turn(v[0], v[1], v[2]));
        // The turn at the tip has to be at least 180 - 70 = 110 degrees. Only the two ends of the
        // shaft are reported, not the barbs.
        if (head && back >= kPi - 70 * kPi / 180) {
            answer(out, 2, {v[0], v[1]});
            return true;
        }
    }
    if (int(v.size()) > lim.maxVertices)
        return false;
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        if (dist(v[i - 1], v[i]) < lim.simplify * diag)
            return false;
    }
    // Few corners alone do not make a polyline: a smooth curve that strays too far from them is
    // refused.
    if (polylineFit(p, v, false) > lim.polylineFit * diag)
        return false;
    answer(out, 52, v);
    return true;
}

bool classifyClosed(const Points &p, double w, double h, const ShapeThresholds &lim,
                    KX::Plugin::RecognizerOutput *out)
{
    const double diag = std::hypot(w, h);
    const double length = pathLength(p);
    const double spacing = length / double(p.size() - 1);
    // Length divided by spacing is the number of steps, so the window is 3% of the samples: 201
    // points give 6. The minimum is 2.
    const size_t window = std::max<size_t>(2, size_t(std::lround(0.03 * length / spacing)));
    const double corner = lim.cornerAngle * kPi / 180;
    const double sharp = lim.sharpAngle * kPi / 180;
    const std::vector<Corner> corners = findCorners(p, corner, window);
    const double total = totalTurn(p, window);
    // Multiplying by this sign makes outward corners positive whether the stroke was drawn
    // clockwise or not.
    const double sign = total >= 0 ? 1 : -1;
    std::vector<Corner> convex, concave;
    for (const Corner &c : corners)
        (c.turn * sign > 0 ? convex : concave).push_back(c);
    // Allows one radian of error around a full turn, that is, totals from about 5.28 to 7.28 in
    // either direction.
    const bool oneLoop = std::abs(std::abs(total) - 2 * kPi) < 1.0;
    const Points box{{0, 0}, {w, h}};

    if (corners.empty() && oneLoop && w > 0 && h > 0) {
        double err = 0;
        for (const Point &q : p) {
            // Scales the box to a unit circle. The middle of a side has radius 1 and no error,
            // while a corner of the box has about 1.41 and an error of 0.41.
            const double dx = (q.x - w / 2) / (w / 2), dy = (q.y - h / 2) / (h / 2);
            err += std::abs(std::hypot(dx, dy) - 1);
        }
        if (err / double(p.size()) <= lim.ellipseFit) {
            answer(out, 3, box);
            return true;
        }
    }

    double cx = 0, cy = 0;
    for (const Point &q : p) {
        cx += q.x;
        cy += q.y;
    }
    // The mean of the samples, which can differ from the middle of the bounding box.
    const Point centre{cx / double(p.size()), cy / double(p.size())};
    auto radii = [&](const std::vector<Corner> &cs) {
        std::vector<double> r;
        for (const Corner &c : cs)
            r.push_back(dist(p[c.index], centre));
        return r;
    };

    // A star outline alternates five sharp tips with five notches; a pentagram is five sharp
    // tips turning twice around.
    bool alternates = corners.size() == 10;
    // Compares each corner with the next, the last one with the first, so the alternation holds
    // around the whole ring.
    for (size_t i = 0; alternates && i < corners.size(); ++i)
        alternates = (corners[i].turn > 0) != (corners[(i + 1) % corners.size()].turn > 0);
    bool sharpTips = convex.size() == 5;
    for (const Corner &c : convex)
        sharpTips = sharpTips && std::abs(c.turn) >= sharp;
    if (sharpTips && ((alternates && oneLoop) || (concave.empty() && std::abs(std::abs(total) - 4 * kPi) < 1.5))) {
        const std::vector<double> outer = radii(convex);
        bool starLike = spread(outer) <= 0.25;
        if (!concave.empty()) {
            const std::vector<double> inner = radii(concave);
            double outerMean = 0, innerMean = 0;
            // Dividing by 5 is right for both lists: five tips are required above, and notches get
            // this far only as the other half of ten alternating corners.
            for (double r : outer)
                outerMean += r / 5;
            for (double r : inner)
                innerMean += r / 5;
            starLike = starLike && spread(inner) <= 0.25 && innerMean < 0.75 * outerMean;
        }
        if (starLike) {
            answer(out, 101, box);
            return true;
        }
    }

    if (oneLoop && concave.size() == 1 && !convex.empty() && convex.size() <= 2) {
        // A heart: one notch at the top and its tip on the far side.
        double far = 0;
        // The notch must have a convex corner at least half the diagonal away; a dent with corners
        // only nearby is no heart.
        for (const Corner &c : convex)
            far = std::max(far, dist(p[c.index], p[concave[0].index]));
        if (far >= 0.5 * diag) {
            answer(out, 102, box);
            return true;
        }
    }

    if (oneLoop && concave.size() >= 4) {
        // A cloud: round bumps between notches that lie evenly around its middle.
        bool soft = true;
        for (const Corner &c : convex)
            soft = soft && std::abs(c.turn) < sharp;
        if (soft && spread(radii(concave)) <= 0.3) {
            answer(out, 103, box);
            return true;
        }
    }

    // What remains is a rectangle or polygon, and both need a single loop without notches.
    if (!oneLoop || !concave.empty())
        return false;
    // Half the corner angle decides whether the start point stays, so a stroke begun in the middle
    // of a side gets no false corner there.
    const Points v = simplifyClosed(p, lim.simplify * diag, corner / 2);
    if (v.size() < 3 || int(v.size()) > lim.maxVertices)
        return false;
    if (polylineFit(p, v, true) > lim.polylineFit * diag)
        return false;
    if (v.size() == 4) {
        bool square = true;
        for (size_t i = 0; i < 4; ++i) {
            const double t = std::abs(turn(v[(i + 3) % 4], v[i], v[(i + 1) % 4]));
            square = square && std::abs(t - kPi / 2) <= lim.rectangleAngle * kPi / 180;
        }
        double err = 0;
        // Each sample is measured to the nearest side of the bounding box. A square standing on
        // its tip has right angles too, but in a 100x100 box its point (25,25) lies 25 away from
        // every side; with such distances it ends up as a polygon.
        for (const Point &q : p)
            err += std::min(std::min(std::abs(q.x), std::abs(q.x - w)),
                            std::min(std::abs(q.y), std::abs(q.y - h)));
        if (square && err / double(p.size()) <= lim.rectangleFit * diag) {
            answer(out, 4, box);
            return true;
        }
    }
    answer(out, 51, v);
    return true;
}

} // namespace

// Returns false without touching the output when no shape matches. Eight finite points are the
// minimum, as the corner search and averages need samples to work on.
bool classifyStroke(const KX::Plugin::RecognizerInput &input, const ShapeThresholds &limits,
                    KX::Plugin::RecognizerOutput *output)
{
    const Points &p = input.points;
    if (!output || p.size() < 8 || !std::isfinite(input.width) || !std::isfinite(input.height))
        return false;
    for (const Point &q : p) {
        if (!std::isfinite(q.x) || !std::isfinite(q.y))
            return false;
    }
    const double diag = std::hypot(input.width, input.height);
    // The second test holds even if the configured minimum is 0: a stroke without extent gives the
    // relative limits nothing to scale by.
    if (diag < limits.minDiagonal || diag <= 0)
        return false;
    // With a 300x400 box the diagonal is 500, so a closeGap of 0.2 would treat ends up to 100
    // apart as joined.
    const bool closed = dist(p.front(), p.back()) <= limits.closeGap * diag;
    return closed ? classifyClosed(p, input.width, input.height, limits, output)
                  : classifyOpen(p, input.width, input.height, limits, output);
}

} // namespace KXRecognizer
