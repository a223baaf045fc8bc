/*
 * Drags the frame by the change in global mouse position and reports where it stands relative to
 * the boundary. Moves set m_dragged; a release or the pointer leaving then runs finishDrag(),
 * which calls the upper or lower hook and emits moved().
 */
#include "moveablewidget.h"

#include <QMouseEvent>

namespace KX {

MoveableWidget::MoveableWidget(QWidget *parent) : QFrame(parent) {}

// Without a boundary the answer is true; standing exactly on the line counts as above.
bool MoveableWidget::isAboveBoundary() const { return m_boundaryY < 0 || m_boundaryY >= y(); }

void MoveableWidget::mousePressEvent(QMouseEvent *event)
{
    if (!m_movable || !(event->buttons() & Qt::LeftButton))
        return;
    m_lastPoint = event->globalPos();
    QFrame::mousePressEvent(event);
}

void MoveableWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_movable || !(event->buttons() & Qt::LeftButton) || !canMoveAt(event->pos()))
        return;
    m_dragged = true;
    const QPoint delta = event->globalPos() - m_lastPoint;
    m_lastPoint = event->globalPos();
    QPoint step = delta;
    if (m_boundingRect.width() > 0 && m_boundingRect.height() > 0) {
        const int nx = x() + delta.x();
        const int ny = y() + delta.y();
        // A step that would reach a limit is dropped on that axis, not shortened: in a 500-pixel
        // width, a 100-pixel frame at x 395 stays there on a step of 10, since 405 is past 400.
        if (nx < 0)
            step.setX(0);
        if (ny < 0 && m_clampTop)
            step.setY(0);
        if (nx >= m_boundingRect.width() - width())
            step.setX(0);
        if (ny >= m_boundingRect.height() - height())
            step.setY(0);
    }
    move(pos() + step);
    // Sent on each qualifying move, not just at the crossing.
    if (m_boundaryY >= 0 && !m_boundarySignalsBlocked) {
        if (delta.y() <= 0 && y() <= m_boundaryY)
            emit moveToBoudingUpper();
        else if (delta.y() > 0 && y() > m_boundaryY)
            emit moveToBoudingLower();
    }
    QFrame::mouseMoveEvent(event);
}

void MoveableWidget::finishDrag()
{
    if (m_boundaryY >= 0 && !m_boundarySignalsBlocked && pos() != m_lastPoint) {
        if (y() > m_boundaryY)
            onMovedToLower();
        else
            onMovedToUpper();
    }
    emit moved(pos());
    m_dragged = false;
}

void MoveableWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_movable && m_dragged)
        finishDrag();
    m_dragged = false;
    QFrame::mouseReleaseEvent(event);
}

void MoveableWidget::leaveEvent(QEvent *event)
{
    if (m_dragged)
        finishDrag();
    QFrame::leaveEvent(event);
}

} // namespace KX
