/*
 * Declares the part common to all bounding boxes: hover and selection state, handle hit testing
 * and the drag. A subclass supplies the frame, the handle positions, the cursors and the effect of
 * moving a handle. After construction the handles need a rebuild() or followTarget() before their
 * positions mean anything.
 */
#pragma once

#include "boardobject.h"

#include <QPainterPath>
#include <QVector>

class QGraphicsSceneHoverEvent;
class QGraphicsSceneMouseEvent;

namespace KX {

class BoardStandardObject;

// The frame around a hovered or selected board object, with handles that resize or reshape it.
// It lives in the bounding layer at its target's position; box and target coordinates coincide.
class BoardBoundingBox : public BoardObject
{
    Q_OBJECT
public:
    BoardBoundingBox(int handleCount, BoardStandardObject *target);

    BoardStandardObject *target() const { return m_target; }
    bool isResizing() const { return m_activeHandle != -1; }
    // Index into handles() during a drag, otherwise -1.
    int activeHandle() const { return m_activeHandle; }
    bool isHovered() const { return m_hovered; }
    bool isTargetSelected() const { return m_selected; }
    const QVector<QRectF> &handles() const { return m_handles; }

    bool handlesShown() const;
    // Returns -1 when no handle is hit, or when onlyWhenShown is set and the handles are not
    // drawn.
    int handleAt(const QPointF &pos, bool onlyWhenShown) const;
    void setHovered(bool hovered);
    void setTargetSelected(bool selected);

    virtual void rebuild();
    // Takes over the target's position and lays the handles out again; rebuild() does only the
    // latter.
    virtual void followTarget();
    virtual QRectF frameRect() const = 0;
    // An empty path makes paint draw frameRect() instead.
    virtual QPainterPath framePath() const = 0;
    // Sets the rectangles in place; it runs again after each moveHandle.
    virtual void layoutHandles(QVector<QRectF> &handles) = 0;
    virtual void setHandleCursor(int handle) = 0;
    // The position is in the target's coordinates.
    virtual void moveHandle(int handle, const QPointF &pos) = 0;

    QRectF rect() const override { return frameRect(); }
    void paint(QPainter *painter) override;
    using BoardObject::paint;

    // The target hands its hover events on to its box.
    void handleHoverEnter(QGraphicsSceneHoverEvent *event) { hoverEnterEvent(event); }
    void handleHoverMove(QGraphicsSceneHoverEvent *event) { hoverMoveEvent(event); }
    void handleHoverLeave(QGraphicsSceneHoverEvent *event) { hoverLeaveEvent(event); }

signals:
    // Emitted on each move of a drag, after the handles are laid out; resized() follows once on
    // release, even without a move.
    void resizing();
    void resized();

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

    void showIfWanted(bool visible);

private:
    bool m_hovered = false;
    bool m_selected = false;
    // Not owned, and may be null: the base code checks before each use.
    BoardStandardObject *m_target;
    int m_activeHandle = -1;
    QVector<QRectF> m_handles;
};

} // namespace KX
