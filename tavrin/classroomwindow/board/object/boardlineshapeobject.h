/*
 * Declares the shapes made of straight pieces: a line, an arrow built on it, and a polyline. The
 * line delegates its drawing to child graphics items, while the polyline paints its polygon
 * itself. Virtual setters and getters let the arrow keep its full line apart from the shorter
 * shaft, so code shared with the plain line should go through them and not read the line item
 * directly.
 */
#pragma once

#include "boardshapeobject.h"
#include "iboardlineshape.h"
#include "iboardpolylineshape.h"

#include <QLineF>
#include <QPolygonF>

namespace KX {

// A straight line drawn from the press to the release point.
class BoardLineShapeObject : public BoardShapeObject, public IBoardLineShape
{
    Q_OBJECT
public:
    explicit BoardLineShapeObject(BoardLayer *layer);

    QLineF line() const override;
    virtual QPointF endPoint() const;
    virtual QPointF startPoint() const;
    virtual int hitWidth() const;
    // Takes coordinates relative to the object. Callers must announce the geometry change first,
    // since rect() follows from the result.
    virtual void setLine(const QLineF &line);
    // Follows the virtual hitWidth(), so an arrow's outline grows with its head.
    qreal outlineWidth() const override { return hitWidth(); }

    QVector<QPointF> points() const override;
    void setPoints(const QVector<QPointF> &points) override;
    void applyPen(const QPen &pen) override;
    QRectF rect() const override;
    BoardBoundingBox *createBoundingBox() override;
    QPainterPath shape() const override;

    void onMousePress(QGraphicsSceneMouseEvent *event) override;
    void onMouseMove(QGraphicsSceneMouseEvent *event) override;
    void onMouseRelease(QGraphicsSceneMouseEvent *event) override;

    QGraphicsLineItem *lineItem() const { return m_lineItem; }

public slots:
    // Nothing is copied here; onBoundingBoxResizing() takes over the box's line while the resize
    // is going on.
    void onBoundingBoxResized() {}
    void onBoundingBoxResizing();

private:
    // Press and latest drag point in layer coordinates; (-1, -1) means none. Both are reset on
    // release.
    QPointF m_start {-1, -1};
    QPointF m_end {-1, -1};
    // Child of this object, which therefore deletes it.
    QGraphicsLineItem *m_lineItem;
};

// A line with a filled triangular head at its end point.
class BoardArrowShapeObject : public BoardLineShapeObject
{
    Q_OBJECT
public:
    explicit BoardArrowShapeObject(BoardLayer *layer);

    void setStyle(int width, int style, const QColor &color) override;
    QLineF line() const override { return m_fullLine; }
    QPointF endPoint() const override { return m_fullLine.p2(); }
    QPointF startPoint() const override { return m_fullLine.p1(); }
    // A head of 28 gives 38. This replaces the pen-based width of the plain line.
    int hitWidth() const override { return m_headSize + 10; }
    void setLine(const QLineF &line) override;
    QRectF rect() const override;

    int headSize() const { return m_headSize; }
    QGraphicsPolygonItem *headItem() const { return m_headItem; }

private:
    // Zero until setStyle() runs; a line set before that gets a head collapsed onto its tip.
    int m_headSize = 0;
    QLineF m_fullLine;
    QGraphicsPolygonItem *m_headItem;
};

// A closed (type 51) or open (type 52) chain of points from the recogniser or the room.
class BoardPolylineShapeObject : public BoardShapeObject, public IBoardPolylineShape
{
    Q_OBJECT
public:
    BoardPolylineShapeObject(bool closed, BoardLayer *layer);

    QPolygonF polygon() const override { return m_polygon; }
    int pointCount() const override { return m_polygon.size(); }
    bool isClosed() const override { return m_closed; }
    // The point is relative to the object's current position. An index out of range is ignored,
    // and the object may move afterwards, so earlier local coordinates can become outdated.
    void setPointAt(int index, const QPointF &point);
    int boxHitWidth() const { return penWidth() + 20; }
    qreal outlineWidth() const override { return boxHitWidth(); }
    void moveVertex(int index, const QPointF &point) override { setPointAt(index, point); }

    QVector<QPointF> points() const override;
    void setPoints(const QVector<QPointF> &points) override;
    void applyPen(const QPen &pen) override { m_paintPen = pen; update(); }
    QRectF rect() const override;
    void paint(QPainter *painter) override;
    using BoardShapeObject::paint;
    BoardBoundingBox *createBoundingBox() override;
    QPainterPath shape() const override;

    // The mouse handlers are empty because the points arrive complete through setPoints() or one
    // at a time through setPointAt().
    void onMousePress(QGraphicsSceneMouseEvent *) override {}
    void onMouseMove(QGraphicsSceneMouseEvent *) override {}
    void onMouseRelease(QGraphicsSceneMouseEvent *) override {}

private:
    // Restores the rule that the polygon's bounding rectangle starts at (0, 0).
    void keepAtOrigin();

    bool m_closed;
    QPen m_paintPen;
    // Vertices relative to pos(); points() adds the position back.
    QPolygonF m_polygon;
};

} // namespace KX
