/*
 * Draws the selection rectangle during a drag and applies it to the board objects beneath. Each
 * handled mouse event recomputes the area from the button-down point and the current point. Object
 * selection passes the area to the scene, while stroke selection keeps its own set in m_marked,
 * dims those objects and removes them on release. The indicator serves one drag and then schedules
 * its own deletion.
 */
#include "boardselectionindicator.h"

#include "boardlayer.h"
#include "boardscene.h"
#include "puengine.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPen>

namespace KX {

namespace {
QColor themeColor(const char *text) { return QColor(PUEngine::getThemeColor(QString::fromLatin1(text))); }
} // namespace

BoardSelectionIndicator::BoardSelectionIndicator(int type, BoardLayer *layer)
    : BoardLayerObject(false, layer), m_type(type), m_rectItem(new QGraphicsRectItem(this))
{
    QPen pen(themeColor("#03B5AD"), 0, type == StrokeSelection ? Qt::DashLine : Qt::SolidLine, Qt::SquareCap,
             Qt::BevelJoin);
    // A cosmetic pen keeps its width on screen whatever the zoom.
    pen.setCosmetic(true);
    m_rectItem->setPen(pen);
    m_rectItem->setBrush(type == StrokeSelection ? QBrush(Qt::transparent) : QBrush(themeColor("#4FDAE7EF")));
}

QRectF BoardSelectionIndicator::rect() const { return m_rectItem ? m_rectItem->boundingRect() : QRectF(); }

void BoardSelectionIndicator::onMouseMove(QGraphicsSceneMouseEvent *event) { updateArea(event); }

void BoardSelectionIndicator::onMousePress(QGraphicsSceneMouseEvent *event)
{
    if (m_type == StrokeSelection)
        updateArea(event);
}

void BoardSelectionIndicator::onMouseRelease(QGraphicsSceneMouseEvent *)
{
    // Deletion waits for the event loop, so m_marked can still be used below.
    deleteLater();
    if (m_type == StrokeSelection && !m_marked.isEmpty())
        visitBoardObjects(m_marked, [](BoardLayerObject *object) { object->remove(); });
}

void BoardSelectionIndicator::updateArea(QGraphicsSceneMouseEvent *event)
{
    prepareGeometryChange();
    BoardLayer *l = layer();
    auto toLayer = [l](const QPointF &p) { return l ? l->mapFromScene(p) : p; };
    const QPointF a = toLayer(event->buttonDownScenePos(Qt::LeftButton));
    const QPointF b = toLayer(event->scenePos());
    // The corners are sorted so that a drag in any direction works: from (80, 60) to (30, 90)
    // gives (30, 60) and (80, 90).
    const QPointF topLeft(qMin(a.x(), b.x()), qMin(a.y(), b.y()));
    QPointF bottomRight(qMax(a.x(), b.x()), qMax(a.y(), b.y()));
    m_rectItem->setRect(QRectF(topLeft, bottomRight));
    // A click without moving still covers a small square.
    if (a == b)
        bottomRight = topLeft + QPointF(5, 5);
    QPainterPath area;
    area.addRect(QRectF(topLeft, bottomRight));
    // The rectangle is upright in the layer, but the scene does the hit test, so the path is
    // mapped back.
    const QPainterPath path = l ? l->mapToScene(area) : area;

    QGraphicsScene *s = scene();
    if (!s)
        return;
    if (m_type == ObjectSelection) {
        s->setSelectionArea(path, Qt::IntersectsItemShape, QTransform());
        return;
    }
    QSet<BoardLayerObject *> inside;
    const QList<QGraphicsItem *> items = s->items(path, Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem *item : items) {
        // Plain items such as the rectangle itself are no graphics objects and give null here.
        auto *object = qobject_cast<BoardLayerObject *>(item->toGraphicsObject());
        if (!object || object == this || !object->isSelectable())
            continue;
        object->setDimmed(true);
        inside.insert(object);
    }
    // Objects the shrinking area has left since the last event get their normal look back.
    for (BoardLayerObject *object : qAsConst(m_marked)) {
        if (!inside.contains(object))
            object->setDimmed(false);
    }
    m_marked = inside;
}

} // namespace KX
