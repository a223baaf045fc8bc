/*
 * Declares the shape hierarchy in layers: the base holds the pen, the type code and the tool
 * defaults, the box class adds drawing and resizing by rectangle, and the leaves supply the
 * outline. A leaf owns a Qt item as its child and registers it with setShapeItem, after which the
 * box class works through the abstract item pointer. Mouse handlers run in the order press, move,
 * release; without a press the other two do nothing.
 */
#pragma once

#include "boardstandardobject.h"
#include "iboardmouseeventhandler.h"

#include <QPen>
#include <QVector>

class QAbstractGraphicsShapeItem;
class QGraphicsEllipseItem;
class QGraphicsLineItem;
class QGraphicsPolygonItem;
class QGraphicsRectItem;

namespace KX {

class BoardObjectLayer;

// A geometric object drawn with the shape tool or received from the room.
class BoardShapeObject : public BoardStandardObject, public IBoardMouseEventHandler
{
    Q_OBJECT
public:
    explicit BoardShapeObject(BoardLayer *layer);

    // In layer coordinates; what the room and the undo stack keep of the geometry.
    virtual QVector<QPointF> points() const = 0;
    virtual void setPoints(const QVector<QPointF> &points) = 0;
    // Keeps the pen and passes it on through applyPen, so a subclass needs to override only the
    // latter to show a new style.
    virtual void setStyle(int width, int style, const QColor &color);
    virtual void applyPen(const QPen &pen) = 0;

    int shapeType() const { return m_shapeType; }
    // Only records the code; the outline is fixed by the class, so the two have to agree.
    void setShapeType(int type) { m_shapeType = type; }
    int penWidth() const { return m_pen.width(); }
    QColor penColor() const { return m_pen.color(); }
    // Folds every dashed pen into 2, which setStyle turns back into the dash pattern for the
    // width.
    int styleCode() const { return m_pen.style() == Qt::SolidLine ? 1 : 2; }
    const QPen &pen() const { return m_pen; }

    // Only the editor's own shapes are picked by the stroke selection.
    bool isSelectable() const override { return isEditable(); }

    // The caller gets a styled shape without geometry, or null for an unknown default type.
    static BoardShapeObject *createDefaultShape(BoardObjectLayer *layer);
    static void setDefaultShapeType(int type);
    static void setDefaultWidth(int width);
    static void setDefaultStyle(int style);
    static void setDefaultColor(const QColor &color);
    static void resetDefaults();
    static void applyRoleDefaults(bool privileged);
    static int defaultShapeType();
    static int defaultWidth();
    static int defaultStyle();
    static QColor defaultColor();

    // Nothing is painted by the shape itself unless a subclass says so.
    void paint(QPainter *) override {}
    using BoardStandardObject::paint;

protected:
    // Converts the event's scene position; box shapes still subtract pos() to reach their own
    // coordinates.
    QPointF layerPos(QGraphicsSceneMouseEvent *event) const;
    QPen m_pen;

private:
    int m_shapeType = 0;
};

// Shapes defined by a rectangle.
class BoardBoxShapeObject : public BoardShapeObject
{
    Q_OBJECT
public:
    explicit BoardBoxShapeObject(BoardLayer *layer);
    ~BoardBoxShapeObject() override;

    // Takes the pen's centre line in the shape's own coordinates. Callers announce the geometry
    // change beforehand, because rect() follows from it.
    virtual void setShapeRect(const QRectF &rect) = 0;

    QVector<QPointF> points() const override;
    void setPoints(const QVector<QPointF> &points) override;
    void applyPen(const QPen &pen) override;
    QRectF rect() const override;
    BoardBoundingBox *createBoundingBox() override;
    QPainterPath shape() const override;

    void onMousePress(QGraphicsSceneMouseEvent *event) override;
    void onMouseMove(QGraphicsSceneMouseEvent *event) override;
    void onMouseRelease(QGraphicsSceneMouseEvent *event) override;

    // While drawing only.
    QGraphicsLineItem *guideLine() const { return m_guide; }
    // Null outside a drag, and hidden during one unless the corner is close enough to snap.
    QGraphicsEllipseItem *snapMark() const { return m_snapMark; }

public slots:
    void onBoundingBoxResized() {}
    void onBoundingBoxResizing();

protected:
    // Called by each leaf's constructor. The item stays owned by Qt's parent relation, not by this
    // pointer.
    void setShapeItem(QAbstractGraphicsShapeItem *item) { m_shapeItem = item; }
    QAbstractGraphicsShapeItem *shapeItem() const { return m_shapeItem; }

private:
    void dropDrawingAids();

    // In the shape's own coordinates. Being non-null also marks a drag in progress, which move and
    // release check.
    QPointF *m_pressPoint = nullptr;
    QGraphicsLineItem *m_guide = nullptr;
    QGraphicsEllipseItem *m_snapMark = nullptr;
    QAbstractGraphicsShapeItem *m_shapeItem = nullptr;
};

class BoardCircleShapeObject : public BoardBoxShapeObject
{
    Q_OBJECT
public:
    explicit BoardCircleShapeObject(BoardLayer *layer);
    void setShapeRect(const QRectF &rect) override;
    QGraphicsEllipseItem *item() const { return m_item; }

private:
    // The same item the base class holds, kept with its concrete type because setRect is not part
    // of the abstract one.
    QGraphicsEllipseItem *m_item;
};

class BoardRectangleShapeObject : public BoardBoxShapeObject
{
    Q_OBJECT
public:
    explicit BoardRectangleShapeObject(BoardLayer *layer);
    void setShapeRect(const QRectF &rect) override;
    QGraphicsRectItem *item() const { return m_item; }

private:
    QGraphicsRectItem *m_item;
};

// Shapes whose outline is a list of corners; a subclass only has to compute them for a given
// rectangle.
class BoardPolygonShapeObject : public BoardBoxShapeObject
{
    Q_OBJECT
public:
    explicit BoardPolygonShapeObject(BoardLayer *layer);
    void setShapeRect(const QRectF &rect) override;
    // Needs a fully constructed object, so setShapeRect must not be called from this class's
    // constructor.
    virtual QVector<QPointF> polygonForRect(const QRectF &rect) const = 0;
    // The outline's extent with its round joins; the item's own rectangle also holds the joins'
    // curve control points, which would make the sent points drift.
    QRectF rect() const override;
    QGraphicsPolygonItem *item() const { return m_item; }

private:
    QGraphicsPolygonItem *m_item;
};

class BoardTriangleShapeObject : public BoardPolygonShapeObject
{
    Q_OBJECT
public:
    using BoardPolygonShapeObject::BoardPolygonShapeObject;
    QVector<QPointF> polygonForRect(const QRectF &rect) const override;
};

class BoardDiamondShapeObject : public BoardPolygonShapeObject
{
    Q_OBJECT
public:
    using BoardPolygonShapeObject::BoardPolygonShapeObject;
    QVector<QPointF> polygonForRect(const QRectF &rect) const override;
};

} // namespace KX
