/*
 * Gives board items access to their scene and view, and turns scene changes into enter and leave
 * hooks. Drawing and bounds are reduced to the simpler rect() and paint(painter) of the subclass.
 */
#include "boardobject.h"

#include "boardscene.h"
#include "boardview.h"

#include <QGraphicsScene>

namespace KX {

BoardObject::BoardObject(QGraphicsItem *parent) : QGraphicsObject(parent) {}

void BoardObject::enteredScene(QGraphicsScene *) {}

void BoardObject::leftScene(QGraphicsScene *) {}

BoardScene *BoardObject::boardScene() const { return qobject_cast<BoardScene *>(scene()); }

BoardView *BoardObject::boardView() const
{
    // The view is found as the QObject parent of the scene, so a scene with another parent gives
    // null.
    QGraphicsScene *s = scene();
    return s ? qobject_cast<BoardView *>(s->parent()) : nullptr;
}

QRectF BoardObject::sceneRect() const
{
    QGraphicsScene *s = scene();
    return s ? s->sceneRect() : QRectF();
}

QRectF BoardObject::boundingRect() const { return rect(); }

void BoardObject::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) { paint(painter); }

void BoardObject::destroy()
{
    // Only schedules the deletion, so the object is still alive when the signal below is emitted;
    // by then it has left the scene.
    deleteLater();
    if (QGraphicsScene *s = scene())
        s->removeItem(this);
    emit destroyed();
}

QVariant BoardObject::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Sent before the switch: scene() is still the old scene and the value is the new one. A
    // direct move between two scenes calls neither hook.
    if (change == ItemSceneChange) {
        QGraphicsScene *current = scene();
        QGraphicsScene *next = value.value<QGraphicsScene *>();
        if (!current && next)
            enteredScene(next);
        else if (current && !next)
            leftScene(current);
    }
    return QGraphicsObject::itemChange(change, value);
}

} // namespace KX
