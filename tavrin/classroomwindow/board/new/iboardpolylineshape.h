#pragma once

#include <QPointF>
#include <QPolygonF>

namespace KX {

// What the polyline bounding box reads and changes of a polyline object.
class IBoardPolylineShape
{
public:
    virtual ~IBoardPolylineShape() = default;
    // In object coordinates.
    virtual QPolygonF polygon() const = 0;
    virtual int pointCount() const = 0;
    virtual bool isClosed() const = 0;
    virtual qreal outlineWidth() const = 0;
    // Keeps the points' bounding rectangle at the object's origin.
    virtual void moveVertex(int index, const QPointF &point) = 0;
};

} // namespace KX
