// Free-hand writing: the canvas, the writing units and the writing layer, driven through the
// class's board of the teacher's classroom window the way the view's input reaches them.
#include "boardcolor.h"
#include "boardglobaldata.h"
#include "boardinput.h"
#include "boardscene.h"
#include "classroomfixture.h"
#include "boardwritinglayer.h"
#include "pixelcheck.h"
#include "penevent.h"
#include "plainboardview.h"
#include "viewsize.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QPainterPath>
#include <QScreen>
#include <QtTest>

#include <memory>

using namespace KX;

namespace {
// Only a base: init() multiplies it by 100 and adds the case's running number, so the first case
// runs in room 731101 and the second in 731102.
constexpr quint32 kRoom = 7311;
constexpr quint32 kLocal = 1311;

// Packs the stroke's number into the high 32 bits and its writer into the low 32. Unit 7 of user
// 4242 gives 7 * 2^32 + 4242 = 30064775314. The cast must come before the shift, as shifting a
// 32-bit value by 32 bits is undefined. The result has to agree with BoardWritingData::uniqueId(),
// since strokes are looked up in the layer with it.
quint64 uniqueOf(quint32 unit, quint32 user) { return (quint64(unit) << 32) | user; }

// One straight piece of a stroke, as a writer sends it. Pieces with the same unit and user grow
// one stroke. The flags choose its class: 1 gives a plain unit, 4 a smooth one.
BoardWritingData segment(int flags, double width, quint32 unit, quint32 user, QPointF from, QPointF to)
{
    BoardWritingData d;
    d.flags = flags;
    d.width = width;
    // Fixed here because the pixel checks look for castToColor(2) as the ink. A case that needs
    // another colour overwrites the field afterwards.
    d.color = castToColor(2);
    d.unitId = unit;
    d.creatorId = user;
    d.from = from;
    d.to = to;
    return d;
}

// Any alpha above zero counts, faint antialiased edges included, so a result of 0 means the image
// is entirely transparent. The loop runs over the image's own pixels, which on a canvas with ratio
// 2 are four for each scene unit.
int paintedPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return n;
}
} // namespace

class TestBoardWriting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void smoothUnitCurvesThroughMidpoints();
    void plainUnitMargins();
    void pixelRatio_data();
    void pixelRatio();
    void pressAndReleaseWithoutMoves();

    void mouseDragWritesOneStroke();
    void penStroke_data();
    void penStroke();
    void penDownDuringStrokeAndMouseDuringPen();
    void remoteSegments();
    void erasedStrokeNeverDrawnAgain();
    void strokeGrowingFarIsRepaintedAndHit();
    void laterStrokesStayOnTop();
    void inkFollowsEveryChange_data();
    void inkFollowsEveryChange();
    void settledStrokesKeepTheirOrder();
    void strokeSettlesAfterItsLastChange();
    void grownStrokeShowsWhole_data();
    void grownStrokeShowsWhole();
    void erasingTheStrokeBeingWritten();
    void leavingThePenToolKeepsThePartialStroke();
    void movedStrokeIsRebuilt();
    void teacherHasNoBoardIcon();

private:
    // Goes through m_view on each call, so it may be used only between init() and cleanup(), while
    // a board is open.
    BoardWritingLayer *layer() const { return m_view->boardScene()->writingLayer(); }
    // Rounds to whole viewport pixels. A case that compares what was written with where the input
    // was therefore maps the pixel back with mapToScene instead of using the scene point it
    // started from.
    QPoint at(const QPointF &scenePoint) const { return m_view->mapFromScene(scenePoint); }
    // What the window shows, as painted for the screen (a grab of the widget paints it anew, past
    // the image the writing layer keeps for its view), and where a scene point lies on it.
    QImage onScreen() const { return m_view->screen()->grabWindow(m_view->window()->winId()).toImage(); }
    // Goes from scene to viewport to window, because onScreen() grabs the whole window and the
    // viewport does not start at its corner. Scrolling is included, so a scene point is still
    // found after the view has moved.
    QPoint onScreenAt(const QPointF &scenePoint) const
    {
        return m_view->viewport()->mapTo(m_view->window(), at(scenePoint));
    }

    // The tool of that id chosen on the window's tool bar.
    bool choose(int toolId, int action)
    {
        return classroomfixture::chooseTool(ClassroomWindow::currentWindow()->GetCanvasView(), m_view, toolId, action);
    }

    classroomfixture::Classroom m_room;
    PlainBoardView *m_view = nullptr; // the class's board of the open window
    // Counts up for each init(), which QtTest calls for every data row too, so two rows of one
    // case do not share a room either.
    quint32 m_case = 0;
};

void TestBoardWriting::initTestCase()
{
    // QSignalSpy can record the segments carried by writingWrited and writed only when their type
    // is known to the meta-type system.
    qRegisterMetaType<BoardWritingData>();
    // Set before the room starts, so that the board opens at this size. The canvas size of 1920 by
    // 1080 and the scale of 1.0 checked later depend on it.
    SetLocalViewSize(1920, 1080);
    QVERIFY(m_room.start());
}

void TestBoardWriting::init()
{
    // Each case in a room of its own: the strokes of the case before are not in its state.
    m_room.begin(kLocal);
    m_room.course.room = kRoom * 100 + ++m_case;
    // The local user is the host, which makes the window opened here the teacher's.
    m_room.course.hostUid = int(kLocal);
    m_view = qobject_cast<PlainBoardView *>(m_room.openBoard(9));
    QVERIFY(m_view);
    // The canvas need not be there as soon as the board opens, so this lets the event loop run
    // until it is.
    QTRY_VERIFY(layer()->canvas());
    // The cases compare scene coordinates, widths and viewport pixels one to one. At another scale
    // their numbers would not hold, so the case stops here.
    QCOMPARE(layer()->scaleX(), 1.0);
}

void TestBoardWriting::cleanup()
{
    // Cleared before the room ends, so that no pointer to the closed window's board is left for
    // the next init().
    m_view = nullptr;
    m_room.end();
}

void TestBoardWriting::smoothUnitCurvesThroughMidpoints()
{
    BoardSmoothWritingUnit unit(4, Qt::red, 1, kLocal, layer());
    // The points 0, 10 and 20 give a path from 0 to the midpoint 5 and on to the midpoint 15. The
    // rest, from 15 to the last point 20, is not in the path, as the next curve would have to
    // start from 15.
    unit.appendLine(QPointF(0, 0), QPointF(10, 0), true);
    unit.appendLine(QPointF(10, 0), QPointF(20, 0), true);
    const QPainterPath path = unit.path();
    // A move, then two curves (stored as cubic ones: three elements each, the end last).
    QCOMPARE(path.elementCount(), 7);
    QCOMPARE(QPointF(path.elementAt(0)), QPointF(0, 0));
    QCOMPARE(QPointF(path.elementAt(3)), QPointF(5, 0));
    QCOMPARE(QPointF(path.elementAt(6)), QPointF(15, 0));
    unit.appendLine(QPointF(20, 0), QPointF(20, 0), true); // zero length: dropped
    QCOMPARE(unit.path().elementCount(), 7);

    BoardSmoothWritingUnit single(4, Qt::red, 2, kLocal, layer());
    // A single point has no midpoint to curve to, so the path stays empty instead of holding a
    // lone move.
    single.setPoints({QPointF(3, 3)});
    QVERIFY(single.path().isEmpty());
    // Replaces the earlier point, and has to give the same path as appending the segments one by
    // one. Three points make two lines.
    single.setPoints({QPointF(0, 0), QPointF(10, 0), QPointF(20, 0)});
    QCOMPARE(single.path(), path);
    QCOMPARE(single.lines().size(), 2);
}

void TestBoardWriting::plainUnitMargins()
{
    BoardPlainWritingUnit unit(4, Qt::red, 1, kLocal, layer());
    unit.appendLine(QPointF(10, 10), QPointF(110, 60), true);
    // The margin is half the width, 4 / 2 = 2 on each side. The line spans 100 by 50 from (10,
    // 10), so the rectangle starts at (8, 8) and measures 104 by 54.
    QCOMPARE(unit.margins(), QMarginsF(2, 2, 2, 2));
    QCOMPARE(unit.rect(), QRectF(8, 8, 104, 54));
    unit.setWidth(10);
    // With width 10 the margin is 5: the corner moves to (5, 5) and the size grows to 110 by 60. A
    // new width must take effect on the bounds without another segment.
    QCOMPARE(unit.rect(), QRectF(5, 5, 110, 60));
    // A click on a straight stroke hits it, beside it does not.
    QVERIFY(unit.shape().contains(QPointF(60, 35)));
    // At x = 60 the line is at y = 35, so this point is 20 below it. It lies inside the bounding
    // rectangle, which shows that the shape follows the line and not the rectangle.
    QVERIFY(!unit.shape().contains(QPointF(60, 55)));
}

void TestBoardWriting::pixelRatio_data()
{
    // The device ratio is first cut to a whole number and then held between 1 and 2: 1.5 becomes
    // 1, 3 becomes 2, and 0.5 becomes 0 and then 1.
    QTest::addColumn<qreal>("device");
    QTest::addColumn<int>("ratio");
    QTest::newRow("1") << 1.0 << 1;
    QTest::newRow("1.5 truncated") << 1.5 << 1;
    QTest::newRow("2") << 2.0 << 2;
    QTest::newRow("3 capped") << 3.0 << 2;
    QTest::newRow("0.5 at least 1") << 0.5 << 1;
}

void TestBoardWriting::pixelRatio()
{
    QFETCH(qreal, device);
    QFETCH(int, ratio);
    QCOMPARE(BoardWritingCanvas::pixelRatioFor(device), ratio);
}

void TestBoardWriting::pressAndReleaseWithoutMoves()
{
    BoardWritingCanvas *canvas = layer()->canvas();
    QCOMPARE(canvas->canvasSize(), QSizeF(1920, 1080));
    // The image is counted in device pixels and the canvas in scene units. With a ratio of 2 the
    // image is 3840 by 2160.
    QCOMPARE(canvas->image()->size(), QSize(1920, 1080) * BoardWritingCanvas::pixelRatio());
    // A click draws no path, so pathReady stays silent, while sigPathReady still delivers the
    // points.
    QSignalSpy paths(canvas, &BoardWritingCanvas::pathReady);
    QSignalSpy points(canvas, &BoardWritingCanvas::sigPathReady);
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setScenePos(QPointF(50, 60));
    canvas->onMousePress(&press);
    // The press event serves as the release as well, since the handlers are called directly. Both
    // carry (50, 60), yet the point is listed once.
    canvas->onMouseRelease(&press);
    QCOMPARE(paths.count(), 0);
    QCOMPARE(points.count(), 1);
    QCOMPARE(points.first().first().value<QList<QPointF>>(), QList<QPointF>{QPointF(50, 60)});
}

void TestBoardWriting::mouseDragWritesOneStroke()
{
    QVERIFY(choose(2, BoardActionPen));
    QSignalSpy writed(m_view->boardScene(), &BoardScene::writingWrited);
    QSignalSpy finished(m_view->boardScene(), &BoardScene::sigWriteFinished);
    // Kept in viewport pixels, as the input needs them. The expected segment ends are mapped back
    // from these same pixels, so rounding cannot make them differ.
    const QList<QPoint> points{at({100, 100}), at({200, 150}), at({300, 300}), at({400, 320})};
    QWidget *port = m_view->viewport();
    // The fourth argument is the button that changed and the fifth the buttons held down. A move
    // therefore changes no button but has the left one held, and the release holds none.
    BoardInput::mouse(port, QEvent::MouseButtonPress, points[0], Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i < points.size(); ++i)
        BoardInput::mouse(port, QEvent::MouseMove, points[i], Qt::NoButton, Qt::LeftButton);
    // While the stroke is written it is only on the canvas.
    QVERIFY(paintedPixels(*layer()->canvas()->image()) > 100);
    // The unit already exists during the drag but stays hidden, so that the stroke is not drawn
    // twice. Its pointer is kept to show below that this same object is the finished stroke.
    BoardSmoothWritingUnit *unit = layer()->currentMouseUnit();
    QVERIFY(unit);
    QVERIFY(!unit->isVisible());
    BoardInput::mouse(port, QEvent::MouseButtonRelease, points.last(), Qt::LeftButton, Qt::NoButton);

    // Four points make three segments. The release comes at the last point and adds none.
    QCOMPARE(writed.count(), 3);
    for (int i = 0; i < writed.count(); ++i) {
        const auto d = writed.at(i).first().value<BoardWritingData>();
        QCOMPARE(d.flags, 4);
        QCOMPARE(d.width, 4.0);
        QCOMPARE(d.color, BoardGlobalData::getInstance()->writingColor());
        QCOMPARE(d.creatorId, kLocal);
        QCOMPARE(d.from, m_view->mapToScene(points[i]));
        QCOMPARE(d.to, m_view->mapToScene(points[i + 1]));
    }
    QCOMPARE(finished.count(), 1);
    const quint64 id = writed.first().first().value<BoardWritingData>().uniqueId();
    // The signal carries the id as a signed number, hence the cast. It must name the stroke the
    // segments were sent under.
    QCOMPARE(finished.first().at(0).toLongLong(), qint64(id));
    QCOMPARE(finished.first().at(1).toBool(), false);
    QCOMPARE(layer()->unit(id), unit);
    QVERIFY(unit->isVisible());
    QCOMPARE(unit->lines().size(), 3);
    // By the midpoint rule the curve runs from (100, 100) through (150, 125) and (250, 225) to
    // (350, 310), so its bounds take in x from 150 to 350 and y from 125 to 275.
    QVERIFY(unit->rect().contains(QRectF(150, 125, 200, 150)));
    // The canvas has to be emptied as the unit appears, or the stroke would show twice.
    QCOMPARE(paintedPixels(*layer()->canvas()->image()), 0);
    QVERIFY(!layer()->currentMouseUnit());
}

void TestBoardWriting::penStroke_data()
{
    QTest::addColumn<int>("writingWidth");
    QTest::addColumn<double>("pressure");
    QTest::addColumn<double>("width");
    // The stroke's width is the level times the pressure: level 1 at 0.5 gives 0.5, level 3 at 0.5
    // gives 1.5 and level 4 at 1.0 gives 4.0.
    QTest::newRow("width 2 is level 1") << 2 << 0.5 << 0.5;
    QTest::newRow("width 8 is level 3") << 8 << 0.5 << 1.5;
    QTest::newRow("width 14 is level 4") << 14 << 1.0 << 4.0;
    // A width without a level gives 0 whatever the pressure. The stroke is still written and
    // finished, with that width.
    QTest::newRow("width 6 is no level") << 6 << 0.8 << 0.0;
}

void TestBoardWriting::penStroke()
{
    QFETCH(int, writingWidth);
    QFETCH(double, pressure);
    QFETCH(double, width);
    BoardGlobalData::getInstance()->setWritingWidth(writingWidth);
    m_view->setScrollPosition(500); // pen positions are in the viewport
    QSignalSpy writed(m_view->boardScene(), &BoardScene::writingWrited);
    QSignalSpy finished(m_view->boardScene(), &BoardScene::sigWriteFinished);
    // Read back instead of assumed, so the expected positions follow the scroll the view really
    // took. At 500, the pen at (20, 20) writes at scene (20, 520).
    const int scroll = m_view->scrollPosition();
    m_view->dispatchPenEvent(PenEvent(PenEvent::HoverMove, {10, 10}, {12, 12}, 0, pressure));
    m_view->dispatchPenEvent(PenEvent(PenEvent::Down, {20, 20}, {20, 20}));
    m_view->dispatchPenEvent(PenEvent(PenEvent::WritingMove, {20, 20}, {20, 20}, 0, pressure)); // no effect
    m_view->dispatchPenEvent(PenEvent(PenEvent::WritingMove, {20, 20}, {60, 40}, 0, pressure));
    m_view->dispatchPenEvent(PenEvent(PenEvent::Up, {60, 40}, {60, 40}));

    // One for the hover and one for the real move. The pen-down, the move of zero length and the
    // pen-up send nothing.
    QCOMPARE(writed.count(), 2);
    const auto hover = writed.at(0).first().value<BoardWritingData>();
    // A hover is sent with flags 3 and unit 0, so it belongs to no stroke.
    QCOMPARE(hover.flags, 3);
    QCOMPARE(hover.unitId, 0u);
    QCOMPARE(hover.from, QPointF(10, 10 + scroll));
    const auto move = writed.at(1).first().value<BoardWritingData>();
    QCOMPARE(move.flags, 1);
    QCOMPARE(move.width, width);
    QCOMPARE(move.to, QPointF(60, 40 + scroll));
    QCOMPARE(finished.count(), 1);
    BoardAbstractWritingUnit *unit = layer()->unit(move.uniqueId());
    QVERIFY(qobject_cast<BoardPlainWritingUnit *>(unit));
    QVERIFY(unit->isVisible());
    QCOMPARE(unit->width(), width);
    QCOMPARE(unit->lines(), QList<QLineF>{QLineF(QPointF(20, 20 + scroll), QPointF(60, 40 + scroll))}); // nothing at the pen-down
    QVERIFY(!layer()->currentPenUnit());
}

void TestBoardWriting::penDownDuringStrokeAndMouseDuringPen()
{
    QVERIFY(choose(2, BoardActionPen));
    QSignalSpy writed(layer(), &BoardWritingLayer::writed);
    QWidget *port = m_view->viewport();
    BoardInput::mouse(port, QEvent::MouseButtonPress, at({100, 100}), Qt::LeftButton, Qt::LeftButton);
    // The pen comes down while the mouse button is still held, and from here until its Up the
    // mouse's moves write nothing.
    m_view->dispatchPenEvent(PenEvent(PenEvent::Down, {300, 300}, {300, 300}));
    // The pen-down draws nothing: the stroke begins with the pen's first move.
    QVERIFY(!layer()->currentPenUnit());
    BoardInput::mouse(port, QEvent::MouseMove, at({150, 150}), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(writed.count(), 0); // the mouse stroke waits while the pen writes
    m_view->dispatchPenEvent(PenEvent(PenEvent::WritingMove, {300, 300}, {320, 310}, 0, 1));
    BoardPlainWritingUnit *pen = layer()->currentPenUnit();
    QVERIFY(pen);
    // A second Down without an Up between is ignored: it neither starts a new unit nor adds a line
    // to the one being written.
    m_view->dispatchPenEvent(PenEvent(PenEvent::Down, {500, 500}, {500, 500}));
    QCOMPARE(layer()->currentPenUnit(), pen);
    QCOMPARE(writed.count(), 1);
    QCOMPARE(writed.first().first().value<BoardWritingData>().unitId, pen->unitId());
    QCOMPARE(pen->lines().size(), 1);
    m_view->dispatchPenEvent(PenEvent(PenEvent::Up, {320, 310}, {320, 310}));
    // The button was never released, so the mouse goes on writing once the pen is up, without a
    // new press. The flags of 4 tell its segment from the pen's.
    BoardInput::mouse(port, QEvent::MouseMove, at({200, 200}), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(writed.count(), 2);
    QCOMPARE(writed.last().first().value<BoardWritingData>().flags, 4);
}

void TestBoardWriting::remoteSegments()
{
    const quint32 other = 4242;
    // A width of 0 is replaced by 2, so that a segment without a width still shows.
    layer()->addRemoteSegment(segment(1, 0, 7, other, {10, 10}, {50, 50}));
    BoardAbstractWritingUnit *plain = layer()->unit(uniqueOf(7, other));
    QVERIFY(qobject_cast<BoardPlainWritingUnit *>(plain));
    QCOMPARE(plain->width(), 2.0);
    QVERIFY(plain->isVisible());
    QCOMPARE(plain->color(), castToColor(2));
    // The same unit and writer, so the existing object grows by a line. The width of the latest
    // segment becomes that of the whole stroke, the first line included.
    layer()->addRemoteSegment(segment(1, 3.28, 7, other, {50, 50}, {90, 60}));
    QCOMPARE(layer()->unit(uniqueOf(7, other)), plain);
    QCOMPARE(plain->width(), 3.28);
    QCOMPARE(plain->lines().size(), 2);

    layer()->addRemoteSegment(segment(4, 8, 8, other, {10, 10}, {50, 50}));
    QVERIFY(qobject_cast<BoardSmoothWritingUnit *>(layer()->unit(uniqueOf(8, other))));
    // Another writer's stroke: the teacher may move it.
    QVERIFY(plain->isSelectable());
}

void TestBoardWriting::erasedStrokeNeverDrawnAgain()
{
    QSignalSpy erased(m_view->boardScene(), &BoardScene::writingErased);
    const quint32 other = 4243;
    layer()->addRemoteSegment(segment(1, 2, 9, other, {10, 10}, {50, 50}));
    // The second argument makes the removal silent. With false, as in
    // erasingTheStrokeBeingWritten(), it is not asked to be.
    QVERIFY(layer()->removeWriting(qint64(uniqueOf(9, other)), true, false));
    QCOMPARE(erased.count(), 0); // silent
    // The stroke is already gone, so this returns false. It announces nothing either: the count
    // below is 1 from the next stroke alone.
    QVERIFY(!layer()->removeWriting(qint64(uniqueOf(9, other)), false, false));
    layer()->addRemoteSegment(segment(1, 2, 9, other, {50, 50}, {90, 90})); // arrives late
    // The layer remembers erased ids. Otherwise a segment still under way when the stroke was
    // erased would bring part of it back.
    QVERIFY(!layer()->unit(uniqueOf(9, other)));
    QVERIFY(layer()->isErased(uniqueOf(9, other)));

    // Only the erased id is barred: another stroke of the same writer is drawn as usual.
    layer()->addRemoteSegment(segment(1, 2, 10, other, {10, 10}, {50, 50}));
    // Removed through the unit itself, which does announce it, unlike the silent removal above.
    layer()->unit(uniqueOf(10, other))->remove();
    QCOMPARE(erased.count(), 1);
    QCOMPARE(erased.first().at(0).toLongLong(), qint64(uniqueOf(10, other)));
    QCOMPARE(erased.first().at(1).toBool(), false);
}

namespace {
// Collects the regions the viewport paints.
class PaintSpy : public QObject
{
public:
    // The spy lives on the test's stack. Qt drops an event filter when its object is destroyed, so
    // nothing needs to be removed by hand.
    explicit PaintSpy(QWidget *viewport) { viewport->installEventFilter(this); }
    // Returns false so that the viewport still gets the event and paints. Returning true would
    // swallow the very painting that is being observed.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
    // The union of all regions painted since the spy was made, in viewport coordinates.
    QRegion painted;
};
} // namespace

void TestBoardWriting::strokeGrowingFarIsRepaintedAndHit()
{
    const quint32 other = 4244;
    layer()->addRemoteSegment(segment(1, 4, 11, other, {10, 10}, {50, 50}));
    BoardAbstractWritingUnit *unit = layer()->unit(uniqueOf(11, other));
    QVERIFY(unit);
    // Lets the first paint pass before the spy is installed, so that what it collects comes from
    // the growth.
    QCoreApplication::processEvents();
    PaintSpy spy(m_view->viewport());
    // Far outside everything the stroke covered when it was shown first.
    layer()->addRemoteSegment(segment(1, 4, 11, other, {1500, 900}, {1600, 950}));
    QTRY_VERIFY(spy.painted.contains(at({1550, 925})));
    // The scene finds items by the bounds it knows. If the unit grew without telling it, the far
    // end would be missed here even when it was painted.
    const QList<QGraphicsItem *> under = m_view->boardScene()->items(QPointF(1550, 925));
    QVERIFY(under.contains(unit));
}

void TestBoardWriting::laterStrokesStayOnTop()
{
    // More strokes than one group holds, all across one spot: each one drawn above the one before.
    const quint32 other = 4245;
    // More than three full groups, so the order has to hold across the border between groups as
    // well as inside one.
    const int strokes = 3 * BoardWritingGroup::kCapacity + 5;
    for (int i = 0; i < strokes; ++i)
        layer()->addRemoteSegment(segment(1, 6, quint32(100 + i), other, {400.0 + i, 300}, {400.0 + i, 700}));
    QList<BoardAbstractWritingUnit *> order;
    // The lines stand one unit apart and are 6 wide, so a point in the middle of the row lies on
    // several of them. Descending order lists the topmost first, so the unit ids have to fall
    // along the list.
    for (QGraphicsItem *item : m_view->boardScene()->items(QPointF(400 + strokes / 2, 500), Qt::IntersectsItemShape,
                                                           Qt::DescendingOrder)) {
        // Other items can lie at the point too, and the cast leaves them out. It has to be
        // dynamic_cast, as QGraphicsItem is not a QObject.
        if (auto *unit = dynamic_cast<BoardAbstractWritingUnit *>(item))
            order << unit;
    }
    QVERIFY(order.size() > 2);
    for (int i = 1; i < order.size(); ++i)
        QVERIFY2(order.at(i - 1)->unitId() > order.at(i)->unitId(), qPrintable(QString::number(i)));
}

// What the viewport shows after each change of a stroke the board has already drawn, whether the
// stroke still draws itself or has settled into the layer's image: a change the image is not
// told of would stay on screen.
void TestBoardWriting::inkFollowsEveryChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("settled");
    // Whether the stroke's own colour must still show at (400, 300), the middle of the stroke as
    // first written.
    QTest::addColumn<bool>("inkAtFirst");
    QTest::addColumn<QPointF>("inkAt"); // where ink must show after the change, (0, 0) for nowhere
    // Every change is run twice, once on a stroke that draws itself and once on one already in the
    // image.
    for (const bool settled : {false, true}) {
        const QString in = settled ? QStringLiteral(", settled") : QStringLiteral(", drawing itself");
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QLatin1String(name) + in));
        };
        row("unchanged") << "none" << settled << true << QPointF();
        row("grown far away") << "grow" << settled << true << QPointF(1500, 800);
        row("erased") << "erase" << settled << false << QPointF();
        // The unit is moved by (0, 400), so the ink from (400, 300) must show at (400, 700) and
        // leave nothing behind.
        row("moved") << "move" << settled << false << QPointF(400, 700);
        row("hidden") << "hide" << settled << false << QPointF();
        // At width 20 the stroke reaches y = 310, at width 30 it reaches 315. Ink at 312 can only
        // come from the new width.
        row("wider") << "widen" << settled << true << QPointF(400, 312);
        row("narrower") << "narrow" << settled << true << QPointF();
        row("covered by a later stroke") << "cover" << settled << false << QPointF(400, 300);
        row("deleted") << "delete" << settled << false << QPointF();
        row("scrolled") << "scroll" << settled << true << QPointF();
    }
}

void TestBoardWriting::inkFollowsEveryChange()
{
    QFETCH(QString, change);
    QFETCH(bool, settled);
    QFETCH(bool, inkAtFirst);
    QFETCH(QPointF, inkAt);
    const quint32 other = 4246;
    const QColor ink = castToColor(2);
    const QColor cover = castToColor(3);
    QVERIFY(ink != cover);
    // Counts the pixels near the colour in a box 7 wide and 3 high around the point, taken from a
    // fresh grab each time, so that the QTRY checks see the screen change.
    const auto inkNear = [&](const QPointF &point, const QColor &colour) {
        return PixelCheck::countNear(onScreen(), QRect(onScreenAt(point) - QPoint(3, 1), QSize(7, 3)), colour, 30);
    };
    layer()->addRemoteSegment(segment(1, 20, 20, other, {300, 300}, {500, 300}));
    // A QPointer, since some of the changes destroy the unit and the pointer then turns null
    // instead of dangling.
    QPointer<BoardAbstractWritingUnit> unit = layer()->unit(uniqueOf(20, other));
    QVERIFY(unit);
    QTRY_VERIFY(inkNear({400, 300}, ink) > 0);
    if (settled) {
        // Moves the stroke into the layer's image now instead of waiting for it to settle by
        // itself.
        layer()->settleInk();
        QVERIFY(inkNear({400, 300}, ink) > 0);
    }

    if (change == "grow") {
        layer()->addRemoteSegment(segment(1, 20, 20, other, {500, 300}, {1500, 800}));
    } else if (change == "erase") {
        QVERIFY(layer()->removeWriting(qint64(unit->uniqueId()), true, false));
    } else if (change == "move") {
        unit->setPos(0, 400);
    } else if (change == "hide") {
        unit->hide();
    } else if (change == "widen") {
        unit->setWidth(30);
    } else if (change == "narrow") {
        unit->setWidth(2);
    } else if (change == "cover") {
        // Wider than the first stroke, 30 against 20, so it hides it completely and none of the
        // old colour may be left at the probe.
        BoardWritingData later = segment(1, 30, 21, other, {300, 300}, {500, 300});
        later.color = cover;
        layer()->addRemoteSegment(later);
    } else if (change == "delete") {
        // Deleted behind the layer's back, so the layer has to notice it by itself and take the
        // ink out of its image.
        delete unit.data();
    } else if (change == "scroll") {
        m_view->setScrollPosition(100);
        QCOMPARE(m_view->mapFromScene(QPointF(400, 300)).y(), 200);
    }
    // The same once the change has settled too, and painted whole from the image.
    for (const bool again : {false, true}) {
        // The first round sees what the change alone had repainted. The second settles the strokes
        // and paints the whole viewport, which would bring back anything stale in the image.
        if (again) {
            layer()->settleInk();
            m_view->viewport()->repaint();
        }
        QTRY_COMPARE(inkNear({400, 300}, ink) > 0, inkAtFirst);
        if (!inkAt.isNull())
            QTRY_VERIFY(inkNear(inkAt, change == "cover" ? cover : ink) > 0);
        // At width 20 the stroke reached from y = 290 to 310, at width 2 only from 299 to 301, so
        // the probe at 306 lies in the strip that has to be cleared.
        if (change == "narrow")
            QTRY_COMPARE(inkNear({400, 306}, ink), 0); // the old edge went with the old width
    }
}

// A stroke that settles after later ones have is drawn beneath them, as it was made before them.
void TestBoardWriting::settledStrokesKeepTheirOrder()
{
    const QColor ink = castToColor(2);
    const QColor cover = castToColor(3);
    BoardGlobalData::getInstance()->setWritingColor(ink);
    // Width 14 is level 4, so at the full pressure used below the pen stroke is 4 wide.
    BoardGlobalData::getInstance()->setWritingWidth(14);
    QVERIFY(choose(2, BoardActionPen));
    const auto colourAt = [&](const QPointF &point) { return QColor(onScreen().pixel(onScreenAt(point))); };
    // A vertical pen stroke still being written...
    m_view->dispatchPenEvent(PenEvent(PenEvent::Down, {400, 200}, {400, 200}));
    m_view->dispatchPenEvent(PenEvent(PenEvent::WritingMove, {400, 200}, {400, 400}, 0, 1.0));
    // ...under a later, wider stroke across it that settles first.
    BoardWritingData later = segment(1, 30, 31, 4247, {300, 300}, {500, 300});
    later.color = cover;
    layer()->addRemoteSegment(later);
    QCoreApplication::processEvents();
    layer()->settleInk();
    // Settling must not end a stroke still being written, or the later order would not be tested.
    QVERIFY(layer()->currentPenUnit());
    // Well below the crossing stroke, whose edge is at y = 315, so only the pen's colour can be
    // here.
    QTRY_VERIFY(PixelCheck::near(colourAt({400, 380}), ink, 30));
    m_view->dispatchPenEvent(PenEvent(PenEvent::Up, {400, 400}, {400, 400}));
    // Now the older stroke enters an image that already holds the newer one. Simply painting it on
    // top would show the pen's colour at the crossing.
    layer()->settleInk();
    m_view->viewport()->repaint(); // all of it from the image, now
    QVERIFY(PixelCheck::near(colourAt({400, 300}), cover, 30));
    QVERIFY(PixelCheck::near(colourAt({400, 380}), ink, 30));
    QVERIFY(PixelCheck::near(colourAt({330, 300}), cover, 30));
}

// A received stroke of straight segments goes into the layer's image as it grows; one that
// changes otherwise (another width), and a smoothed one, draws itself until it has stopped
// changing, and a segment more of a settled smoothed stroke brings it back at once.
void TestBoardWriting::strokeSettlesAfterItsLastChange()
{
    const quint32 other = 4248;
    // Qt does not call paint() for an item with this flag. It is set while the layer's image shows
    // the stroke, so that it is not drawn twice.
    const auto drawsItself = [](QGraphicsItem *item) { return !(item->flags() & QGraphicsItem::ItemHasNoContents); };
    QCoreApplication::processEvents(); // the view has painted: the layer keeps an image
    layer()->addRemoteSegment(segment(1, 6, 40, other, {100, 100}, {200, 100}));
    BoardAbstractWritingUnit *unit = layer()->unit(uniqueOf(40, other));
    QVERIFY(unit);
    QVERIFY(!drawsItself(unit));
    // Still hit where it lies, though the layer draws it.
    QVERIFY(m_view->boardScene()->items(QPointF(150, 100)).contains(unit));
    layer()->addRemoteSegment(segment(1, 6, 40, other, {200, 100}, {300, 120}));
    QVERIFY(!drawsItself(unit));
    QVERIFY(m_view->boardScene()->items(QPointF(250, 110)).contains(unit));
    // The width goes from 6 to 8, which changes the lines already in the image too, so the stroke
    // has to leave it. No settleInk() follows: the wait below shows that the stroke settles by
    // itself.
    layer()->addRemoteSegment(segment(1, 8, 40, other, {300, 120}, {350, 120}));
    QVERIFY(drawsItself(unit));
    QTRY_VERIFY(!drawsItself(unit));
    // The width stays at 8, so this segment can go straight into the image again.
    layer()->addRemoteSegment(segment(1, 8, 40, other, {350, 120}, {400, 120}));
    QVERIFY(!drawsItself(unit));

    layer()->addRemoteSegment(segment(4, 6, 41, other, {100, 300}, {200, 300}));
    BoardAbstractWritingUnit *smooth = layer()->unit(uniqueOf(41, other));
    QVERIFY(smooth);
    QVERIFY(drawsItself(smooth));
    QTRY_VERIFY(!drawsItself(smooth));
    layer()->addRemoteSegment(segment(4, 6, 41, other, {200, 300}, {300, 320}));
    QVERIFY(drawsItself(smooth));
    QTRY_VERIFY(!drawsItself(smooth));
    // By the midpoint rule the curve through (100, 300), (200, 300) and (300, 320) ends at (250,
    // 310), so this probes its newest end.
    QVERIFY(m_view->boardScene()->items(QPointF(250, 310)).contains(smooth));
}

// A received stroke drawn into the image segment by segment, between paints, shows as the whole
// stroke does when drawn at once: at its place and width. A picture of the board as the view
// shows it is the same.
void TestBoardWriting::grownStrokeShowsWhole_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("segmentsPerPaint");
    QTest::newRow("thin, a paint each") << 2.0 << 1;
    QTest::newRow("wide, a paint each") << 14.0 << 1;
    // With 7 segments a paint, the viewport is painted after 7, 14, 21 and 28 of the 30. The last
    // two wait for the repaint after the loop.
    QTest::newRow("wide, many a paint") << 14.0 << 7;
}

void TestBoardWriting::grownStrokeShowsWhole()
{
    QFETCH(double, width);
    QFETCH(int, segmentsPerPaint);
    const quint32 other = 4249;
    const QColor ink = castToColor(2);
    QCoreApplication::processEvents();
    // A wave, so that the pieces meet at changing angles. Each one starts where the one before
    // ended, and 30 segments run from x = 300 to 900.
    const auto pointOf = [](int j) { return QPointF(300 + 20 * j, 400 + 60 * std::sin(j / 3.0)); };
    constexpr int kSegments = 30;
    for (int j = 0; j < kSegments; ++j) {
        layer()->addRemoteSegment(segment(1, width, 50, other, pointOf(j), pointOf(j + 1)));
        // repaint() paints at once, where update() would gather several requests into one paint
        // and lose the difference between the rows.
        if ((j + 1) % segmentsPerPaint == 0)
            m_view->viewport()->repaint();
    }
    BoardAbstractWritingUnit *unit = layer()->unit(uniqueOf(50, other));
    QVERIFY(unit);
    QVERIFY(unit->flags() & QGraphicsItem::ItemHasNoContents); // drawn by the layer all along
    m_view->viewport()->repaint();
    // Four units wider than the stroke on each side, so that its soft edges and any stray ink next
    // to them are compared too.
    const QRectF reach = unit->mapRectToScene(unit->rect()).adjusted(-4, -4, 4, 4);
    const QRect stroke(onScreenAt(reach.topLeft()), onScreenAt(reach.bottomRight()));
    const QImage grown = onScreen().copy(stroke);
    // Along the stroke ink; beside it, past half the width and the antialiased edge, none.
    for (int j = 0; j < kSegments; ++j) {
        const QPointF mid = (pointOf(j) + pointOf(j + 1)) / 2;
        QVERIFY2(PixelCheck::countNear(onScreen(), QRect(onScreenAt(mid) - QPoint(1, 1), QSize(3, 3)), ink, 60) > 0,
                 qPrintable(QString::number(j)));
    }
    // Point 15 is near the top of a wave, where the line is almost flat, so going straight down
    // leaves the stroke. At width 14 the probe is 7 + 4 = 11 below the middle line, at width 2 it
    // is 5.
    QCOMPARE(PixelCheck::countNear(onScreen(), QRect(onScreenAt(pointOf(kSegments / 2) + QPointF(0, width / 2 + 4)), QSize(1, 1)), ink, 60), 0);
    // Scrolled away and back, the image draws the stroke whole, at once.
    m_view->setScrollPosition(1000);
    m_view->viewport()->repaint();
    // Back at the first position, so that the rectangle measured before still frames the stroke.
    m_view->setScrollPosition(0);
    m_view->viewport()->repaint();
    const QImage whole = onScreen().copy(stroke);
    // Must come before the loop, which uses one image's size to read pixels from both.
    QCOMPARE(grown.size(), whole.size());
    int off = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            off += PixelCheck::near(QColor(grown.pixel(x, y)), QColor(whole.pixel(x, y)), 48) ? 0 : 1;
    QVERIFY2(off == 0, qPrintable(QString("%1 pixels differ").arg(off)));
    // A picture of what the view shows.
    QWidget *port = m_view->viewport();
    QImage picture(port->size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be filled before anything is drawn over
    // it.
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        // Source and target have the same size, so the picture is one to one with the viewport and
        // at() gives its pixels directly, without the way through the window.
        m_view->boardScene()->render(&painter, QRectF(picture.rect()), m_view->mapToScene(port->rect()).boundingRect());
    }
    for (int j = 0; j < kSegments; ++j) {
        const QPointF mid = (pointOf(j) + pointOf(j + 1)) / 2;
        QVERIFY2(PixelCheck::countNear(picture, QRect(at(mid) - QPoint(1, 1), QSize(3, 3)), ink, 60) > 0,
                 qPrintable(QString::number(j)));
    }
}

void TestBoardWriting::erasingTheStrokeBeingWritten()
{
    QVERIFY(choose(2, BoardActionPen));
    QSignalSpy writed(layer(), &BoardWritingLayer::writed);
    QSignalSpy finished(layer(), &BoardWritingLayer::sigWriteFinished);
    QWidget *port = m_view->viewport();
    BoardInput::mouse(port, QEvent::MouseButtonPress, at({100, 100}), Qt::LeftButton, Qt::LeftButton);
    BoardInput::mouse(port, QEvent::MouseMove, at({150, 150}), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(writed.count(), 1);
    // Taken while the stroke is under way, as there is no current unit to ask once it is erased.
    const quint64 id = layer()->currentMouseUnit()->uniqueId();
    QVERIFY(layer()->removeWriting(qint64(id), false, false));
    QCOMPARE(paintedPixels(*layer()->canvas()->image()), 0);
    // The button is still held, but the rest of the drag must neither revive the erased stroke nor
    // begin a new one, and the release must not report one as finished.
    BoardInput::mouse(port, QEvent::MouseMove, at({200, 200}), Qt::NoButton, Qt::LeftButton);
    BoardInput::mouse(port, QEvent::MouseButtonRelease, at({200, 200}), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(writed.count(), 1);
    QCOMPARE(finished.count(), 0);
    QVERIFY(layer()->units().isEmpty());
}

void TestBoardWriting::leavingThePenToolKeepsThePartialStroke()
{
    QVERIFY(choose(2, BoardActionPen));
    QSignalSpy finished(layer(), &BoardWritingLayer::sigWriteFinished);
    QWidget *port = m_view->viewport();
    BoardInput::mouse(port, QEvent::MouseButtonPress, at({100, 100}), Qt::LeftButton, Qt::LeftButton);
    BoardInput::mouse(port, QEvent::MouseMove, at({150, 150}), Qt::NoButton, Qt::LeftButton);
    BoardInput::mouse(port, QEvent::MouseMove, at({250, 150}), Qt::NoButton, Qt::LeftButton);
    // Fetched before the tool changes, so that the same object can be checked afterwards.
    BoardSmoothWritingUnit *unit = layer()->currentMouseUnit();
    QVERIFY(choose(1, BoardActionSelect));
    QVERIFY(!layer()->canvas()->isVisible());
    QVERIFY(unit->isVisible());
    QVERIFY(!unit->path().isEmpty());
    // This release reaches the select tool, so the stroke is kept on the board without
    // sigWriteFinished ever being sent for it.
    BoardInput::mouse(port, QEvent::MouseButtonRelease, at({250, 150}), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(finished.count(), 0);
    QVERIFY(choose(2, BoardActionPen));
    QVERIFY(layer()->canvas()->isVisible());
}

void TestBoardWriting::movedStrokeIsRebuilt()
{
    BoardGlobalData *data = BoardGlobalData::getInstance();
    data->setWritingColor(castToColor(1));
    data->setWritingWidth(8);
    QVERIFY(choose(2, BoardActionPen));
    BoardInput::drag(m_view, {at({100, 100}), at({200, 100}), at({300, 200})});
    QCOMPARE(layer()->units().size(), 1);
    BoardAbstractWritingUnit *old = layer()->units().first();
    // The id and the lines are copied now, because the move replaces this unit by a new one.
    const quint64 oldId = old->uniqueId();
    const QList<QLineF> oldLines = old->lines();

    // The writing tool changed meanwhile: the rebuild keeps the stroke's own pen.
    data->setWritingColor(castToColor(4));
    data->setWritingWidth(2);
    QVERIFY(choose(1, BoardActionSelect));
    // The spies are made after the first drag, so they record only what the move sends.
    QSignalSpy erased(layer(), &BoardWritingLayer::erased);
    QSignalSpy writed(layer(), &BoardWritingLayer::writed);
    QSignalSpy finished(layer(), &BoardWritingLayer::sigWriteFinished);
    // Dragged by a point of its curve under the select tool.
    BoardInput::drag(m_view, {at({150, 100}), at({165, 120}), at({180, 140})});
    // The drag went from (150, 100) to (180, 140), which is (30, 40). The old unit is read here
    // after the layer has replaced it, so this relies on the object outliving the drag.
    QCOMPARE(old->pos(), QPointF(30, 40));
    QCOMPARE(erased.count(), 1);
    QCOMPARE(erased.first().at(0).toLongLong(), qint64(oldId));
    // True marks an erasure that is part of a move. A plain removal sends false, and
    // sigWriteFinished makes the same distinction below.
    QCOMPARE(erased.first().at(1).toBool(), true);
    QCOMPARE(writed.count(), oldLines.size());
    for (int i = 0; i < oldLines.size(); ++i) {
        const auto d = writed.at(i).first().value<BoardWritingData>();
        // The offset goes into the points themselves, which is why the rebuilt unit is back at
        // position (0, 0).
        QCOMPARE(d.from, oldLines[i].p1() + QPointF(30, 40));
        QCOMPARE(d.to, oldLines[i].p2() + QPointF(30, 40));
        QCOMPARE(d.color, castToColor(1));
        QCOMPARE(d.width, 8.0);
    }
    QCOMPARE(finished.count(), 1);
    const quint64 newId = writed.first().first().value<BoardWritingData>().uniqueId();
    QVERIFY(newId != oldId);
    QCOMPARE(finished.first().at(0).toLongLong(), qint64(newId));
    QCOMPARE(finished.first().at(1).toBool(), true);
    BoardAbstractWritingUnit *rebuilt = layer()->unit(newId);
    // The selection passes to the new unit, so the user can go on working with the stroke just
    // dragged.
    QVERIFY(rebuilt && rebuilt->isSelected() && rebuilt->isVisible());
    QCOMPARE(rebuilt->pos(), QPointF(0, 0));
    QVERIFY(!layer()->unit(oldId));
    // The rebuild writes with the stroke's own pen but must leave the user's chosen colour and
    // width as they were.
    QCOMPARE(data->writingColor(), castToColor(4));
    QCOMPARE(data->writingWidth(), 2);
}

void TestBoardWriting::teacherHasNoBoardIcon() { QVERIFY(!m_view->boardIcon()); }

// The test class is declared in this source file, so the moc output for its Q_OBJECT has to be
// included after it.
QTEST_MAIN(TestBoardWriting)
#include "tst_boardwriting.moc"
