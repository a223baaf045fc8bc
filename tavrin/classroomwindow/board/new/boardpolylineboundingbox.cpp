/*
 * Gives a polyline or polygon object a box with one handle on each vertex. Unlike the straight
 * line's box it keeps no copy of the points: a drag goes straight to the object through
 * moveVertex(), and rebuildPaths() reads the polygon back to renew the outline and the hit area.
 * If the target is not a polyline shape, the box has no handles and its paths stay empty.
 */
#include "boardpolylineboundingbox.h"

#include "boardstandardobject.h"

#include <QCursor>
#include "iboardpolylineshape.h"

namespace KX {

namespace {
IBoardPolylineShape *polylineOf(BoardStandardObject *target) { return dynamic_cast<IBoardPolylineShape *>(target); }
} // namespace

// The number of handles is fixed here. The cast is repeated for the base class because m_shape is
// not yet initialised when the base is constructed.
BoardPolylineBoundingBox::BoardPolylineBoundingBox(BoardStandardObject *target)
    : BoardBoundingBox(polylineOf(target) ? polylineOf(target)->pointCount() : 0, target), m_shape(polylineOf(target))
{
    setFlag(ItemClipsToShape);
    setFlag(ItemClipsChildrenToShape);
    const qreal width = m_shape ? m_shape->outlineWidth() : 20;
    for (QPainterPathStroker *stroker : {&m_outlineStroker, &m_hitStroker}) {
        stroker->setCapStyle(Qt::SquareCap);
        stroker->setJoinStyle(Qt::MiterJoin);
    }
    m_outlineStroker.setWidth(width);
    m_hitStroker.setWidth(width + 2);
    rebuildPaths();
}

void BoardPolylineBoundingBox::rebuildPaths()
{
    prepareGeometryChange();
    QPainterPath path;
    if (m_shape) {
        const QPolygonF points = m_shape->polygon();
        if (m_shape->isClosed()) {
            path.addPolygon(points);
            // Adds the edge from the last point back to the first: three points give three sides
            // when closed, but two segments when open.
            path.closeSubpath();
        } else if (!points.isEmpty()) {
            path.moveTo(points.first());
            for (int i = 1; i < points.size(); ++i)
                path.lineTo(points.at(i));
        }
    }
    // Merges overlapping parts of the stroke, such as those at the corners, into one plain
    // outline.
    m_outlinePath = m_outlineStroker.createStroke(path).simplified();
    m_hitPath = m_hitStroker.createStroke(path).simplified();
}

void BoardPolylineBoundingBox::layoutHandles(QVector<QRectF> &handles)
{
    if (!m_shape)
        return;
    const QPolygonF points = m_shape->polygon();
    // A polyline that changed its number of points no longer matches its handles.
    if (points.size() != m_shape->pointCount() || m_shape->pointCount() != handles.size() || handles.isEmpty())
        return;
    for (int i = 0; i < handles.size(); ++i)
        handles[i].moveCenter(points.at(i));
}

void BoardPolylineBoundingBox::setHandleCursor(int) { setCursor(Qt::SizeAllCursor); }

void BoardPolylineBoundingBox::moveHandle(int handle, const QPointF &pos)
{
    // The object changes its own points, so the paths must be rebuilt afterwards to match.
    if (m_shape)
        m_shape->moveVertex(handle, pos);
    rebuildPaths();
}

void BoardPolylineBoundingBox::rebuild()
{
    rebuildPaths();
    BoardBoundingBox::rebuild();
}

void BoardPolylineBoundingBox::followTarget()
{
    // Refreshed first, so the base class works with the object's current points.
    rebuildPaths();
    BoardBoundingBox::followTarget();
}

} // namespace KX
