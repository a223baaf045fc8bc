/*
 * Builds a shape layer from JSON and plays it in its own time. The layer owns its transform and
 * optional fill effect outside the child list, so copying, updating, rendering and destruction
 * each handle them explicitly. An update converts the composition frame to a local one and passes
 * that to the transform, effect and items; rendering visits them in the same order inside a saved
 * renderer state.
 */
#include "bmlayer.h"

#include "bmbasictransform.h"
#include "bmfilleffect.h"
#include "bmgroup.h"
#include "lottielogging.h"
#include "lottierenderer.h"

#include <QJsonArray>

namespace {
constexpr int kFillEffectType = 21;
}

BMLayer *BMLayer::construct(const QJsonObject &definition)
{
    // A missing type becomes -1 and is rejected; 0 would name a real layer type.
    const int type = definition.value(QLatin1String("ty")).toInt(-1);
    if (type != ShapeLayer) {
        qCDebug(lcLottieParser) << "Unsupported layer type:" << type
                                           << definition.value(QLatin1String("nm")).toString();
        return nullptr;
    }
    return new BMLayer(definition);
}

BMLayer::BMLayer(const QJsonObject &definition)
    : BMBase(Layer)
{
    parseCommon(definition);
    m_layerIndex = definition.value(QLatin1String("ind")).toInt();
    m_inPoint = definition.value(QLatin1String("ip")).toDouble();
    m_outPoint = definition.value(QLatin1String("op")).toDouble();
    m_startTime = definition.value(QLatin1String("st")).toDouble();
    m_stretch = definition.value(QLatin1String("sr")).toDouble(1.0);
    // localFrame() divides by the stretch, so zero is replaced by normal speed.
    if (qFuzzyIsNull(m_stretch))
        m_stretch = 1.0;
    m_maskLayer = definition.value(QLatin1String("td")).toInt() != 0;
    m_clipMode = definition.value(QLatin1String("tt")).toInt();
    if (definition.contains(QLatin1String("parent")))
        qCDebug(lcLottieParser) << "Layer parenting is not supported:" << m_name;

    m_layerTransform = new BMBasicTransform(definition.value(QLatin1String("ks")).toObject());
    // Sets only the parent link and does not append to the children, so the shape list passed to
    // BMGroup stays free of the transform.
    m_layerTransform->setParent(this);

    const QJsonArray effects = definition.value(QLatin1String("ef")).toArray();
    for (const QJsonValue &item : effects) {
        const QJsonObject effect = item.toObject();
        if (effect.value(QLatin1String("ty")).toInt() != kFillEffectType)
            continue;
        // Disabled effects are passed over, so the first enabled fill is used and later ones are
        // ignored.
        if (effect.value(QLatin1String("en")).toInt(1) == 0)
            continue;
        m_effect = new BMFillEffect(effect);
        m_effect->setParent(this);
        break;
    }

    BMGroup::parseItems(this, definition.value(QLatin1String("shapes")).toArray());
}

BMLayer::BMLayer(const BMLayer &other)
    : BMBase(other),
      m_layerIndex(other.m_layerIndex),
      m_inPoint(other.m_inPoint),
      m_outPoint(other.m_outPoint),
      m_startTime(other.m_startTime),
      m_stretch(other.m_stretch),
      m_maskLayer(other.m_maskLayer),
      m_clipMode(other.m_clipMode)
{
    // Cloned rather than shared: each layer's destructor deletes its own transform and effect, so
    // a copied pointer would be deleted twice.
    m_layerTransform = static_cast<BMBasicTransform *>(other.m_layerTransform->clone());
    m_layerTransform->setParent(this);
    if (other.m_effect) {
        m_effect = static_cast<BMFillEffect *>(other.m_effect->clone());
        m_effect->setParent(this);
    }
}

BMLayer::~BMLayer()
{
    delete m_layerTransform;
    delete m_effect;
}

bool BMLayer::active(int frame) const
{
    // Tested in composition frames, not local ones. The out point is excluded: with in 0 and out
    // 60 the last active frame is 59, so a layer starting at 60 follows without overlap.
    return !m_hidden && frame >= m_inPoint && frame < m_outPoint;
}

qreal BMLayer::localFrame(qreal frame) const
{
    // With start time 10 and stretch 2, frame 30 maps to local frame 10: a stretch above 1 slows
    // the content down.
    return (frame - m_startTime) / m_stretch;
}

void BMLayer::updateProperties(qreal frame)
{
    // Everything inside the layer takes the local frame; passing the composition frame to one part
    // would put it out of step with the rest.
    const qreal local = localFrame(frame);
    m_layerTransform->updateProperties(local);
    if (m_effect)
        m_effect->updateProperties(local);
    BMGroup::updateItems(m_children, local);
}

void BMLayer::render(LottieRenderer &renderer) const
{
    renderer.saveState();
    // The layer itself goes first, ahead of its transform and content, so the renderer can handle
    // layer-level state before anything is drawn.
    renderer.render(*this);
    m_layerTransform->render(renderer);
    if (m_effect)
        m_effect->render(renderer);
    BMGroup::renderItems(m_children, renderer);
    renderer.restoreState();
}
