// Shapes, lines, arrows and polylines drawn through the mouse handler and set from points.
#include "boardboundingbox.h"
#include "boardcolor.h"
#include "boardlineshapeobject.h"
#include "boardobjectlayer.h"
#include "boardpolylineboundingbox.h"
#include "boardshapeobject.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>

using namespace KX;

namespace {

// Calls the handler directly with a left-button event, so no view or scene dispatch takes part. A
// type other than press or move ends in onMouseRelease.
void mouse(IBoardMouseEventHandler *handler, QEvent::Type type, const QPointF &at)
{
    QGraphicsSceneMouseEvent event(type);
    event.setButton(Qt::LeftButton);
    // buttons() holds what is still down after the event, so it is empty on release, while
    // button() still names the left button that caused it.
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    event.setScenePos(at);
    // The local position repeats the scene position and is not remapped, even when the shape has
    // already moved away from the origin.
    event.setPos(at);
    if (type == QEvent::GraphicsSceneMousePress)
        handler->onMousePress(&event);
    else if (type == QEvent::GraphicsSceneMouseMove)
        handler->onMouseMove(&event);
    else
        handler->onMouseRelease(&event);
}

void press(IBoardMouseEventHandler *h, const QPointF &p) { mouse(h, QEvent::GraphicsSceneMousePress, p); }
void move(IBoardMouseEventHandler *h, const QPointF &p) { mouse(h, QEvent::GraphicsSceneMouseMove, p); }
void release(IBoardMouseEventHandler *h, const QPointF &p) { mouse(h, QEvent::GraphicsSceneMouseRelease, p); }

// Catches the NaN or infinity that dividing by a zero length would leave in a coordinate.
bool finite(const QPointF &p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

} // namespace

// Each case builds its own layer and shapes. Mouse cases go through press, move and release in
// that order, while the others hand over points directly. Results are read back from the graphics
// items and from points(), which gives scene coordinates.
class TestBoardShapes : public QObject
{
    Q_OBJECT
private slots:
    // The default type, width, style and colour are static, so values set by one case would leak
    // into the next. Qt Test calls this before each data row too.
    void init() { BoardShapeObject::resetDefaults(); }

    void boxSnapAndGuide_data();
    void boxSnapAndGuide();
    void boxReleaseFinishes();
    void boxPointsRoundTrip();
    void boxSetPointsNeedsTwo();
    void dashStyles_data();
    void dashStyles();
    void boxHitBand();
    void defaultShapes_data();
    void defaultShapes();
    void roleDefaults();

    void lineClickWithoutMove();
    void lineDrawnAndSent();
    void arrowHead_data();
    void arrowHead();
    void arrowPointsUpAndKeepsTip();
    void zeroLengthArrow();
    void polylineAnyPoints();
    void polylineClosingSegment_data();
    void polylineClosingSegment();
    void polylineVertexDrag();

private:
    // Outlives the layers, which are locals of the test functions and hold its address.
    QGraphicsScene m_scene {0, 0, 800, 600};
};

// The guide and the snap depend on how far the two sides of the drag differ. Here 5 and 14 snap,
// 20 shows only the guide and 60 shows neither.
void TestBoardShapes::boxSnapAndGuide_data()
{
    QTest::addColumn<QPointF>("pressAt");
    QTest::addColumn<QPointF>("moveTo");
    QTest::addColumn<bool>("guide");
    QTest::addColumn<bool>("snap");
    QTest::addColumn<QRectF>("rect");
    // Manhattan distance of (200, 205) from the diagonal is 5.
    QTest::newRow("snap within 15") << QPointF(100, 100) << QPointF(200, 205) << true << true
                                    << QRectF(QPointF(100, 100), QPointF(202.5, 202.5));
    // The sides are 100 and 114, a difference of 14. Snapping gives both their mean, 107, so the
    // corner lands on (207, 207).
    QTest::newRow("just below 15") << QPointF(100, 100) << QPointF(200, 214) << true << true
                                   << QRectF(QPointF(100, 100), QPointF(207, 207));
    QTest::newRow("guide only at 20") << QPointF(100, 100) << QPointF(200, 220) << true << false
                                      << QRectF(QPointF(100, 100), QPointF(200, 220));
    QTest::newRow("neither at 60") << QPointF(100, 100) << QPointF(200, 260) << false << false
                                   << QRectF(QPointF(100, 100), QPointF(200, 260));
    // Dragged up and left, the box is expected to keep its sides of 100 and 150 although both aids
    // show. The mark then sits at the bottom right, which is the press point.
    QTest::newRow("up and left") << QPointF(300, 300) << QPointF(200, 150) << true << true
                                 << QRectF(QPointF(200, 150), QPointF(300, 300));
}

// Stops before the release, because the guide line and the snap mark exist only while the box is
// being drawn.
void TestBoardShapes::boxSnapAndGuide()
{
    QFETCH(QPointF, pressAt);
    QFETCH(QPointF, moveTo);
    QFETCH(bool, guide);
    QFETCH(bool, snap);
    QFETCH(QRectF, rect);
    BoardObjectLayer layer(&m_scene);
    auto *circle = new BoardCircleShapeObject(&layer);
    circle->setStyle(2, 1, Qt::red);
    press(circle, pressAt);
    // The press already creates both aids. The guide stays hidden until a move comes close enough
    // to the diagonal.
    QVERIFY(circle->guideLine() && circle->snapMark());
    QVERIFY(!circle->guideLine()->isVisible());
    move(circle, moveTo);
    QCOMPARE(circle->guideLine()->isVisible(), guide);
    QCOMPARE(circle->snapMark()->isVisible(), snap);
    // During the drag the rectangle still starts at the press point. Only after the release is it
    // based on (0, 0), as boxReleaseFinishes() checks.
    QCOMPARE(circle->item()->rect(), rect);
    if (snap) {
        QCOMPARE(circle->snapMark()->rect().size(), QSizeF(16, 16));
        // The mark is centred on the corner, so for (202.5, 202.5) it spans 194.5 to 210.5 on both
        // axes.
        QCOMPARE(circle->snapMark()->rect().center(), rect.bottomRight());
    }
}

// The release moves the origin out of the rectangle into pos(): a drag from (10, 20) to (110, 300)
// leaves a 100 x 280 rectangle at (0, 0). points() adds the position back.
void TestBoardShapes::boxReleaseFinishes()
{
    BoardObjectLayer layer(&m_scene);
    auto *rectangle = new BoardRectangleShapeObject(&layer);
    rectangle->setStyle(4, 1, Qt::blue);
    QSignalSpy created(rectangle, &BoardStandardObject::created);
    press(rectangle, QPointF(10, 20));
    // The sides of 100 and 280 differ by 180, far outside the snap range, so the corner stays
    // where the mouse is.
    move(rectangle, QPointF(110, 300));
    QCOMPARE(created.count(), 0);
    release(rectangle, QPointF(110, 300));
    QCOMPARE(created.count(), 1);
    // Both accessors must return null now, so code that uses them after the drawing has to check.
    QVERIFY(!rectangle->guideLine() && !rectangle->snapMark());
    QVERIFY(rectangle->boundingBox());
    QCOMPARE(rectangle->pos(), QPointF(10, 20));
    QCOMPARE(rectangle->item()->rect(), QRectF(0, 0, 100, 280));
    QCOMPARE(rectangle->points(), (QVector<QPointF> {{10, 20}, {110, 300}}));
    // A stray move or release after the drawing changes nothing.
    move(rectangle, QPointF(500, 500));
    release(rectangle, QPointF(500, 500));
    QCOMPARE(created.count(), 1);
    QCOMPARE(rectangle->item()->rect(), QRectF(0, 0, 100, 280));
}

// A shape built from sent points must match the one drawn with the mouse in position, outline and
// points.
void TestBoardShapes::boxPointsRoundTrip()
{
    BoardObjectLayer layer(&m_scene);
    auto *drawn = new BoardDiamondShapeObject(&layer);
    // With a wide pen, any allowance for the stroke that slipped into points() or setPoints()
    // would show as a shift of the corners.
    drawn->setStyle(8, 1, Qt::green);
    press(drawn, QPointF(50, 60));
    move(drawn, QPointF(250, 100));
    release(drawn, QPointF(250, 100));
    const QVector<QPointF> sent = drawn->points();
    QCOMPARE(sent, (QVector<QPointF> {{50, 60}, {250, 100}}));

    auto *copy = new BoardDiamondShapeObject(&layer);
    copy->setStyle(8, 1, Qt::green);
    copy->setPoints(sent);
    QVERIFY(copy->boundingBox());
    QCOMPARE(copy->pos(), drawn->pos());
    QCOMPARE(copy->item()->polygon(), drawn->item()->polygon());
    QCOMPARE(copy->points(), sent);
    // Sending the copy again does not make it grow.
    copy->setPoints(copy->points());
    QCOMPARE(copy->points(), sent);
}

// A box shape is given by two opposite corners. A list of another length is refused as a whole and
// leaves neither an outline nor a bounding box.
void TestBoardShapes::boxSetPointsNeedsTwo()
{
    BoardObjectLayer layer(&m_scene);
    auto *triangle = new BoardTriangleShapeObject(&layer);
    QVERIFY(triangle->points().isEmpty()); // no box yet
    triangle->setPoints({{0, 0}, {10, 10}, {20, 0}});
    QVERIFY(!triangle->boundingBox());
    QVERIFY(triangle->item()->polygon().isEmpty());
    triangle->setPoints({{10, 0}, {30, 40}});
    // The corners (10, 0) and (30, 40) give a 20 x 40 box. The apex is at half its width, followed
    // by the bottom left and bottom right; the comparison depends on that order.
    QCOMPARE(triangle->item()->polygon(), QPolygonF({{10, 0}, {0, 40}, {20, 40}}));
}

// QPen counts dash lengths in pen widths, so 5 at width 2 draws 10 units and 2 at width 14 draws
// 28. A width without a pattern of its own falls back to Qt::DashLine.
void TestBoardShapes::dashStyles_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("penStyle");
    QTest::addColumn<QVector<qreal>>("pattern");
    QTest::newRow("solid") << 8 << 1 << int(Qt::SolidLine) << QVector<qreal>();
    QTest::newRow("dashed 2") << 2 << 2 << int(Qt::CustomDashLine) << QVector<qreal> {5, 5};
    QTest::newRow("dashed 4") << 4 << 2 << int(Qt::CustomDashLine) << QVector<qreal> {3, 3};
    QTest::newRow("dashed 6 not in map") << 6 << 2 << int(Qt::DashLine) << QVector<qreal>();
    QTest::newRow("dashed 8") << 8 << 2 << int(Qt::CustomDashLine) << QVector<qreal> {2, 2};
    QTest::newRow("dashed 14") << 14 << 2 << int(Qt::CustomDashLine) << QVector<qreal> {2, 2};
}

void TestBoardShapes::dashStyles()
{
    QFETCH(int, width);
    QFETCH(int, style);
    QFETCH(int, penStyle);
    QFETCH(QVector<qreal>, pattern);
    BoardObjectLayer layer(&m_scene);
    auto *rectangle = new BoardRectangleShapeObject(&layer);
    rectangle->setStyle(width, style, QColor("#112233"));
    const QPen pen = rectangle->item()->pen();
    QCOMPARE(int(pen.style()), penStyle);
    // Qt::DashLine reports a built-in pattern, so comparing it with the empty list of the width 6
    // row would fail.
    if (!pattern.isEmpty())
        QCOMPARE(pen.dashPattern(), pattern);
    QCOMPARE(rectangle->styleCode(), style);
    QCOMPARE(rectangle->penWidth(), width);
    QCOMPARE(rectangle->penColor(), QColor("#112233"));
}

// The hit area follows the outline, and for width 2 it reaches 26 to each side. A point 20 from
// the left edge hits, one at 40 misses, and so does the centre.
void TestBoardShapes::boxHitBand()
{
    BoardObjectLayer layer(&m_scene);
    auto *rectangle = new BoardRectangleShapeObject(&layer);
    rectangle->setStyle(2, 1, Qt::red);
    // With its top left at the origin, the shape's own coordinates equal the scene's, so the
    // points below can be read either way.
    rectangle->setPoints({{0, 0}, {400, 400}});
    // The band reaches (2 + 50) / 2 from the outline, inside and out.
    QVERIFY(rectangle->contains(QPointF(20, 200)));
    QVERIFY(rectangle->contains(QPointF(-20, 200)));
    QVERIFY(!rectangle->contains(QPointF(40, 200)));
    QVERIFY(!rectangle->contains(QPointF(200, 200)));
}

// An empty class name marks the types for which no shape may be created. The others carry the
// namespace, because className() returns the qualified name.
void TestBoardShapes::defaultShapes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("className");
    QTest::newRow("line") << 1 << "KX::BoardLineShapeObject";
    QTest::newRow("arrow") << 2 << "KX::BoardArrowShapeObject";
    QTest::newRow("circle") << 3 << "KX::BoardCircleShapeObject";
    QTest::newRow("rectangle") << 4 << "KX::BoardRectangleShapeObject";
    QTest::newRow("triangle") << 5 << "KX::BoardTriangleShapeObject";
    QTest::newRow("diamond") << 6 << "KX::BoardDiamondShapeObject";
    QTest::newRow("none for 0") << 0 << "";
    QTest::newRow("none for 51") << 51 << "";
}

void TestBoardShapes::defaultShapes()
{
    QFETCH(int, type);
    QFETCH(QString, className);
    BoardObjectLayer layer(&m_scene);
    // The defaults must be set before the shape is created, since it takes its type, width, style
    // and colour from them.
    BoardShapeObject::setDefaultShapeType(type);
    BoardShapeObject::setDefaultWidth(14);
    BoardShapeObject::setDefaultStyle(2);
    BoardShapeObject::setDefaultColor(QColor("#00FF00"));
    BoardShapeObject *shape = BoardShapeObject::createDefaultShape(&layer);
    if (className.isEmpty()) {
        QVERIFY(!shape);
        // Leaves here because the checks below would dereference the null shape.
        return;
    }
    QVERIFY(shape);
    // The meta object belongs to the real class behind the base pointer. A subclass without
    // Q_OBJECT would report its base's name here.
    QCOMPARE(QString(shape->metaObject()->className()), className);
    QCOMPARE(shape->shapeType(), type);
    QCOMPARE(shape->penWidth(), 14);
    QCOMPARE(shape->styleCode(), 2);
    QCOMPARE(shape->penColor(), QColor("#00FF00"));
}

void TestBoardShapes::roleDefaults()
{
    // Starts from values other than 2 and 1, so the checks below prove that applying the role
    // replaces width and type as well as the colour.
    BoardShapeObject::setDefaultWidth(8);
    BoardShapeObject::setDefaultShapeType(4);
    BoardShapeObject::applyRoleDefaults(true);
    QCOMPARE(BoardShapeObject::defaultColor(), castToColor(1));
    QCOMPARE(BoardShapeObject::defaultWidth(), 2);
    QCOMPARE(BoardShapeObject::defaultShapeType(), 1);
    BoardShapeObject::applyRoleDefaults(false);
    QCOMPARE(BoardShapeObject::defaultColor(), castToColor(2));
    BoardShapeObject::resetDefaults();
    QCOMPARE(BoardShapeObject::defaultColor(), QColor("#FF1919"));
}

// A click without a move leaves a line of no length, so it is not announced as created and gets no
// bounding box.
void TestBoardShapes::lineClickWithoutMove()
{
    BoardObjectLayer layer(&m_scene);
    auto *line = new BoardLineShapeObject(&layer);
    QSignalSpy created(line, &BoardStandardObject::created);
    press(line, QPointF(40, 40));
    release(line, QPointF(40, 40));
    QCOMPARE(created.count(), 0);
    QVERIFY(!line->boundingBox());
    QVERIFY(line->line().isNull());
    // A release without any press does nothing either.
    release(line, QPointF(10, 10));
    QCOMPARE(created.count(), 0);
}

void TestBoardShapes::lineDrawnAndSent()
{
    BoardObjectLayer layer(&m_scene);
    auto *line = new BoardLineShapeObject(&layer);
    line->setStyle(4, 1, Qt::black);
    QSignalSpy created(line, &BoardStandardObject::created);
    press(line, QPointF(50, 50));
    move(line, QPointF(100, 40));
    move(line, QPointF(150, 20));
    release(line, QPointF(150, 20));
    QCOMPARE(created.count(), 1);
    QVERIFY(line->boundingBox());
    // The position is the top left of the line's bounds, not its start: x from (50, 50) and y from
    // (150, 20). The local line runs from (0, 30) to (100, 0) and so keeps its direction.
    QCOMPARE(line->pos(), QPointF(50, 20));
    QCOMPARE(line->line(), QLineF(0, 30, 100, 0));
    QCOMPARE(line->points(), (QVector<QPointF> {{50, 50}, {150, 20}}));
    QCOMPARE(line->hitWidth(), 24);

    auto *copy = new BoardLineShapeObject(&layer);
    // A line needs exactly two points. The refused list must not prevent the valid one that
    // follows from taking effect.
    copy->setPoints({{1, 2}, {3, 4}, {5, 6}});
    QVERIFY(!copy->boundingBox());
    copy->setPoints(line->points());
    QCOMPARE(copy->pos(), line->pos());
    QCOMPARE(copy->line(), line->line());
    QVERIFY(copy->boundingBox());
}

// Maps pen width to head size. A width without an entry gets 10, the same as width 2.
void TestBoardShapes::arrowHead_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("head");
    QTest::newRow("2") << 2 << 10;
    QTest::newRow("3 not in map") << 3 << 10;
    QTest::newRow("4") << 4 << 20;
    QTest::newRow("8") << 8 << 28;
    QTest::newRow("14") << 14 << 42;
}

void TestBoardShapes::arrowHead()
{
    QFETCH(int, width);
    QFETCH(int, head);
    BoardObjectLayer layer(&m_scene);
    auto *arrow = new BoardArrowShapeObject(&layer);
    arrow->setStyle(width, 1, Qt::red);
    QCOMPARE(arrow->headSize(), head);
    // The grab width follows the head rather than the pen: width 14 has a head of 42 and is hit
    // within a width of 52.
    QCOMPARE(arrow->hitWidth(), head + 10);
    arrow->setPoints({{0, 0}, {300, 0}});
    const QPolygonF triangle = arrow->headItem()->polygon();
    QCOMPARE(triangle.size(), 3);
    // Each side of the equilateral head is as long as the head size.
    QCOMPARE(qRound(QLineF(triangle[0], triangle[1]).length()), head);
    QCOMPARE(qRound(QLineF(triangle[1], triangle[2]).length()), head);
}

void TestBoardShapes::arrowPointsUpAndKeepsTip()
{
    BoardObjectLayer layer(&m_scene);
    auto *arrow = new BoardArrowShapeObject(&layer);
    arrow->setStyle(14, 1, Qt::red);
    press(arrow, QPointF(100, 300));
    move(arrow, QPointF(100, 100));
    release(arrow, QPointF(100, 100));
    // Width 14 gives a head with sides of 42, about 36.4 high. The arrow points up, so its tip is
    // the top of the bounds at (0, 0) and the base lies below.
    const QPolygonF head = arrow->headItem()->polygon();
    QCOMPARE(head[0], QPointF(0, 0));
    QVERIFY(head[1].y() > 0 && head[2].y() > 0);
    // The base corners lie about 21 to either side of the shaft, far enough from zero for a
    // relative comparison.
    QVERIFY(qFuzzyCompare(head[1].x(), -head[2].x()));
    // The shaft ends inside the head, the points keep the tip.
    QVERIFY(arrow->lineItem()->line().p2().y() > 30);
    QCOMPARE(arrow->points(), (QVector<QPointF> {{100, 300}, {100, 100}}));
    // line() still reaches the tip, unlike the shortened line of lineItem(), so points() does not
    // lose length.
    QCOMPARE(arrow->line(), QLineF(0, 200, 0, 0));
}

// Equal end points give no direction to turn a head towards. The head stays empty and every
// coordinate must remain finite.
void TestBoardShapes::zeroLengthArrow()
{
    BoardObjectLayer layer(&m_scene);
    auto *arrow = new BoardArrowShapeObject(&layer);
    arrow->setStyle(8, 1, Qt::red);
    arrow->setPoints({{70, 80}, {70, 80}});
    QVERIFY(arrow->headItem()->polygon().isEmpty());
    QVERIFY(finite(arrow->lineItem()->line().p1()) && finite(arrow->lineItem()->line().p2()));
    QCOMPARE(arrow->points(), (QVector<QPointF> {{70, 80}, {70, 80}}));
    QVERIFY(finite(arrow->rect().topLeft()) && finite(arrow->rect().bottomRight()));
}

void TestBoardShapes::polylineAnyPoints()
{
    BoardObjectLayer layer(&m_scene);
    const QVector<QPointF> many {{30, 40}, {130, 60}, {90, 140}, {20, 100}, {60, 45}};
    auto *polyline = new BoardPolylineShapeObject(false, &layer);
    polyline->setPoints(many);
    // The smallest x comes from (20, 100) and the smallest y from (30, 40), so the origin need not
    // be one of the vertices.
    QCOMPARE(polyline->pos(), QPointF(20, 40));
    QCOMPARE(polyline->points(), many);
    QCOMPARE(polyline->pointCount(), 5);
    QVERIFY(qobject_cast<BoardPolylineBoundingBox *>(polyline->boundingBox()));
    QCOMPARE(polyline->boundingBox()->handles().size(), 5);
    auto *single = new BoardPolylineShapeObject(true, &layer);
    // Unlike boxes and lines, a polyline accepts a single point, even when it is closed.
    single->setPoints({{5, 5}});
    QCOMPARE(single->points(), (QVector<QPointF> {{5, 5}}));
}

void TestBoardShapes::polylineClosingSegment_data()
{
    QTest::addColumn<bool>("closed");
    QTest::newRow("51 closed") << true;
    QTest::newRow("52 open") << false;
}

void TestBoardShapes::polylineClosingSegment()
{
    QFETCH(bool, closed);
    BoardObjectLayer layer(&m_scene);
    // Declared after the layer, so it is destroyed first, while the layer it was given still
    // exists.
    BoardPolylineShapeObject polyline(closed, &layer);
    polyline.setStyle(4, 1, Qt::black);
    polyline.setPoints({{10, 10}, {90, 10}, {90, 90}});
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // paint() draws in local coordinates. Shifted by (10, 10), image pixel (60, 60) is local (50,
    // 50), which lies on the closing segment.
    painter.translate(polyline.pos());
    polyline.paint(&painter);
    painter.end();
    // The closing segment runs from (80, 80) back to (0, 0) in the shape's coordinates.
    QCOMPARE(image.pixelColor(60, 60) == QColor(Qt::black), closed);
    // The first edge is there in both rows, which shows that the open polyline was painted at all.
    QCOMPARE(image.pixelColor(60, 10), QColor(Qt::black));
}

// setPointAt() takes local coordinates. With the shape at (100, 100), (120, 30) becomes scene
// point (220, 130).
void TestBoardShapes::polylineVertexDrag()
{
    BoardObjectLayer layer(&m_scene);
    auto *polyline = new BoardPolylineShapeObject(true, &layer);
    polyline->setPoints({{100, 100}, {200, 100}, {150, 200}});
    polyline->setPointAt(1, QPointF(120, 30)); // local: inside the rectangle
    QCOMPARE(polyline->pos(), QPointF(100, 100));
    QCOMPARE(polyline->points(), (QVector<QPointF> {{100, 100}, {220, 130}, {150, 200}}));
    // Leaving the rectangle up and left moves the shape, the other vertices stay.
    polyline->setPointAt(0, QPointF(-30, -20));
    // The new vertex (-30, -20) lies at scene (70, 80), which becomes the origin. The other local
    // points have to shift by (30, 20) to stay in place.
    QCOMPARE(polyline->pos(), QPointF(70, 80));
    QCOMPARE(polyline->points(), (QVector<QPointF> {{70, 80}, {220, 130}, {150, 200}}));
    // With three vertices, the indexes 3 and -1 are out of range and must be ignored.
    polyline->setPointAt(3, QPointF(0, 0));
    polyline->setPointAt(-1, QPointF(0, 0));
    QCOMPARE(polyline->points(), (QVector<QPointF> {{70, 80}, {220, 130}, {150, 200}}));
    // The box's vertex handle goes the same way.
    polyline->boundingBox()->moveHandle(2, QPointF(80, 150));
    // Local (80, 150) plus the position (70, 80) gives (150, 230).
    QCOMPARE(polyline->points().at(2), QPointF(150, 230));
}

// The test class is declared in a .cpp file, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TestBoardShapes)
#include "tst_boardshapes.moc"
