/*
 * Ties an item to its layer: coordinate mappings are forwarded to the layer, and dimming is shown
 * as reduced opacity. A deferred item hides itself on construction, and each time it becomes
 * visible it registers with the board scene as a viewport object. The background, foreground and
 * removal hooks are empty defaults for subclasses.
 */
#include "boardlayerobject.h"

#include "boardlayer.h"
#include "boardscene.h"

namespace KX {

BoardLayerObject::BoardLayerObject(bool deferred, BoardLayer *layer)
    : BoardObject(layer), m_deferred(deferred), m_layer(layer)
{
    if (m_deferred)
        hide();
}

void BoardLayerObject::setDimmed(bool dimmed)
{
    m_dimmed = dimmed;
    setOpacity(dimmed ? 0.4 : 1.0);
}

void BoardLayerObject::onBackground() {}

void BoardLayerObject::onForeground() {}

void BoardLayerObject::remove() {}

bool BoardLayerObject::isSelectable() const { return false; }

QPointF BoardLayerObject::toScene(const QPointF &p) const { return m_layer ? m_layer->toScene(p) : QPointF(); }

QSizeF BoardLayerObject::toScene(const QSizeF &s) const { return m_layer ? m_layer->toScene(s) : QSizeF(0, 0); }

QPointF BoardLayerObject::fromScene(const QPointF &p) const { return m_layer ? m_layer->fromScene(p) : QPointF(); }

QRectF BoardLayerObject::fromScene(const QRectF &r) const { return m_layer ? m_layer->fromScene(r) : QRectF(); }

QSizeF BoardLayerObject::fromScene(const QSizeF &s) const { return m_layer ? m_layer->fromScene(s) : QSizeF(0, 0); }

QVariant BoardLayerObject::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // This change arrives after the visibility has switched, so the value is the new state; hiding
    // registers nothing, and neither does showing outside a board scene.
    if (change == ItemVisibleHasChanged && value.toBool() && m_deferred) {
        if (BoardScene *scene = boardScene())
            scene->registerViewportObject(this);
    }
    return BoardObject::itemChange(change, value);
}

} // namespace KX
