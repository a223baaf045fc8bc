/*
 * Draws the frame and handles around a board object and turns a drag on a handle into a change of
 * shape. A press picks the active handle, each move passes the pointer position in target
 * coordinates to the subclass's moveHandle, and the release ends the drag and gives the target
 * focus. The hovered and selected flags decide whether the box is visible and in which colour. The
 * geometry itself comes from the subclass through frameRect, framePath and layoutHandles.
 */
#include "boardboundingbox.h"

#include "boardboundinglayer.h"
#include "boardconstants.h"
#include "boardglobaldata.h"
#include "boardscene.h"
#include "boardstandardobject.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace KX {

namespace {
constexpr qreal kHandleSize = 10;
constexpr qreal kHandleGrip = 5;
constexpr qreal kShownZ = 10000;

// Null when the target is null or not on a board scene; the box then starts without a parent item.
QGraphicsItem *boundingLayerOf(BoardStandardObject *target)
{
    BoardScene *scene = target ? target->boardScene() : nullptr;
    return scene ? scene->boundingLayer() : nullptr;
}
} // namespace

// The handles all start as 10 by 10 squares at the origin, because the pure virtual layoutHandles
// cannot be called from here. They get their places with rebuild, followTarget or the first drag.
// A negative count gives no handles.
BoardBoundingBox::BoardBoundingBox(int handleCount, BoardStandardObject *target)
    : BoardObject(boundingLayerOf(target)), m_target(target),
      m_handles(qMax(0, handleCount), QRectF(0, 0, kHandleSize, kHandleSize))
{
    hide();
    setAcceptedMouseButtons(Qt::LeftButton);
    if (m_target)
        setPos(m_target->pos());
}

bool BoardBoundingBox::handlesShown() const
{
    // Stays true throughout a drag, whatever happens to focus or selection meanwhile.
    if (isResizing())
        return true;
    const bool focused = hasFocus() || (m_target && m_target->hasFocus());
    QGraphicsScene *s = scene();
    // A box outside any scene judges the selection by its target's scene.
    if (!s && m_target)
        s = m_target->scene();
    return focused && s && s->selectedItems().size() == 1;
}

int BoardBoundingBox::handleAt(const QPointF &pos, bool onlyWhenShown) const
{
    if (onlyWhenShown && !handlesShown())
        return -1;
    for (int i = 0; i < m_handles.size(); ++i) {
        // The grip reaches 5 units beyond the drawn square: a handle from 0 to 10 reacts from -5
        // to 15. Where grips overlap, the lowest index wins.
        if (m_handles.at(i).adjusted(-kHandleGrip, -kHandleGrip, kHandleGrip, kHandleGrip).contains(pos))
            return i;
    }
    return -1;
}

void BoardBoundingBox::showIfWanted(bool visible)
{
    setVisible(visible);
    if (visible)
        setZValue(kShownZ);
}

void BoardBoundingBox::setHovered(bool hovered)
{
    m_hovered = hovered;
    update();
    showIfWanted(m_hovered || m_selected);
}

void BoardBoundingBox::setTargetSelected(bool selected)
{
    m_selected = selected;
    update();
    // Unlike setHovered, this ignores the hover flag: deselecting hides the box even under the
    // pointer, until a hover event shows it again.
    showIfWanted(m_selected);
}

void BoardBoundingBox::rebuild() { layoutHandles(m_handles); }

void BoardBoundingBox::followTarget()
{
    if (m_target)
        setPos(m_target->pos());
    layoutHandles(m_handles);
}

void BoardBoundingBox::paint(QPainter *painter)
{
    // Width 0 makes a cosmetic pen, one pixel wide at any zoom. Selection takes precedence over
    // hover for the colour.
    QPen pen(Qt::transparent, 0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    if (m_selected)
        pen.setColor(BoardConstants::selectedBoxColor());
    else if (m_hovered)
        pen.setColor(BoardConstants::hoveredBoxColor());
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    const QPainterPath path = framePath();
    if (path.isEmpty())
        painter->drawRect(frameRect());
    else
        painter->drawPath(path);
    if (handlesShown()) {
        painter->setPen(QPen(BoardConstants::selectedBoxColor(), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::white);
        for (const QRectF &handle : qAsConst(m_handles))
            painter->drawRect(handle);
    }
}

void BoardBoundingBox::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    BoardObject::hoverEnterEvent(event);
    if (QGraphicsItem *parent = parentItem())
        setHovered(parent->contains(event->pos()));
}

void BoardBoundingBox::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    BoardObject::hoverMoveEvent(event);
    if (QGraphicsItem *parent = parentItem())
        setHovered(parent->contains(event->pos()));
    const int handle = handleAt(event->pos(), true);
    if (handle == -1)
        setCursor(Qt::ArrowCursor);
    else
        setHandleCursor(handle);
    update();
}

void BoardBoundingBox::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    m_hovered = false;
    update();
    showIfWanted(m_selected);
    BoardObject::hoverLeaveEvent(event);
}

void BoardBoundingBox::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_target && m_target->isSelected()) {
        // Handles react even while several objects are selected and none are drawn.
        m_activeHandle = handleAt(event->pos(), false);
        if (m_activeHandle != -1) {
            // Accepting without calling the base class keeps this press for the handle, so the
            // following moves and the release arrive here.
            event->accept();
            return;
        }
    }
    BoardObject::mousePressEvent(event);
}

void BoardBoundingBox::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_activeHandle == -1 || !m_target) {
        BoardObject::mouseMoveEvent(event);
        return;
    }
    // rect() comes from frameRect(), which moveHandle may change, so the scene must be told
    // beforehand or its index goes stale.
    prepareGeometryChange();
    // Has to run before scenePos() is read for the handle.
    clampSceneMouseEvent(event);
    moveHandle(m_activeHandle, m_target->localPos(event->scenePos()));
    layoutHandles(m_handles);
    emit resizing();
}

void BoardBoundingBox::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_activeHandle == -1) {
        BoardObject::mouseReleaseEvent(event);
        return;
    }
    // Cleared before resized() is emitted, so its receivers already see isResizing() as false.
    m_activeHandle = -1;
    if (m_target)
        m_target->setFocus(Qt::OtherFocusReason);
    emit resized();
}

} // namespace KX
