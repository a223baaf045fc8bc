#pragma once

#include "pueventhandler.h"

#include <QPointer>
#include <QWidget>

class QEvent;
class QHoverEvent;
class QMouseEvent;
class QResizeEvent;

// Move and resize gestures of a child widget inside its parent. The owner forwards its own
// press, release, hover-move and resize events.
class PUHoverEventHandler
{
public:
    explicit PUHoverEventHandler(QWidget *widget);
    virtual ~PUHoverEventHandler();

    // In the parent's coordinates: the rectangle a resize may not leave, and the one bounding a move.
    virtual QRect resizeBounds() = 0;
    virtual QRect moveBounds() = 0;
    // The button was released after at least one move with the button held.
    virtual void dragFinished() = 0;
    // After each move step.
    virtual void moved() = 0;
    virtual bool isResizable() { return false; }
    virtual bool isMoveable() { return false; }

    void doMouseButtonPress(QMouseEvent *event);
    void doMouseButtonRelease(QEvent *event);
    void doHoverMove(QHoverEvent *event);
    void doResize(QResizeEvent *event);
    bool isPressed() const { return m_dragging; }

    void setHandCursor(bool on) { m_handCursor = on; }
    int pressRegion() const { return m_mousePosition; }

private:
    int hitTest(const QPoint &pos);
    void restoreCursor();

    bool m_handCursor = false;
    bool m_pressed = false;
    int m_edgeWidth = PUEventHandler::kEdgeWidth;
    bool m_dragging = false;
    QPointer<QWidget> m_widget;
    int m_mousePosition = 0;
    PUEventHandler::RegionList m_regions;
    QPoint m_mousePoint;
    QRect m_mouseRect;
};
