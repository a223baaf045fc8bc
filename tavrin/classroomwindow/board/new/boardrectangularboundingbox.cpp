/*
 * Frames a target's rectangle with a fixed margin and turns handle drags into a new rectangle. The
 * outline is the only stored rectangle: the inner one, the clickable band and the handle places
 * are all derived from it. It is read from the target on construction and in followTarget, while a
 * drag rewrites it directly and moves the target. Handle numbers have one meaning across layout,
 * cursors and dragging, so a change to one needs the same change in the others.
 */
#include "boardrectangularboundingbox.h"

#include "boardstandardobject.h"

#include <QCursor>

namespace KX {

namespace {
constexpr qreal kMargin = 5;
}

BoardRectangularBoundingBox::BoardRectangularBoundingBox(int handleCount, BoardStandardObject *target)
    : BoardBoundingBox(handleCount, target)
{
    m_stroker.setWidth(10);
    m_stroker.setCapStyle(Qt::SquareCap);
    m_stroker.setJoinStyle(Qt::MiterJoin);
    if (target) {
        takeTargetRect();
        setFlag(ItemClipsToShape);
        setFlag(ItemClipsChildrenToShape);
    }
}

void BoardRectangularBoundingBox::takeTargetRect()
{
    const QRectF r = target()->rect();
    // A 100 by 50 rectangle at 0, 0 gives an outline of 110 by 60 at -5, -5 and a ratio of 2. With
    // a height of zero the previous ratio stays.
    m_outline = r.adjusted(-kMargin, -kMargin, kMargin, kMargin);
    // The object's own proportions, which corner drags keep.
    if (r.height() > 0)
        m_aspectRatio = r.width() / r.height();
}

QRectF BoardRectangularBoundingBox::innerRect() const
{
    return m_outline.adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

QPainterPath BoardRectangularBoundingBox::shape() const
{
    QPainterPath outline;
    outline.addRect(innerRect());
    // The 10 wide stroke is centred on the inner rectangle, so it reaches 5 outwards, just to the
    // outline, and 5 inwards. The middle is not part of the shape and does not count as a hit on
    // the box.
    return m_stroker.createStroke(outline);
}

QPainterPath BoardRectangularBoundingBox::framePath() const
{
    QPainterPath path;
    path.addRect(innerRect());
    return path;
}

void BoardRectangularBoundingBox::layoutHandles(QVector<QRectF> &handles)
{
    if (handles.size() < 4)
        return;
    // Corners lie flush inside the outline, while the side handles below are centred on the edges
    // of the inner rectangle.
    handles[0].moveTopLeft(m_outline.topLeft());
    handles[1].moveTopRight(m_outline.topRight());
    handles[2].moveBottomLeft(m_outline.bottomLeft());
    handles[3].moveBottomRight(m_outline.bottomRight());
    if (handles.size() < 8)
        return;
    const QRectF inner = innerRect();
    const QPointF c = inner.center();
    handles[4].moveCenter(QPointF(c.x(), inner.top()));
    handles[5].moveCenter(QPointF(inner.left(), c.y()));
    handles[6].moveCenter(QPointF(inner.right(), c.y()));
    handles[7].moveCenter(QPointF(c.x(), inner.bottom()));
}

void BoardRectangularBoundingBox::setHandleCursor(int handle)
{
    switch (handle) {
    case 0:
    case 3: setCursor(Qt::SizeFDiagCursor); break;
    case 1:
    case 2: setCursor(Qt::SizeBDiagCursor); break;
    case 5:
    case 6: setCursor(Qt::SizeHorCursor); break;
    case 4:
    case 7: setCursor(Qt::SizeVerCursor); break;
    default: break;
    }
}

// Works on the inner rectangle in the box's coordinates and holds the opposite corner or edge
// still. Only the target's position changes here, not its size; an unknown handle changes nothing.
void BoardRectangularBoundingBox::moveHandle(int handle, const QPointF &p)
{
    QRectF inner = innerRect();
    const double m = m_minimumSize;
    const double a = m_aspectRatio;
    if (handle >= 0 && handle <= 3) {
        QPointF anchor;
        switch (handle) {
        case 0: anchor = inner.bottomRight(); break;
        case 1: anchor = inner.bottomLeft(); break;
        case 2: anchor = inner.topRight(); break;
        default: anchor = inner.topLeft(); break;
        }
        double w = (handle == 0 || handle == 2) ? anchor.x() - p.x() : p.x() - anchor.x();
        double h = (handle == 0 || handle == 1) ? anchor.y() - p.y() : p.y() - anchor.y();
        // The minimum applies before the ratio, so the longer side ends above it: with ratio 2 and
        // minimum 50, the smallest result is 100 by 50. A request of 100 by 80 at ratio 2 becomes
        // 160 by 80.
        w = qMax(w, m);
        h = qMax(h, m);
        // The smallest size of ratio a that covers the request.
        if (w / h > a)
            h = w / a;
        else
            w = h * a;
        switch (handle) {
        case 0:
            inner.setTop(anchor.y() - h);
            inner.setLeft(anchor.x() - w);
            break;
        case 1:
            inner.setTop(anchor.y() - h);
            inner.setRight(anchor.x() + w);
            break;
        case 2:
            inner.setLeft(anchor.x() - w);
            inner.setBottom(anchor.y() + h);
            break;
        default:
            inner.setRight(anchor.x() + w);
            inner.setBottom(anchor.y() + h);
            break;
        }
    } else if (handle >= 4 && handle <= 7) {
        switch (handle) {
        // A side dragged past the opposite edge stops at the minimum distance from it.
        case 4: inner.setTop(qMin(p.y(), inner.bottom() - m)); break;
        case 5: inner.setLeft(qMin(p.x(), inner.right() - m)); break;
        case 6: inner.setRight(qMax(inner.left() + m, p.x())); break;
        default: inner.setBottom(qMax(inner.top() + m, p.y())); break;
        }
        // Later corner drags keep the proportions this side drag produced, until the target's
        // rectangle is read again.
        m_aspectRatio = inner.width() / inner.height();
    } else {
        return;
    }
    // The new left and top are how far the target moves, after which the outline starts from 0, 0
    // again. Dragging the left side of a 100 wide box at 0 to -20 moves the target by -20 and
    // leaves an inner width of 120.
    if (BoardStandardObject *t = target())
        t->moveBy(inner.left(), inner.top());
    m_outline = QRectF(0, 0, inner.width(), inner.height()).adjusted(-kMargin, -kMargin, kMargin, kMargin);
}

void BoardRectangularBoundingBox::followTarget()
{
    // Must come before the outline changes, as Qt needs notice while the item still reports its
    // old geometry.
    prepareGeometryChange();
    if (target())
        takeTargetRect();
    BoardBoundingBox::followTarget();
}

} // namespace KX
