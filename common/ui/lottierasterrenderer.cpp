#include "lottierasterrenderer.h"

#include "bmbasictransform.h"
#include "bmellipse.h"
#include "bmfill.h"
#include "bmfilleffect.h"
#include "bmfreeformshape.h"
#include "bmgfill.h"
#include "bmlayer.h"
#include "bmrect.h"
#include "bmrepeater.h"
#include "bmrepeatertransform.h"
#include "bmround.h"
#include "bmshapetransform.h"
#include "bmstroke.h"
#include "bmtrimpath.h"
#include "lottielogging.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal kNegligible = 1e-12;
// Below this radius in pixels the one-pixel box estimate of a circle's coverage is too coarse.
constexpr qreal kSmallestFastRadius = 1.5;
constexpr qreal kLinearEdgeRadius = 8.0;
// Beyond this a circle is left to the painter (and integer pixel indices stay safe).
constexpr qreal kLargestFastCoordinate = 1e6;

// A premultiplied colour times a coverage of 0..255.
inline uint byteMul(uint x, uint a)
{
    uint t = (x & 0xff00ffu) * a;
    t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
    t &= 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = x + ((x >> 8) & 0xff00ffu) + 0x800080u;
    x &= 0xff00ff00u;
    return x | t;
}

inline void blendOver(uint &dst, uint src)
{
    dst = src + byteMul(dst, 255u - qAlpha(src));
}

inline int floorToInt(qreal v)
{
    const int i = int(v);
    return i - (v < qreal(i));
}

inline int ceilToInt(qreal v)
{
    const int i = int(v);
    return i + (v > qreal(i));
}

// Paints the ring between the radii inner and outer round (cx, cy) in device pixels (inner <= 0:
// the whole disc) in a premultiplied colour, source over. A pixel's coverage is that of a
// one-pixel box at its centre's distance from the centre, which for circles of a few pixels and
// more is what a path rasteriser gives, without building, flattening and sweeping an outline.
void paintRing(QImage &image, qreal cx, qreal cy, qreal inner, qreal outer, uint colour)
{
    if (outer <= 0.0 || qAlpha(colour) == 0)
        return;
    const int width = image.width();
    const int height = image.height();
    const bool opaque = qAlpha(colour) == 255;
    const qreal reach = outer + 0.5;
    // Near an edge of radius r at least kLinearEdgeRadius, d = sqrt(d2) is r + (d2 - r^2) / 2r to
    // within (d - r)^2 / 2r, under a 60th of a pixel: the coverage is then linear in d2.
    const bool linear = outer >= kLinearEdgeRadius && (inner <= 0.0 || inner >= kLinearEdgeRadius);
    const qreal outer2 = outer * outer;
    const qreal inner2 = inner * inner;
    const qreal outerSlope = 1.0 / (2.0 * outer);
    const qreal innerSlope = inner > 0.0 ? 1.0 / (2.0 * inner) : 0.0;

    struct Segment
    {
        int from, to;
        bool full; // else nothing to paint
    };
    const int top = qMax(0, floorToInt(cy - reach));
    const int bottom = qMin(height - 1, ceilToInt(cy + reach));
    for (int y = top; y <= bottom; ++y) {
        const qreal dy = y + 0.5 - cy;
        const qreal dy2 = dy * dy;
        // Half the chord at radius r on this row, negative where the row misses the circle.
        auto chord = [dy2](qreal r) { return r > 0.0 && r * r > dy2 ? std::sqrt(r * r - dy2) : -1.0; };
        const qreal reachHalf = chord(reach);
        if (reachHalf < 0.0)
            continue;
        // A pixel's centre is x + 0.5: within h of the centre for x in [cx - 0.5 - h, cx - 0.5 + h].
        const qreal mid = cx - 0.5;
        const int left = qMax(0, ceilToInt(mid - reachHalf));
        const int right = qMin(width - 1, floorToInt(mid + reachHalf));
        if (left > right)
            continue;
        // Wholly covered between the chords of inner + 0.5 and outer - 0.5, nothing inside the
        // chord of inner - 0.5; everything else is an edge pixel, estimated one by one.
        Segment segments[3];
        int count = 0;
        const qreal fullOuter = chord(outer - 0.5);
        const qreal fullInner = inner > 0.0 ? qMax<qreal>(0.0, chord(inner + 0.5)) : 0.0;
        const qreal hole = inner > 0.0 ? chord(inner - 0.5) : -1.0;
        if (fullOuter >= 0.0 && fullInner <= 0.0) {
            segments[count++] = {ceilToInt(mid - fullOuter), floorToInt(mid + fullOuter), true};
        } else {
            if (fullOuter > fullInner)
                segments[count++] = {ceilToInt(mid - fullOuter), floorToInt(mid - fullInner), true};
            if (hole >= 0.0)
                segments[count++] = {ceilToInt(mid - hole), floorToInt(mid + hole), false};
            if (fullOuter > fullInner)
                segments[count++] = {ceilToInt(mid + fullInner), floorToInt(mid + fullOuter), true};
        }
        auto *line = reinterpret_cast<uint *>(image.scanLine(y));
        auto edges = [&](int from, int to) {
            for (int x = from; x <= to; ++x) {
                const qreal dx = x + 0.5 - cx;
                const qreal d2 = dx * dx + dy2;
                qreal coverage;
                if (linear) {
                    coverage = std::min<qreal>(1.0, std::max<qreal>(0.0, 0.5 - (d2 - outer2) * outerSlope));
                    if (inner > 0.0)
                        coverage -= std::min<qreal>(1.0, std::max<qreal>(0.0, 0.5 - (d2 - inner2) * innerSlope));
                } else {
                    const qreal d = std::sqrt(d2);
                    coverage = std::min<qreal>(1.0, std::max<qreal>(0.0, outer - d + 0.5));
                    if (inner > 0.0)
                        coverage -= std::min<qreal>(1.0, std::max<qreal>(0.0, inner - d + 0.5));
                }
                // Coverage 0 leaves the pixel as it is.
                blendOver(line[x], byteMul(colour, uint(coverage * 255.0 + 0.5)));
            }
        };
        int x = left;
        for (int i = 0; i < count; ++i) {
            const int from = qMax(segments[i].from, x);
            const int to = qMin(segments[i].to, right);
            if (from > to)
                continue;
            edges(x, from - 1);
            if (segments[i].full) {
                if (opaque) {
                    std::fill(line + from, line + to + 1, colour);
                } else {
                    for (int j = from; j <= to; ++j)
                        blendOver(line[j], colour);
                }
            }
            x = to + 1;
        }
        edges(x, right);
    }
}

// The colour of a solid brush at the painter's opacity, premultiplied.
uint premultipliedAt(const QColor &colour, qreal opacity)
{
    const QRgb rgba = colour.rgba();
    const int alpha = qBound(0, int(qAlpha(rgba) * opacity + 0.5), 255);
    return qPremultiply(qRgba(qRed(rgba), qGreen(rgba), qBlue(rgba), alpha));
}
} // namespace

LottieRasterRenderer::LottieRasterRenderer(QPainter *painter)
    : m_painter(painter)
{
    // Shapes are only filled until a stroke sets a pen.
    m_painter->setPen(Qt::NoPen);
}

QString LottieRasterRenderer::parentName(const BMBase &element)
{
    return element.parent() ? element.parent()->name() : QString();
}

void LottieRasterRenderer::saveState()
{
    qCDebug(lcLottieRender) << "Save painter state";
    m_painter->save();
    saveTrimmingState();
    m_pathStack.push(m_unitedPath);
    m_fillEffectStack.push(m_fillEffect);
    m_unitedPath = QPainterPath();
}

void LottieRasterRenderer::restoreState()
{
    qCDebug(lcLottieRender) << "Restore painter state";
    m_painter->restore();
    restoreTrimmingState();
    m_unitedPath = m_pathStack.isEmpty() ? QPainterPath() : m_pathStack.pop();
    m_fillEffect = m_fillEffectStack.isEmpty() ? nullptr : m_fillEffectStack.pop();
}

void LottieRasterRenderer::render(const BMLayer &layer)
{
    qCDebug(lcLottieRender) << "Layer:" << layer.name() << "clip layer" << layer.isClippedLayer();

    if (layer.isMaskLayer()) {
        m_buildingClipRegion = true;
        m_matteCollected = true;
        return;
    }
    m_buildingClipRegion = false;
    // A layer without a matte mode is drawn as it is and leaves the matte to the layer it is for.
    if (!m_matteCollected || !layer.isClippedLayer())
        return;

    // The clip path was collected through the painter's world transform; set it with that
    // transform switched off so that it is not applied twice.
    const QTransform worldTransform = m_painter->worldTransform();
    m_painter->setWorldTransform(QTransform());
    if (layer.clipMode() == 1) {
        m_painter->setClipPath(m_clipPath);
    } else if (layer.clipMode() == 2) {
        QPainterPath screen;
        screen.addRect(QRectF(0, 0, m_painter->device()->width(), m_painter->device()->height()));
        m_painter->setClipPath(screen - m_clipPath);
    } else {
        // Luma mattes are not drawn: hide the layer rather than show it unmatted.
        m_painter->setClipPath(QPainterPath());
    }
    m_painter->setWorldTransform(worldTransform);
    m_clipPath = QPainterPath();
    m_matteCollected = false;
}

void LottieRasterRenderer::applyRepeaterTransform(int instance)
{
    if (!m_repeaterTransform || instance == 0)
        return;
    QTransform transform = m_painter->transform();
    const QPointF step = m_repeaterTransform->position() - m_repeaterTransform->anchorPoint();
    transform.translate(step.x(), step.y());
    transform.rotate(m_repeaterTransform->rotation());
    transform.scale(m_repeaterTransform->scale().x(), m_repeaterTransform->scale().y());
    m_painter->setTransform(transform);
    m_painter->setOpacity(m_painter->opacity() * m_repeaterTransform->opacityAtInstance(instance));
}

void LottieRasterRenderer::renderShape(const QPainterPath &path)
{
    if (m_trimmingState == Individual) {
        QPainterPath united = m_painter->worldTransform().map(path);
        united.addPath(m_unitedPath);
        m_unitedPath = united;
    } else if (m_buildingClipRegion) {
        QPainterPath clip = m_painter->worldTransform().map(path);
        clip.addPath(m_clipPath);
        m_clipPath = clip;
    } else {
        m_painter->drawPath(path);
    }
}

void LottieRasterRenderer::render(const BMRect &rect)
{
    m_painter->save();
    for (int i = 0; i < m_repeatCount; ++i) {
        qCDebug(lcLottieRender) << rect.name() << rect.position() << rect.size();
        applyRepeaterTransform(i);
        renderShape(rect.path());
    }
    m_painter->restore();
}

void LottieRasterRenderer::render(const BMEllipse &ellipse)
{
    m_painter->save();
    for (int i = 0; i < m_repeatCount; ++i) {
        qCDebug(lcLottieRender) << "Ellipse:" << ellipse.name() << ellipse.position() << ellipse.size();
        applyRepeaterTransform(i);
        if (!paintCircle(ellipse))
            renderShape(ellipse.path());
    }
    m_painter->restore();
}

bool LottieRasterRenderer::paintCircle(const BMEllipse &ellipse)
{
    // Only a plain circle drawn source over, unclipped, straight into an image.
    if (m_trimmingState != Off || m_buildingClipRegion || !ellipse.hasOwnOutline())
        return false;
    const QSizeF size = ellipse.size();
    if (size.width() <= 0.0 || !qFuzzyCompare(size.width(), size.height()))
        return false;
    QPaintDevice *device = m_painter->device();
    QPaintEngine *engine = m_painter->paintEngine();
    if (!device || device->devType() != QInternal::Image || !engine || engine->type() != QPaintEngine::Raster)
        return false;
    auto *image = static_cast<QImage *>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied || !image->isDetached())
        return false;
    if (m_painter->hasClipping() || !engine->systemClip().isEmpty()
        || m_painter->compositionMode() != QPainter::CompositionMode_SourceOver
        || !m_painter->testRenderHint(QPainter::Antialiasing))
        return false;
    const QBrush brush = m_painter->brush();
    const QPen pen = m_painter->pen();
    if (brush.style() != Qt::NoBrush && brush.style() != Qt::SolidPattern)
        return false;
    const bool stroked = pen.style() != Qt::NoPen;
    if (stroked && (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern || pen.isCosmetic()
                    || pen.widthF() <= 0.0))
        return false;
    // A circle stays a circle under rotation and uniform scaling only.
    const QTransform t = m_painter->deviceTransform();
    if (t.type() > QTransform::TxRotate)
        return false;
    const qreal scale = std::hypot(t.m11(), t.m12());
    if (scale <= 0.0 || !qFuzzyCompare(scale, std::hypot(t.m21(), t.m22()))
        || qAbs(t.m11() * t.m21() + t.m12() * t.m22()) > 1e-9 * scale * scale)
        return false;
    const QPointF centre = t.map(ellipse.position());
    const qreal radius = size.width() / 2.0 * scale;
    const qreal halfPen = stroked ? pen.widthF() / 2.0 * scale : 0.0;
    if (qAbs(centre.x()) > kLargestFastCoordinate || qAbs(centre.y()) > kLargestFastCoordinate
        || radius + halfPen > kLargestFastCoordinate || radius < kSmallestFastRadius
        || (stroked && (halfPen * 2.0 < 1.0 || halfPen >= radius)))
        return false; // (a pen wider than the circle: the path's stroker leaves a hole to keep)
    const qreal opacity = m_painter->opacity();
    // As drawPath: the fill, then the outline over it.
    if (brush.style() == Qt::SolidPattern)
        paintRing(*image, centre.x(), centre.y(), 0.0, radius, premultipliedAt(brush.color(), opacity));
    if (stroked)
        paintRing(*image, centre.x(), centre.y(), radius - halfPen, radius + halfPen,
                  premultipliedAt(pen.color(), opacity));
    return true;
}

void LottieRasterRenderer::render(const BMRound &round)
{
    m_painter->save();
    for (int i = 0; i < m_repeatCount; ++i) {
        qCDebug(lcLottieRender) << "Round:" << round.name() << round.position() << round.radius();
        applyRepeaterTransform(i);
        renderShape(round.path());
    }
    m_painter->restore();
}

void LottieRasterRenderer::render(const BMFreeFormShape &shape)
{
    m_painter->save();
    for (int i = 0; i < m_repeatCount; ++i) {
        qCDebug(lcLottieRender) << "Render shape:" << shape.name() << "of" << parentName(shape);
        applyRepeaterTransform(i);
        renderShape(shape.path());
    }
    m_painter->restore();
}

void LottieRasterRenderer::render(const BMFill &fill)
{
    qCDebug(lcLottieRender) << "Fill:" << fill.name() << fill.color();
    if (!m_fillEffect)
        m_painter->setBrush(fill.color());
}

void LottieRasterRenderer::render(const BMGFill &gradient)
{
    qCDebug(lcLottieRender) << "Gradient:" << gradient.name() << gradient.value();
    if (m_fillEffect)
        return;
    if (const QGradient *value = gradient.value())
        m_painter->setBrush(*value);
    else
        qCWarning(lcLottieRender) << "Gradient:" << gradient.name() << "Cannot draw gradient fill";
}

void LottieRasterRenderer::render(const BMStroke &stroke)
{
    const QPen pen = stroke.pen();
    qCDebug(lcLottieRender) << "Stroke:" << stroke.name() << pen << pen.miterLimit();
    if (!m_fillEffect)
        m_painter->setPen(pen);
}

void LottieRasterRenderer::applyTransform(const BMBasicTransform &transform, const BMShapeTransform *skew)
{
    QTransform t = m_painter->transform();
    const QPointF position = transform.position();
    t.translate(position.x(), position.y());
    if (qAbs(transform.rotation()) >= kNegligible)
        t.rotate(transform.rotation());
    if (skew && qAbs(skew->skew()) >= kNegligible) {
        const qreal sx = skew->shearX();
        const qreal sy = skew->shearY();
        const qreal a = skew->shearAngle();
        // [sx sy; -sy sx] x [1 0; a 1] x [sx -sy; sy sx]
        const qreal m11 = sx + sy * a;
        const qreal m12 = sy;
        const qreal m21 = -sy + sx * a;
        const qreal m22 = sx;
        const QTransform shear(m11 * sx + m12 * sy, -m11 * sy + m12 * sx,
                               m21 * sx + m22 * sy, -m21 * sy + m22 * sx, 0, 0);
        t = shear * t;
    }
    const QPointF scale = transform.scale();
    t.scale(scale.x(), scale.y());
    const QPointF anchor = transform.anchorPoint();
    t.translate(-anchor.x(), -anchor.y());
    m_painter->setTransform(t);
    m_painter->setOpacity(m_painter->opacity() * transform.opacity());
}

void LottieRasterRenderer::render(const BMBasicTransform &transform)
{
    applyTransform(transform, nullptr);
    qCDebug(lcLottieRender) << transform.name() << m_painter->transform()
                                       << "opacity:" << m_painter->opacity();
}

void LottieRasterRenderer::render(const BMShapeTransform &transform)
{
    qCDebug(lcLottieRender) << "Shape transform:" << transform.name() << "of" << parentName(transform);
    applyTransform(transform, &transform);
    qCDebug(lcLottieRender) << transform.name() << m_painter->transform()
                                       << "opacity:" << m_painter->opacity();
}

void LottieRasterRenderer::render(const BMTrimPath &trimPath)
{
    m_painter->save();
    for (int i = 0; i < m_repeatCount; ++i) {
        qCDebug(lcLottieRender) << "Render shape:" << trimPath.name() << "of" << parentName(trimPath);
        applyRepeaterTransform(i);
        if (m_trimmingState != Simultaneous && !qFuzzyIsNull(m_unitedPath.length())) {
            qCDebug(lcLottieRender) << "Render trim path in the GUI thread";
            const QPainterPath trimmed = trimPath.trim(m_unitedPath);
            // The united path is in device coordinates. Mapped back through the current
            // transform it is drawn like the shapes themselves, so a pen keeps its width in a
            // scaled view; only a transform that cannot be inverted draws it as it is.
            bool invertible = false;
            const QTransform inverse = m_painter->worldTransform().inverted(&invertible);
            if (invertible) {
                m_painter->drawPath(inverse.map(trimmed));
            } else {
                m_painter->setTransform(QTransform());
                m_painter->drawPath(trimmed);
            }
        }
    }
    m_painter->restore();
}

void LottieRasterRenderer::render(const BMFillEffect &effect)
{
    qCDebug(lcLottieRender) << "Fill:" << effect.name() << effect.color();
    m_fillEffect = &effect;
    m_painter->setBrush(effect.color());
    m_painter->setOpacity(m_painter->opacity() * effect.opacity());
}

void LottieRasterRenderer::render(const BMRepeater &repeater)
{
    qCDebug(lcLottieRender) << "Repeater:" << repeater.name() << "count:" << repeater.copies();
    if (m_repeaterTransform) {
        qCWarning(lcLottieRender) << "Only one Repeater can be active at a time!";
        return;
    }
    m_repeatCount = repeater.copies();
    m_repeatOffset = repeater.offset();
    m_repeaterTransform = &repeater.transform();
    const QPointF position = m_repeaterTransform->position();
    m_painter->translate(m_repeatOffset * position.x(), m_repeatOffset * position.y());
}
