#pragma once

#include <QFrame>
#include <QPoint>
#include <QRect>

namespace KX {

// A frame that follows the mouse while the left button is held, optionally kept inside a
// bounding rectangle, and that reports crossing a horizontal boundary line of its parent.
class MoveableWidget : public QFrame
{
    Q_OBJECT
public:
    explicit MoveableWidget(QWidget *parent = nullptr);

    virtual void onMovedToUpper() {}
    virtual void onMovedToLower() {}
    virtual void setClampTop(bool clamp) { m_clampTop = clamp; }
    virtual bool canMoveAt(const QPoint &pos)
    {
        Q_UNUSED(pos)
        return true;
    }

    void setMovable(bool movable) { m_movable = movable; }
    bool isMovable() const { return m_movable; }
    // Only the width and height are used; an empty rectangle means no bounds.
    void setBoundingRect(const QRect &rect) { m_boundingRect = rect; }
    // A negative y means no boundary.
    void setBoundaryY(int y) { m_boundaryY = y; }
    void setBoundarySignalsBlocked(bool blocked) { m_boundarySignalsBlocked = blocked; }
    bool isAboveBoundary() const;
    bool isDragged() const { return m_dragged; }

signals:
    void moved(QPoint pos);
    void moveToBoudingLower();
    void moveToBoudingUpper();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void finishDrag();

    bool m_dragged = false;
    bool m_movable = true;
    QPoint m_lastPoint;
    QRect m_boundingRect;
    int m_boundaryY = -1;
    bool m_boundarySignalsBlocked = false;
    bool m_clampTop = true;
};

} // namespace KX
