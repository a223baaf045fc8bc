/*
 * Moves and resizes a child widget from events its owner forwards. doResize fills the region list
 * that hit tests search, a left press records the starting point, geometry and region, and each
 * hover move with the button held applies the offset to the geometry. The subclass supplies the
 * limits and is told about every move step and about the end of a drag.
 */
#include "puhovereventhandler.h"

#include "wyxlog.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <QResizeEvent>

PUHoverEventHandler::PUHoverEventHandler(QWidget *widget) : m_widget(widget) {}

PUHoverEventHandler::~PUHoverEventHandler() = default;

int PUHoverEventHandler::hitTest(const QPoint &pos)
{
    // A widget that is moveable but not resizable is still tested, so its press region is recorded
    // too.
    if (!isResizable() && !isMoveable())
        return PUEventHandler::RegionNone;
    return PUEventHandler::regionAt(m_regions, pos);
}

void PUHoverEventHandler::restoreCursor()
{
    if (m_widget)
        m_widget->setCursor(m_handCursor ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PUHoverEventHandler::doMouseButtonPress(QMouseEvent *event)
{
    if (!m_widget || !event)
        return;
    LOG_INFO(QStringLiteral("mouseEvent->button()=%1").arg(WYX::debugString(event->button())));
    const bool left = event->button() == Qt::LeftButton;
    if (left) {
        m_mousePoint = event->pos();
        m_mouseRect = m_widget->geometry();
        m_mousePosition = hitTest(m_mousePoint);
        LOG_INFO(QStringLiteral("mouseEvent->button()=%1,m_mousePoint=%2,m_mouseRect=%3,"
                                "m_mousePosition=%4")
                     .arg(WYX::debugString(event->button()), WYX::debugString(m_mousePoint),
                          WYX::debugString(m_mouseRect))
                     .arg(m_mousePosition));
    } else {
        // A press of another button drops the recorded start, and the following hover moves change
        // nothing.
        m_mousePoint = QPoint();
        m_mouseRect = QRect();
        m_mousePosition = 0;
    }
    m_pressed = left;
}

void PUHoverEventHandler::doMouseButtonRelease(QEvent *event)
{
    Q_UNUSED(event)
    if (!m_widget)
        return;
    restoreCursor();
    m_pressed = false;
    m_mousePosition = 0;
    // The flags are cleared before the callback, so isPressed() is already false inside
    // dragFinished(). A press and release without a hover move between them reports no drag.
    if (m_dragging) {
        m_dragging = false;
        dragFinished();
    }
}

void PUHoverEventHandler::doHoverMove(QHoverEvent *event)
{
    if (!m_widget || !event)
        return;
    const QPoint p = event->pos();
    const bool resizable = isResizable();
    const bool moveable = isMoveable();
    if (resizable && !m_pressed)
        m_widget->setCursor(PUEventHandler::cursorForRegion(hitTest(p), m_handCursor));
    // One hover move with the button held is enough to count as a drag, even when the geometry
    // stays the same.
    m_dragging = m_pressed;
    if (!m_pressed)
        return;

    const int dx = p.x() - m_mousePoint.x();
    const int dy = p.y() - m_mousePoint.y();
    const QRect cur = m_widget->geometry();

    if (resizable) {
        const QRect bounds = resizeBounds();
        const int minW = m_widget->minimumWidth();
        const int minH = m_widget->minimumHeight();
        QRect next = cur;
        if (m_mousePosition & PUEventHandler::RegionLeft) {
            // The left edge follows the pointer, so the offset is the step since the last event
            // and is added to the current position.
            int x = cur.x() + dx;
            if (cur.right() < x + minW)
                x = cur.right() - minW;
            next.setLeft(qMax(x, bounds.left()));
        }
        if (m_mousePosition & PUEventHandler::RegionTop) {
            int y = cur.y() + dy;
            if (cur.bottom() < y + minH)
                y = cur.bottom() - minH;
            next.setTop(qMax(y, bounds.top()));
        }
        if (m_mousePosition & PUEventHandler::RegionRight) {
            int width = m_mouseRect.width() + dx;
            // With bounds ending at 799, a left edge at 500 and a wanted width of 330, the sum 830
            // is too far and the width becomes 299.
            if (width + m_mouseRect.left() >= bounds.right())
                width = bounds.right() - m_mouseRect.left();
            // The minimum is applied last and wins over the bounds; for the height below it is the
            // other way round.
            next.setWidth(qMax(minW, width));
        }
        if (m_mousePosition & PUEventHandler::RegionBottom) {
            int height = qMax(minH, m_mouseRect.height() + dy);
            if (bounds.bottom() < height + m_mouseRect.top())
                height = bounds.bottom() - m_mouseRect.top();
            next.setHeight(height);
        }
        m_widget->setGeometry(next);
    }

    // On a resizable widget a drag moves it when it began in the inner area, a code that shares no
    // bit with the edges, so the resize above left the geometry as it was.
    if (!moveable || (resizable && m_mousePosition != PUEventHandler::RegionInner))
        return;
    const QRect m = moveBounds();
    const int x = m_widget->x() + dx;
    // With a bottom of 599 the top edge stops at 591, so a strip remains to grab. The horizontal
    // position follows the pointer without a limit.
    int y = qMin(m_widget->y() + dy, m.bottom() - 8);
    y = qMax(y, m.top());
    m_widget->move(x, y);
    moved();
}

void PUHoverEventHandler::doResize(QResizeEvent *event)
{
    Q_UNUSED(event)
    if (m_widget)
        m_regions = PUEventHandler::buildRegions(m_widget->size(), m_edgeWidth);
}
