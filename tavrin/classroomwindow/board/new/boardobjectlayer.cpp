/*
 * Handles mouse results for the standard objects in the layer. On release it emits modified() for
 * each selected standard object, whether or not it really changed; move and press are ignored. It
 * can also clear hover states and find the text under a point.
 */
#include "boardobjectlayer.h"

#include "boardstandardobject.h"
#include "boardtextobject.h"

#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>

namespace KX {

BoardObjectLayer::BoardObjectLayer(QGraphicsScene *scene) : BoardLayer(true, scene) {}

bool BoardObjectLayer::removeWriting(qint64, bool, bool) { return true; }

void BoardObjectLayer::onMouseMove(QGraphicsSceneMouseEvent *) {}

void BoardObjectLayer::onMousePress(QGraphicsSceneMouseEvent *) {}

void BoardObjectLayer::onMouseRelease(QGraphicsSceneMouseEvent *)
{
    QGraphicsScene *s = scene();
    if (!s)
        return;
    const QList<QGraphicsItem *> selected = s->selectedItems();
    for (QGraphicsItem *item : selected) {
        if (auto *object = qobject_cast<BoardStandardObject *>(item->toGraphicsObject()))
            emit object->modified();
    }
}

void BoardObjectLayer::clearHover()
{
    // One artificial leave event is passed to each standard object directly, hovered or not,
    // without going through the scene.
    QGraphicsSceneHoverEvent leave(QEvent::GraphicsSceneHoverLeave);
    const QList<QGraphicsItem *> children = childItems();
    for (QGraphicsItem *item : children) {
        if (auto *object = qobject_cast<BoardStandardObject *>(item->toGraphicsObject()))
            object->hoverLeaveEvent(&leave);
    }
}

BoardTextObject *BoardObjectLayer::textObjectAt(const QPointF &scenePoint) const
{
    for (QGraphicsItem *child : childItems()) {
        auto *text = qobject_cast<BoardTextObject *>(child->toGraphicsObject());
        // The point is mapped into the text's own coordinates, so the layer's scale and the text's
        // transform are taken into account.
        if (text && text->contains(text->mapFromScene(scenePoint)))
            return text;
    }
    return nullptr;
}

} // namespace KX
