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

#include <QPaintDevice>
#include <QPainter>

namespace {
constexpr qreal kNegligible = 1e-12;
}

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
        renderShape(ellipse.path());
    }
    m_painter->restore();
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
