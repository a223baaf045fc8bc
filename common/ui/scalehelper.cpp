/*
 * Computes the geometry of a widget scaled by mouse. start() stores the grabbed corner or edge,
 * anchor() gives the corner opposite to it, and geometryFor() derives a size from the distance
 * between mouse and anchor. placedAtAnchor() then puts that size back on the anchor. Nothing here
 * changes the widget; the caller applies the result.
 */
#include "scalehelper.h"

#include <QWidget>

namespace KX {

ScaleHelper::ScaleHelper(QWidget *widget) : QObject(widget), m_widget(widget) {}

bool ScaleHelper::start(const QPoint &pos)
{
    const int w = m_widget->width();
    const int h = m_widget->height();
    const bool left = pos.x() < 10;
    const bool right = pos.x() >= w - 10;
    const bool top = pos.y() < 10;
    const bool bottom = pos.y() >= h - 10;
    // Corners come before edges, since a corner also meets the edge tests. In a widget of 200 x
    // 100, (195, 95) is BottomRight and (100, 5) is TopOrRightEdge.
    if (bottom && right)
        m_corner = BottomRight;
    else if (bottom && left)
        m_corner = BottomLeft;
    else if (top && left)
        m_corner = TopLeft;
    else if (top && right)
        m_corner = TopRight;
    else if (pos.y() <= 9 || pos.x() > w - 10)
        m_corner = TopOrRightEdge;
    else if (pos.x() <= 9 || pos.y() > h - 10)
        m_corner = LeftOrBottomEdge;
    else
        m_corner = None;
    return m_corner != None;
}

// Read from the current geometry on each call. It holds still during a drag because each new
// rectangle keeps this corner.
QPoint ScaleHelper::anchor() const
{
    const QRect g = m_widget->geometry();
    switch (m_corner) {
    case TopLeft:
        return g.bottomRight();
    case TopRight:
    case TopOrRightEdge:
        return g.bottomLeft();
    case BottomRight:
        return g.topLeft();
    case BottomLeft:
    case LeftOrBottomEdge:
        return g.topRight();
    default:
        return g.topLeft();
    }
}

// For TopLeft with the anchor at (299, 199), a size of 100 x 50 lands at (200, 150).
QRect ScaleHelper::placedAtAnchor(const QSize &size) const
{
    const QPoint a = anchor();
    QRect r(QPoint(0, 0), size);
    switch (m_corner) {
    case TopLeft:
        r.moveBottomRight(a);
        break;
    case TopRight:
    case TopOrRightEdge:
        r.moveBottomLeft(a);
        break;
    case BottomLeft:
    case LeftOrBottomEdge:
        r.moveTopRight(a);
        break;
    default:
        r.moveTopLeft(a);
        break;
    }
    return r;
}

QRect ScaleHelper::minimumGeometry() const { return placedAtAnchor(m_minimumSize); }

QRect ScaleHelper::fitInto(const QRect &parentRect) const
{
    const QPoint a = anchor();
    QSize room;
    switch (m_corner) {
    case TopLeft:
        // Both end pixels count, hence the + 1: an anchor at x 299 in a parent starting at 0
        // leaves 300 pixels.
        room = QSize(a.x() - parentRect.left() + 1, a.y() - parentRect.top() + 1);
        break;
    case TopRight:
    case TopOrRightEdge:
        room = QSize(parentRect.right() - a.x() + 1, a.y() - parentRect.top() + 1);
        break;
    case BottomLeft:
    case LeftOrBottomEdge:
        room = QSize(a.x() - parentRect.left() + 1, parentRect.bottom() - a.y() + 1);
        break;
    default:
        room = QSize(parentRect.right() - a.x() + 1, parentRect.bottom() - a.y() + 1);
        break;
    }
    return placedAtAnchor(m_minimumSize.scaled(room, Qt::KeepAspectRatio));
}

QRect ScaleHelper::geometryFor(const QPoint &p) const
{
    const QPoint a = anchor();
    QSize raw;
    switch (m_corner) {
    case TopLeft:
        raw = QSize(a.x() - p.x(), a.y() - p.y());
        break;
    case TopRight:
    case TopOrRightEdge:
        raw = QSize(p.x() - a.x(), a.y() - p.y());
        break;
    case BottomRight:
        raw = QRect(a, p).size();
        break;
    case BottomLeft:
    case LeftOrBottomEdge:
        raw = QSize(a.x() - p.x(), p.y() - a.y());
        break;
    default:
        return m_widget->geometry();
    }
    // Past the anchor a side turns negative and the widget keeps its geometry; BottomRight goes on
    // to the minimum check instead.
    if (m_corner != BottomRight && !raw.isValid())
        return m_widget->geometry();
    // Expanding makes the result cover the mouse distance on both axes: a minimum of 100 x 50 and
    // a raw size of 200 x 150 give 300 x 150.
    QRect r = placedAtAnchor(m_minimumSize.scaled(raw, Qt::KeepAspectRatioByExpanding));
    if (r.width() < m_minimumSize.width() || r.height() < m_minimumSize.height()) {
        r = minimumGeometry();
    } else if (QWidget *parent = m_widget->parentWidget()) {
        // Without a parent there is no outer limit.
        if (!parent->rect().contains(r))
            r = fitInto(parent->rect());
    }
    return r;
}

} // namespace KX
