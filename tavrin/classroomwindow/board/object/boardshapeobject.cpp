/*
 * Implements the drawn shapes: their shared pen and tool defaults, and the rectangle-based ones
 * with mouse drawing, resizing and hit testing. During a drag the shape keeps its position and
 * only its rectangle changes, in the shape's own coordinates; release moves the origin to the top
 * left corner, builds the bounding box and emits created(). Subclasses turn a rectangle into their
 * outline through setShapeRect, so the drawing code does not depend on the kind of shape. points()
 * and setPoints() carry the same geometry out and in as two corners.
 */
#include "boardshapeobject.h"

#include "boardcolor.h"
#include "boardlineshapeobject.h"
#include "boardobjectlayer.h"
#include "boardrectangularboundingbox.h"
#include "boardview.h"
#include "puengine.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QMap>
#include <QPainterPathStroker>

namespace KX {

namespace {

// What the next shape from createDefaultShape will use. Style 1 is solid, other values are dashed;
// types 1 to 6 are the cases handled there.
struct ShapeDefaults
{
    int type = 1;
    int width = 2;
    int style = 1;
    QColor color = QColor(QStringLiteral("#FF1919"));
};

// One instance for the whole process, built on first use, so changing a default affects later
// shapes on every layer.
ShapeDefaults &defaults()
{
    static ShapeDefaults d;
    return d;
}

// Keyed by pen width. Qt measures dashes in pen widths, so a width of 2 with {5, 5} gives dashes
// and gaps of 10, and a width of 8 with {2, 2} gives 16.
const QMap<int, QVector<qreal>> &dashPatterns()
{
    static const QMap<int, QVector<qreal>> patterns {
        {2, {5, 5}}, {4, {3, 3}}, {8, {2, 2}}, {14, {2, 2}}};
    return patterns;
}

// Both limits are compared with a Manhattan length, the sum of the x and y offsets, not with the
// straight distance.
constexpr qreal kGuideShowDistance = 50;
constexpr qreal kSnapDistance = 15;
constexpr qreal kSnapMarkSize = 16;

// Foot of the perpendicular from p onto the line through a and b.
QPointF projectOnto(const QPointF &p, const QPointF &a, const QPointF &b)
{
    const QPointF d = b - a;
    const qreal len2 = QPointF::dotProduct(d, d);
    // Coinciding points define no line; returning a avoids a division by zero. Otherwise, for the
    // line (0, 0) to (10, 10) and p = (8, 4), the factor is 120 / 200 = 0.6 and the foot is (6,
    // 6).
    if (len2 <= 0)
        return a;
    return a + d * (QPointF::dotProduct(p - a, d) / len2);
}

} // namespace

// The pen has no brush until setStyle gives it a colour. It cannot be applied here, because the
// subclass part that implements applyPen does not exist yet.
BoardShapeObject::BoardShapeObject(BoardLayer *layer)
    : BoardStandardObject(false, layer), m_pen(Qt::NoBrush, 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
{
}

void BoardShapeObject::setStyle(int width, int style, const QColor &color)
{
    m_pen.setWidth(width);
    m_pen.setColor(color);
    if (style == 1) {
        m_pen.setStyle(Qt::SolidLine);
    } else {
        const auto it = dashPatterns().constFind(width);
        // Setting a pattern switches the pen to Qt's custom dash style, while other widths get the
        // stock dash line; styleCode() therefore tests only for solid.
        if (it != dashPatterns().constEnd())
            m_pen.setDashPattern(*it);
        else
            m_pen.setStyle(Qt::DashLine);
    }
    applyPen(m_pen);
}

QPointF BoardShapeObject::layerPos(QGraphicsSceneMouseEvent *event) const
{
    return fromScene(event->scenePos());
}

BoardShapeObject *BoardShapeObject::createDefaultShape(BoardObjectLayer *layer)
{
    BoardShapeObject *shape = nullptr;
    switch (defaults().type) {
    case 1: shape = new BoardLineShapeObject(layer); break;
    case 2: shape = new BoardArrowShapeObject(layer); break;
    case 3: shape = new BoardCircleShapeObject(layer); break;
    case 4: shape = new BoardRectangleShapeObject(layer); break;
    case 5: shape = new BoardTriangleShapeObject(layer); break;
    case 6: shape = new BoardDiamondShapeObject(layer); break;
    // An unknown type code yields null, so callers have to check the result.
    default: return nullptr;
    }
    shape->setShapeType(defaults().type);
    shape->setStyle(defaults().width, defaults().style, defaults().color);
    return shape;
}

void BoardShapeObject::setDefaultShapeType(int type) { defaults().type = type; }
void BoardShapeObject::setDefaultWidth(int width) { defaults().width = width; }
void BoardShapeObject::setDefaultStyle(int style) { defaults().style = style; }
void BoardShapeObject::setDefaultColor(const QColor &color) { defaults().color = color; }
int BoardShapeObject::defaultShapeType() { return defaults().type; }
int BoardShapeObject::defaultWidth() { return defaults().width; }
int BoardShapeObject::defaultStyle() { return defaults().style; }
QColor BoardShapeObject::defaultColor() { return defaults().color; }

void BoardShapeObject::resetDefaults() { defaults() = ShapeDefaults(); }

void BoardShapeObject::applyRoleDefaults(bool privileged)
{
    defaults().width = 2;
    defaults().type = 1;
    defaults().style = 1;
    defaults().color = castToColor(privileged ? 1 : 2);
}

// ---- box shapes

BoardBoxShapeObject::BoardBoxShapeObject(BoardLayer *layer) : BoardShapeObject(layer) {}

// The guide and the snap mark are child items, which Qt deletes with their parent; the press point
// is a plain allocation.
BoardBoxShapeObject::~BoardBoxShapeObject() { delete m_pressPoint; }

void BoardBoxShapeObject::applyPen(const QPen &pen)
{
    if (m_shapeItem)
        m_shapeItem->setPen(pen);
}

QRectF BoardBoxShapeObject::rect() const { return m_shapeItem ? m_shapeItem->boundingRect() : QRectF(); }

QVector<QPointF> BoardBoxShapeObject::points() const
{
    auto *box = qobject_cast<BoardRectangularBoundingBox *>(boundingBox());
    // The corners are read from the bounding box, so a shape without one, such as one still being
    // drawn, has no points.
    if (!box)
        return {};
    // With a pen of 2, a shape at (10, 10) and an inner rectangle from (-1, -1) to (101, 51) gives
    // the points (10, 10) and (110, 60).
    const int m = penWidth() / 2;
    const QRectF r = box->innerRect();
    return {pos() + r.topLeft() + QPointF(m, m), pos() + r.bottomRight() - QPointF(m, m)};
}

void BoardBoxShapeObject::setPoints(const QVector<QPointF> &points)
{
    // Anything but two corners is ignored and the shape stays as it is. Their order is free, since
    // the rectangle is normalized.
    if (points.size() != 2)
        return;
    // The points are the outline inset by half the pen; growing them back and taking the pen off
    // again, as a finished drawing does, leaves the outline between the two points.
    const QRectF r = QRectF(points[0], points[1]).normalized();
    prepareGeometryChange();
    setPos(r.topLeft());
    setShapeRect(QRectF(QPointF(0, 0), r.size()));
    if (BoardBoundingBox *box = boundingBox())
        box->followTarget();
    else
        buildBoundingBox();
}

BoardBoundingBox *BoardBoxShapeObject::createBoundingBox()
{
    auto *box = new BoardRectangularBoundingBox(8, this);
    connect(box, &BoardBoundingBox::resized, this, &BoardBoxShapeObject::onBoundingBoxResized);
    connect(box, &BoardBoundingBox::resizing, this, &BoardBoxShapeObject::onBoundingBoxResizing);
    return box;
}

void BoardBoxShapeObject::onBoundingBoxResizing()
{
    auto *box = qobject_cast<BoardRectangularBoundingBox *>(boundingBox());
    if (!box)
        return;
    prepareGeometryChange();
    // The box frames the outline with its pen; the shape's rectangle is the pen's centre line.
    const qreal m = m_pen.widthF() / 2;
    // The position stays put, so the rectangle may now start away from (0, 0); points() allows for
    // that by adding both offsets.
    setShapeRect(box->innerRect().adjusted(m, m, -m, -m));
}

QPainterPath BoardBoxShapeObject::shape() const
{
    if (!m_shapeItem)
        return {};
    QPainterPath outline = m_shapeItem->shape();
    outline.closeSubpath();
    QPainterPathStroker stroker;
    // Widens the outline into a band that is easier to hit, 52 wide for a pen of 2. A point deep
    // inside a large shape is not part of it.
    stroker.setWidth(penWidth() + 50);
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::BevelJoin);
    return stroker.createStroke(outline);
}

void BoardBoxShapeObject::onMousePress(QGraphicsSceneMouseEvent *event)
{
    // Clears what an earlier press without a release may have left, as the pointers are
    // overwritten below.
    dropDrawingAids();
    const QPointF press = layerPos(event) - pos();
    m_pressPoint = new QPointF(press);

    qreal right = press.x();
    if (BoardView *view = boardView())
        right = fromScene(QRectF(view->visibleSceneRect())).right() - pos().x();
    else if (scene())
        right = fromScene(scene()->sceneRect()).right() - pos().x();
    // The guide runs at 45 degrees down to the right, where width equals height: a press at (100,
    // 40) with the edge at 500 ends at (500, 440).
    m_guide = new QGraphicsLineItem(QLineF(press, QPointF(right, press.y() + right - press.x())), this);
    m_guide->setPen(QPen(QBrush(QColor(PUEngine::getThemeColor(QStringLiteral("#F3A7A7")))), 0, Qt::DotLine,
                         Qt::SquareCap, Qt::BevelJoin));
    m_guide->hide();
    const QColor mark(PUEngine::getThemeColor(QStringLiteral("#E84F4F")));
    m_snapMark = new QGraphicsEllipseItem(this);
    m_snapMark->setPen(QPen(mark));
    m_snapMark->setBrush(mark);
    m_snapMark->hide();
}

void BoardBoxShapeObject::onMouseMove(QGraphicsSceneMouseEvent *event)
{
    if (!m_pressPoint)
        return;
    prepareGeometryChange();
    const QPointF current = layerPos(event) - pos();
    const QPointF topLeft(qMin(m_pressPoint->x(), current.x()), qMin(m_pressPoint->y(), current.y()));
    QPointF bottomRight(qMax(m_pressPoint->x(), current.x()), qMax(m_pressPoint->y(), current.y()));
    const QLineF guide = m_guide->line();
    // Near the guide the corner snaps to an equal-sided rectangle. From a press at (0, 0), a
    // corner at (100, 90) has its foot at (95, 95), 10 away, and snaps; (100, 70) is 30 away and
    // only shows the guide.
    const QPointF foot = projectOnto(bottomRight, guide.p1(), guide.p2());
    const qreal distance = (bottomRight - foot).manhattanLength();
    m_guide->setVisible(distance < kGuideShowDistance);
    m_snapMark->setVisible(distance < kSnapDistance);
    if (m_snapMark->isVisible()) {
        QRectF mark(0, 0, kSnapMarkSize, kSnapMarkSize);
        mark.moveCenter(foot);
        m_snapMark->setRect(mark);
        bottomRight = foot;
    }
    setShapeRect(QRectF(topLeft, bottomRight));
}

void BoardBoxShapeObject::onMouseRelease(QGraphicsSceneMouseEvent *)
{
    if (!m_pressPoint)
        return;
    dropDrawingAids();
    prepareGeometryChange();
    const int m = penWidth() / 2;
    // Takes the pen off the item's bounds again. A rectangle drawn from (20, 30) to (120, 80) with
    // a pen of 2 has bounds from (19, 29) to (121, 81), and ends up at (20, 30) with a size of 100
    // x 50.
    const QRectF r = rect().adjusted(m, m, -m, -m);
    setPos(pos() + r.topLeft());
    setShapeRect(QRectF(QPointF(0, 0), r.size()));
    // Must come before created(), whose receivers would get no points from a shape without its
    // box.
    buildBoundingBox();
    emit created();
}

void BoardBoxShapeObject::dropDrawingAids()
{
    delete m_guide;
    m_guide = nullptr;
    delete m_snapMark;
    m_snapMark = nullptr;
    delete m_pressPoint;
    m_pressPoint = nullptr;
}

// The item is handed over in the body because the base class is constructed first; until then the
// base sees a null item.
BoardCircleShapeObject::BoardCircleShapeObject(BoardLayer *layer)
    : BoardBoxShapeObject(layer), m_item(new QGraphicsEllipseItem(this))
{
    setShapeItem(m_item);
}

void BoardCircleShapeObject::setShapeRect(const QRectF &rect) { m_item->setRect(rect); }

BoardRectangleShapeObject::BoardRectangleShapeObject(BoardLayer *layer)
    : BoardBoxShapeObject(layer), m_item(new QGraphicsRectItem(this))
{
    setShapeItem(m_item);
}

void BoardRectangleShapeObject::setShapeRect(const QRectF &rect) { m_item->setRect(rect); }

BoardPolygonShapeObject::BoardPolygonShapeObject(BoardLayer *layer)
    : BoardBoxShapeObject(layer), m_item(new QGraphicsPolygonItem(this))
{
    setShapeItem(m_item);
}

void BoardPolygonShapeObject::setShapeRect(const QRectF &rect) { m_item->setPolygon(QPolygonF(polygonForRect(rect))); }

QRectF BoardPolygonShapeObject::rect() const
{
    const qreal m = pen().widthF() / 2;
    return m_item->polygon().boundingRect().adjusted(-m, -m, m, m);
}

QVector<QPointF> BoardTriangleShapeObject::polygonForRect(const QRectF &r) const
{
    // Apex at the middle of the top edge: a 100 x 60 rectangle at the origin gives (50, 0), (0,
    // 60), (100, 60).
    return {QPointF(r.left() + r.width() / 2, r.top()), r.bottomLeft(), r.bottomRight()};
}

QVector<QPointF> BoardDiamondShapeObject::polygonForRect(const QRectF &r) const
{
    // The middles of the four sides, clockwise from the top: 100 x 60 at the origin gives (50, 0),
    // (100, 30), (50, 60), (0, 30).
    return {QPointF(r.left() + r.width() / 2, r.top()), QPointF(r.left() + r.width(), r.top() + r.height() / 2),
            QPointF(r.left() + r.width() / 2, r.top() + r.height()), QPointF(r.left(), r.top() + r.height() / 2)};
}

} // namespace KX
