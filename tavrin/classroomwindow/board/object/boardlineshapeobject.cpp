/*
 * Implements the line, arrow and polyline shapes. The object's position is the top-left corner of
 * its points, and the geometry is stored relative to it, so points() adds the position back. Lines
 * can be drawn with the mouse or set from points; polylines take theirs from setPoints. Once the
 * points are final a bounding box is built, or an existing one is told to follow, and from then on
 * the box supplies shape(). The arrow reuses the line's code by overriding setLine and the end
 * point getters.
 */
#include "boardlineshapeobject.h"

#include "boardlinearboundingbox.h"
#include "boardpolylineboundingbox.h"

#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QtMath>

namespace KX {

namespace {

// Both coordinates must be -1 for a point to count as unset; (-1, 5) is a real point.
bool isUnset(const QPointF &p) { return qFuzzyCompare(p.x(), -1.0) && qFuzzyCompare(p.y(), -1.0); }

int headSizeFor(int width)
{
    switch (width) {
    case 2: return 10;
    case 4: return 20;
    case 8: return 28;
    case 14: return 42;
    default: return 10;
    }
}

} // namespace

BoardLineShapeObject::BoardLineShapeObject(BoardLayer *layer)
    : BoardShapeObject(layer), m_lineItem(new QGraphicsLineItem(this))
{
    // The child line item does the painting, so this object has nothing of its own to draw.
    setFlag(ItemHasNoContents);
}

QLineF BoardLineShapeObject::line() const { return m_lineItem->line(); }
QPointF BoardLineShapeObject::endPoint() const { return m_lineItem->line().p2(); }
QPointF BoardLineShapeObject::startPoint() const { return m_lineItem->line().p1(); }
int BoardLineShapeObject::hitWidth() const { return penWidth() + 20; }
void BoardLineShapeObject::setLine(const QLineF &line) { m_lineItem->setLine(line); }
void BoardLineShapeObject::applyPen(const QPen &pen) { m_lineItem->setPen(pen); }
QRectF BoardLineShapeObject::rect() const { return m_lineItem->boundingRect(); }

// Goes through the virtual getters, so an arrow reports its real tip and not the end of its
// shortened shaft.
QVector<QPointF> BoardLineShapeObject::points() const { return {pos() + startPoint(), pos() + endPoint()}; }

void BoardLineShapeObject::setPoints(const QVector<QPointF> &points)
{
    if (points.size() != 2)
        return;
    prepareGeometryChange();
    // Points (30,10) and (10,40) give the corner (10,10) and the local line (20,0)-(0,30). The
    // direction is kept, which matters for the arrow head.
    const QPointF topLeft(qMin(points[0].x(), points[1].x()), qMin(points[0].y(), points[1].y()));
    setPos(topLeft);
    setLine(QLineF(points[0] - topLeft, points[1] - topLeft));
    if (BoardBoundingBox *box = boundingBox())
        box->followTarget();
    else
        buildBoundingBox();
}

BoardBoundingBox *BoardLineShapeObject::createBoundingBox()
{
    // With these flags shape() limits what the object and its child items paint, and once the box
    // is in place shape() is the box's own.
    setFlag(ItemClipsToShape);
    setFlag(ItemClipsChildrenToShape);
    auto *box = new BoardLinearBoundingBox(this);
    connect(box, &BoardBoundingBox::resized, this, &BoardLineShapeObject::onBoundingBoxResized);
    connect(box, &BoardBoundingBox::resizing, this, &BoardLineShapeObject::onBoundingBoxResizing);
    return box;
}

void BoardLineShapeObject::onBoundingBoxResizing()
{
    auto *box = qobject_cast<BoardLinearBoundingBox *>(boundingBox());
    if (!box)
        return;
    prepareGeometryChange();
    setLine(box->line());
}

QPainterPath BoardLineShapeObject::shape() const
{
    if (BoardBoundingBox *box = boundingBox())
        return box->shape();
    return m_lineItem->shape();
}

void BoardLineShapeObject::onMousePress(QGraphicsSceneMouseEvent *event) { m_start = layerPos(event); }

void BoardLineShapeObject::onMouseMove(QGraphicsSceneMouseEvent *event)
{
    if (isUnset(m_start))
        return;
    m_end = layerPos(event);
    prepareGeometryChange();
    // The position stays put during the drag, so both ends are converted with the current pos().
    // The move to the top-left corner waits for the release.
    setLine(QLineF(m_start - pos(), m_end - pos()));
}

void BoardLineShapeObject::onMouseRelease(QGraphicsSceneMouseEvent *)
{
    // A press and release without a move leaves m_end unset: no box is built and created() is not
    // emitted.
    if (isUnset(m_start) || isUnset(m_end)) {
        m_start = m_end = QPointF(-1, -1);
        return;
    }
    prepareGeometryChange();
    const QPointF topLeft(qMin(m_start.x(), m_end.x()), qMin(m_start.y(), m_end.y()));
    setPos(topLeft);
    setLine(QLineF(m_start - topLeft, m_end - topLeft));
    buildBoundingBox();
    // Cleared before the signal, so a slot that runs at once already finds the object ready for
    // another press.
    m_start = m_end = QPointF(-1, -1);
    emit created();
}

// ---- arrow

BoardArrowShapeObject::BoardArrowShapeObject(BoardLayer *layer)
    : BoardLineShapeObject(layer), m_headItem(new QGraphicsPolygonItem(this))
{
}

void BoardArrowShapeObject::setStyle(int width, int style, const QColor &color)
{
    BoardLineShapeObject::setStyle(width, style, color);
    m_headSize = headSizeFor(width);
    m_headItem->setPen(QPen(color));
    m_headItem->setBrush(color);
}

void BoardArrowShapeObject::setLine(const QLineF &line)
{
    // The line item will hold a shortened shaft, so the requested line is kept here for line(),
    // startPoint() and endPoint().
    m_fullLine = line;
    const qreal length = line.length();
    // A line without length has no direction to point the head in.
    if (qFuzzyIsNull(length)) {
        m_headItem->setPolygon(QPolygonF());
        BoardLineShapeObject::setLine(line);
        return;
    }
    // acos covers only half a turn, so the sign of dy picks the other half. The angle runs
    // counter-clockwise on screen, where y grows downwards. The zero-length return above also
    // protects this division.
    qreal angle = std::acos(line.dx() / length);
    if (line.dy() >= 0)
        angle = 2 * M_PI - angle;
    const qreal h = m_headSize;
    const QPointF tip = line.p2();
    // The head is an equilateral triangle with sides of h. For (0,0)-(100,0) and h = 10 the angle
    // is a full turn, the back corners are about (91.3, 5) and (91.3, -5), and the shaft ends at
    // (91.3, 0).
    const QPointF back1 = tip + QPointF(h * std::sin(angle - M_PI / 3), h * std::cos(angle - M_PI / 3));
    const QPointF back2 =
        tip + QPointF(h * std::sin(angle - M_PI + M_PI / 3), h * std::cos(angle - M_PI + M_PI / 3));
    m_headItem->setPolygon(QPolygonF({tip, back1, back2}));
    // The shaft stops inside the head so its round cap does not blunt the tip.
    BoardLineShapeObject::setLine(QLineF(line.p1(), (back1 + back2) / 2));
}

QRectF BoardArrowShapeObject::rect() const
{
    // The head is wider than the shaft, so the line's rectangle alone would cut off its corners.
    return BoardLineShapeObject::rect().united(m_headItem->boundingRect());
}

// ---- polyline

BoardPolylineShapeObject::BoardPolylineShapeObject(bool closed, BoardLayer *layer)
    : BoardShapeObject(layer), m_closed(closed)
{
}

QVector<QPointF> BoardPolylineShapeObject::points() const { return m_polygon.translated(pos()); }

void BoardPolylineShapeObject::setPoints(const QVector<QPointF> &points)
{
    prepareGeometryChange();
    m_polygon = QPolygonF(points);
    // Points (20,30), (50,10), (60,40) put the object at (20,10) and store (0,20), (30,0),
    // (40,30).
    const QPointF topLeft = m_polygon.boundingRect().topLeft();
    setPos(topLeft);
    m_polygon.translate(-topLeft);
    if (BoardBoundingBox *box = boundingBox())
        box->followTarget();
    else
        buildBoundingBox();
}

void BoardPolylineShapeObject::setPointAt(int index, const QPointF &point)
{
    if (index < 0 || index >= m_polygon.size())
        return;
    prepareGeometryChange();
    m_polygon[index] = point;
    keepAtOrigin();
    update();
}

// Moves the object and shifts the polygon back by the same amount, so an unrotated, unscaled shape
// stays where it was. A vertex pulled to x = -5 moves the object 5 left and every vertex 5 right.
void BoardPolylineShapeObject::keepAtOrigin()
{
    const QPointF topLeft = m_polygon.boundingRect().topLeft();
    moveBy(topLeft.x(), topLeft.y());
    m_polygon.translate(-topLeft);
}

QRectF BoardPolylineShapeObject::rect() const
{
    // After the box exists its frame decides the bounds, not the bare polygon.
    if (BoardBoundingBox *box = boundingBox())
        return box->frameRect();
    return m_polygon.boundingRect();
}

void BoardPolylineShapeObject::paint(QPainter *painter)
{
    painter->setPen(m_paintPen);
    painter->setBrush(Qt::NoBrush);
    if (m_closed)
        painter->drawPolygon(m_polygon, Qt::OddEvenFill);
    else
        painter->drawPolyline(m_polygon);
}

BoardBoundingBox *BoardPolylineShapeObject::createBoundingBox()
{
    setFlag(ItemClipsToShape);
    setFlag(ItemClipsChildrenToShape);
    return new BoardPolylineBoundingBox(this);
}

QPainterPath BoardPolylineShapeObject::shape() const
{
    if (BoardBoundingBox *box = boundingBox())
        return box->shape();
    return BoardShapeObject::shape();
}

} // namespace KX
