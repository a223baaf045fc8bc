// Board items: the object and layer bases, the standard object under the roles of the room, the
// bounding boxes and their handle drags, the tool bar, the object, bounding and indicator layers
// and the indicators.
#include "boardboundinglayer.h"
#include "boardcolor.h"
#include "boardglobaldata.h"
#include "boardindicator.h"
#include "boardindicatorlayer.h"
#include "boardlayer.h"
#include "boardlinearboundingbox.h"
#include "boardobjectlayer.h"
#include "boardpolylineboundingbox.h"
#include "boardrectangularboundingbox.h"
#include "boardscene.h"
#include "boardselectionindicator.h"
#include "boardstaticboundingbox.h"
#include "boardtestsupport.h"
#include "boardtoolbar.h"
#include "classroomfixture.h"
#include "boardview.h"
#include "boardwritinglayer.h"
#include "boardmultimedialayer.h"
#include "boardplayermediaobject.h"
#include "iboardlineshape.h"
#include "iboardpolylineshape.h"
#include "penevent.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPushButton>
#include <QtTest>

using namespace KX;
using BoardTest::TestObject;

namespace {
// These ids decide what an object lets the local user do. An object whose creator is kLocal is
// editable here, one created by kTeacher is locked, and kTeacher is also entered as the host of
// the course.
constexpr quint32 kRoom = 7302;
constexpr quint32 kLocal = 1101;
constexpr quint32 kTeacher = 2101;
constexpr quint32 kStudent = 2102;
constexpr quint32 kLongName = 2103;

// Records each scene hook as a pair, the hook's name and then the scene it was given. A test
// compares the whole list, so a missing call, an extra call and a wrong scene all fail the same
// comparison.
class SceneWatcher : public BoardObject
{
public:
    QRectF rect() const override { return QRectF(0, 0, 10, 10); }
    void paint(QPainter *) override {}
    using BoardObject::paint;
    void enteredScene(QGraphicsScene *scene) override { calls << QStringLiteral("entered") << QVariant::fromValue(scene); }
    void leftScene(QGraphicsScene *scene) override { calls << QStringLiteral("left") << QVariant::fromValue(scene); }
    // Reports a scene change to the item without carrying it out. itemChange is protected, so the
    // call has to come from a subclass. The item stays in the scene it was in, and a later
    // removeItem on that scene still finds it.
    void sceneChange(QGraphicsScene *next) { itemChange(ItemSceneChange, QVariant::fromValue(next)); }
    QVariantList calls;
};

// A line target whose m_line stays as it is while its handles are dragged. The box keeps the
// changed line itself, which is why linearHandles reads the result from box.line() and only the
// position from the target.
class TestLine : public TestObject, public IBoardLineShape
{
public:
    explicit TestLine(BoardLayer *layer) : TestObject(layer) {}
    QLineF line() const override { return m_line; }
    // The width of the whole stroke, so the outline reaches 11 to either side of the line. The
    // expected frame in linearHandles is built on that 11.
    qreal outlineWidth() const override { return 2 + 20; }
    QLineF m_line{0, 0, 50, 50};
};

class TestPolyline : public TestObject, public IBoardPolylineShape
{
public:
    explicit TestPolyline(BoardLayer *layer) : TestObject(layer) {}
    QPolygonF polygon() const override { return m_points; }
    int pointCount() const override { return m_points.size(); }
    bool isClosed() const override { return false; }
    qreal outlineWidth() const override { return 22; }
    // Keeps the top left of the points' bounding rectangle at the local origin: what the points
    // lose in offset, the item's position gains. With (0, 0), (100, 0), (50, 80), moving point 0
    // to (-10, -20) gives t = (-10, -20). The item moves by that, and the points become (0, 0),
    // (110, 20), (60, 100), so they stay put on the scene.
    void moveVertex(int index, const QPointF &point) override
    {
        // An index without a point must change neither the points nor the position.
        // polylineHandles relies on this with index 7 on three points.
        if (index < 0 || index >= m_points.size())
            return;
        m_points[index] = point;
        // The offset is copied before the points are translated. Taken afterwards it would be (0,
        // 0), and the item would not move with its points.
        const QPointF t = m_points.boundingRect().topLeft();
        moveBy(t.x(), t.y());
        m_points.translate(-t);
    }
    QPolygonF m_points{QVector<QPointF>{{0, 0}, {100, 0}, {50, 80}}};
};

// Pixmaps have no comparison of their own, so they are compared as images. Bringing both sides to
// one format leaves only size and pixels to differ.
QImage imageOf(const QPixmap &pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); }

// Fills in what a handler may read from a mouse event built by hand. The press position is
// separate from the current one, so a single move event can describe a whole drag from down to at.
// The local position is set to the scene position, which fits an item at the scene's origin. Where
// the receiver needs another local point, the test calls setPos afterwards.
void leftMouse(QGraphicsSceneMouseEvent &event, const QPointF &down, const QPointF &at)
{
    event.setButton(Qt::LeftButton);
    event.setButtons(Qt::LeftButton);
    event.setButtonDownScenePos(Qt::LeftButton, down);
    event.setScenePos(at);
    event.setPos(at);
}
} // namespace

// One classroom serves all the tests: it is started before the first one and ended after the last.
// Scenes and items are made anew in each test, but singletons such as BoardGlobalData live on
// between them. penIndicator expects the writing colour to be palette blue when it starts and
// leaves another behind, so a new test that sets the colour can break it.
class TestBoardItems : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { m_room.end(); }

    void sceneEntryAndLeave();
    void destroyTakesItOut();
    void layerMappings();
    void layerScale_data();
    void layerScale();
    void layerObjectWithoutLayer();
    void deferredLoadsWhenShownInView();

    void studentSeesOthersObjectsLocked();
    void zOnlyOnChange();
    void removeDuringDragDoesNothing();
    void otherToolsIgnoreInput();
    void boxFollowsVisibilityAndSelection();
    void toolActions();
    void handlesAndToolBarOnRelease();

    void cornerDrags_data();
    void cornerDrags();
    void sideHandlesStopAtMinimum_data();
    void sideHandlesStopAtMinimum();
    void handleHitArea_data();
    void handleHitArea();
    void linearHandles();
    void polylineHandles();
    void staticBox();

    void objectLayerReleaseSendsSelected();
    void selectionIndicatorReplaced();
    void indicatorLayerDoesNotScale();
    void strokeSelectionClick();
    void strokeSelectionDragBack();
    void objectSelectionActsOnMoves();

    void mouseIndicator();
    void penIndicator();
    void writingIndicatorNames_data();
    void writingIndicatorNames();
    void writingIndicatorShowAt();

private:
    classroomfixture::Classroom m_room;
};

// The items are tested on scenes of their own, apart from the class's board; the roles and
// names they read come from the class the launcher opened for the local student.
void TestBoardItems::initTestCase()
{
    // QSignalSpy can store a signal argument only if its type is known to the meta type system.
    // removeDuringDragDoesNothing reads the removed object back out of elementRemoved.
    qRegisterMetaType<KX::BoardStandardObject *>();
    QVERIFY(m_room.start());
    m_room.begin(kLocal);
    m_room.course.room = kRoom;
    m_room.course.hostUid = int(kTeacher);
    // The names of these two are 10 and 11 characters long, one on each side of the length at
    // which the writing indicator shortens a name.
    QVERIFY(m_room.addPuppet(kTeacher, 9, QStringLiteral("abcdefghij")));
    QVERIFY(m_room.addPuppet(kStudent, 6, QStringLiteral("abcdefghijk")));
    QVERIFY(m_room.addPuppet(kLongName, 6, QStringLiteral("a")));
    QVERIFY(m_room.openLive(6));
}

void TestBoardItems::sceneEntryAndLeave()
{
    QGraphicsScene first;
    QGraphicsScene second;
    auto *item = new SceneWatcher;
    first.addItem(item);
    QCOMPARE(item->calls, QVariantList({QStringLiteral("entered"), QVariant::fromValue(&first)}));
    item->calls.clear();
    // A change straight from one scene to another is neither an entry nor a leave.
    item->sceneChange(&second);
    QVERIFY(item->calls.isEmpty());
    // removeItem hands ownership back to the caller, which is why the test deletes the item
    // itself.
    first.removeItem(item);
    QCOMPARE(item->calls, QVariantList({QStringLiteral("left"), QVariant::fromValue(&first)}));
    delete item;
}

void TestBoardItems::destroyTakesItOut()
{
    QGraphicsScene scene;
    auto *item = new SceneWatcher;
    scene.addItem(item);
    QPointer<SceneWatcher> alive(item);
    // QOverload<>::of picks the signal without parameters. QObject's own destroyed carries a
    // QObject pointer and comes from the destructor, while this one must arrive when the item is
    // still alive.
    QSignalSpy destroyed(item, QOverload<>::of(&BoardObject::destroyed));
    item->destroy();
    QCOMPARE(destroyed.count(), 1);
    QVERIFY(!item->scene());
    QVERIFY(alive);
    // No event loop runs between these statements, so a deferred deletion stays in the queue until
    // it is sent by hand. The checks before this line prove that destroy() takes the item out of
    // its scene at once but leaves the memory valid.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive);
}

void TestBoardItems::layerMappings()
{
    // A scene without a rectangle of its own takes it from its items, the layer among them.
    QGraphicsScene open;
    BoardLayer spanning(true, &open);
    auto *child = new TestObject(&spanning, QSizeF(30, 40));
    child->setPos(10, 10);
    // This is exactly the child's 30 x 40 at (10, 10). The layer is an item of the scene too and
    // must add no area of its own, or the rectangle would be larger than the child.
    QCOMPARE(open.sceneRect(), QRectF(10, 10, 30, 40));

    QGraphicsScene scene(0, 0, 800, 600);
    BoardLayer plain(false, &scene);
    QCOMPARE(plain.scene(), &scene);
    QVERIFY(plain.flags() & QGraphicsItem::ItemHasNoContents);
    // A layer made with false keeps the identity transform even when laid out again, so the
    // mappings below return their input unchanged and its rectangle equals the scene's.
    plain.relayout();
    QVERIFY(plain.transform().isIdentity());
    QCOMPARE(plain.toScene(QPointF(3, 4)), QPointF(3, 4));
    QCOMPARE(plain.fromScene(QRectF(1, 2, 3, 4)), QRectF(1, 2, 3, 4));
    QCOMPARE(plain.toScene(QSizeF(5, 6)), QSizeF(5, 6));
    QCOMPARE(plain.rect(), QRectF(0, 0, 800, 600));
    QVERIFY(plain.removeWriting(5, false, false));
}

// The expected scales follow from a page 1920 units wide and 1920 / aspect high, with the pages
// stacked. For 4:3 a page is 1920 x 1440, so a 960 x 720 scene gives 0.5 both ways. Two 16:9 pages
// are 2160 high, so 1080 gives 0.5 again.
void TestBoardItems::layerScale_data()
{
    QTest::addColumn<QSizeF>("sceneSize");
    QTest::addColumn<int>("pages");
    QTest::addColumn<double>("aspect");
    QTest::addColumn<QPointF>("scale");
    QTest::newRow("full size") << QSizeF(1920, 1080) << 1 << 16.0 / 9 << QPointF(1, 1);
    QTest::newRow("half size") << QSizeF(960, 540) << 1 << 16.0 / 9 << QPointF(0.5, 0.5);
    QTest::newRow("two pages") << QSizeF(960, 1080) << 2 << 16.0 / 9 << QPointF(0.5, 0.5);
    QTest::newRow("aspect 0 is 16/9") << QSizeF(960, 540) << 1 << 0.0 << QPointF(0.5, 0.5);
    QTest::newRow("4:3 page") << QSizeF(960, 720) << 1 << 4.0 / 3 << QPointF(0.5, 0.5);
    // Zero pages would make the board's height zero and leave nothing to divide by. The layers
    // must then stay at the scale they had, which is 1 in a fresh view.
    QTest::newRow("no pages keeps the scale") << QSizeF(960, 540) << 0 << 16.0 / 9 << QPointF(1, 1);
}

void TestBoardItems::layerScale()
{
    QFETCH(QSizeF, sceneSize);
    QFETCH(int, pages);
    QFETCH(double, aspect);
    QFETCH(QPointF, scale);
    BoardTest::TestView view;
    BoardScene *scene = view.boardScene();
    scene->setSceneRect(QRectF(QPointF(), sceneSize));
    view.fitScene(pages, aspect);
    // These four layers must share one scale. If they differed, a bounding box or a stroke would
    // no longer lie over the object it belongs to.
    BoardLayer *layers[] = {scene->objectLayer(), scene->writingLayer(), scene->boundingLayer(),
                            scene->multimediaLayer()};
    for (BoardLayer *layer : layers) {
        QVERIFY(qFuzzyCompare(layer->scaleX(), scale.x()));
        QVERIFY(qFuzzyCompare(layer->scaleY(), scale.y()));
        // Layer to scene multiplies by the scale: at 0.5, (100, 100) becomes (50, 50). The round
        // trip after it checks that fromScene is the exact inverse for position and size.
        QCOMPARE(layer->toScene(QPointF(100, 100)), QPointF(100 * scale.x(), 100 * scale.y()));
        QCOMPARE(layer->fromScene(layer->toScene(QRectF(10, 20, 30, 40))), QRectF(10, 20, 30, 40));
    }
    // The layer's rectangle is the scene's, expressed in layer units. A 960 x 540 scene at half
    // scale is 1920 x 1080 there.
    QCOMPARE(scene->objectLayer()->rect(), scene->objectLayer()->fromScene(scene->sceneRect()));
}

void TestBoardItems::layerObjectWithoutLayer()
{
    TestObject object(nullptr);
    QVERIFY(!object.layer());
    QCOMPARE(object.toScene(QPointF(5, 5)), QPointF());
    QCOMPARE(object.fromScene(QRectF(1, 2, 3, 4)), QRectF());
    // Without a layer the mappings give zeros and do not pass the value through. The zeros are
    // spelled out because a default QSizeF is -1 x -1 and would not compare equal.
    QCOMPARE(object.fromScene(QSizeF(3, 4)), QSizeF(0, 0));
    object.setDimmed(true);
    QCOMPARE(object.opacity(), 0.4);
    object.setDimmed(false);
    QCOMPARE(object.opacity(), 1.0);
}

void TestBoardItems::deferredLoadsWhenShownInView()
{
    // Passing true makes the object start hidden and put off its loading. Counting the
    // onForeground calls shows both whether it was loaded and whether it was loaded twice.
    struct Deferred : BoardLayerObject
    {
        explicit Deferred(BoardLayer *layer) : BoardLayerObject(true, layer) {}
        QRectF rect() const override { return QRectF(0, 0, 100, 100); }
        void paint(QPainter *) override {}
        using BoardObject::paint;
        void onForeground() override { ++loads; }
        int loads = 0;
    };
    BoardTest::TestView view;
    view.resize(400, 300);
    BoardScene *scene = view.boardScene();
    scene->setSceneRect(0, 0, 1920, 1080 * 3);
    view.fitScene(3, 16.0 / 9);
    auto *below = new Deferred(scene->objectLayer());
    QVERIFY(!below->isVisible());
    below->setPos(0, 2000);
    // The scene is 3240 high and the view 300, so an object at y = 2000 lies far below the visible
    // part. Showing it must not be enough to load it.
    below->show();
    QCOMPARE(below->loads, 0); // shown outside the visible part: stays unloaded
    auto *seen = new Deferred(scene->objectLayer());
    seen->setPos(50, 50);
    seen->show();
    QCOMPARE(seen->loads, 1);
    seen->hide();
    seen->show();
    QCOMPARE(seen->loads, 1); // already tracked

    // At half scale the 400 x 300 visible area is 800 x 600 board units.
    scene->setSceneRect(0, 0, 960, 540 * 3);
    QCOMPARE(scene->objectLayer()->scaleX(), 0.5);
    TestObject centred(scene->objectLayer(), QSizeF(200, 100));
    centred.moveToViewCentre();
    // The centre of the 800 x 600 visible area is (400, 300). Half of the object's 200 x 100 is
    // taken off, which leaves (300, 250) as its top left corner.
    QCOMPARE(centred.pos(), QPointF(300, 250));
}

void TestBoardItems::studentSeesOthersObjectsLocked()
{
    QGraphicsScene scene;
    BoardLayer layer(true, &scene);
    TestObject others(&layer);
    others.boxHandles = 4;
    others.buildBoundingBox();
    QVERIFY(others.boundingBox());
    // The creator is set after the box has been built, so the lock has to reach an existing box as
    // well as the object. The box stays in place and is made fully transparent.
    others.setCreator(int(kTeacher));
    QVERIFY(!others.isEditable());
    QVERIFY(!others.isEnabled());
    QVERIFY(!(others.flags() & QGraphicsItem::ItemIsMovable));
    QVERIFY(!(others.flags() & QGraphicsItem::ItemIsFocusable));
    QVERIFY(!(others.flags() & QGraphicsItem::ItemIsSelectable));
    QVERIFY(!others.acceptHoverEvents());
    QCOMPARE(others.boundingBox()->opacity(), 0.0);
    QVERIFY(!others.isOwnedByLocalUser());

    TestObject own(&layer);
    own.setCreator(int(kLocal));
    QVERIFY(own.isEditable());
    QVERIFY(own.isEnabled());
    QVERIFY(own.flags() & QGraphicsItem::ItemIsMovable);
    QVERIFY(own.flags() & QGraphicsItem::ItemIsSelectable);
    QVERIFY(own.flags() & QGraphicsItem::ItemSendsGeometryChanges);
    QVERIFY(own.acceptHoverEvents());
    QVERIFY(own.isOwnedByLocalUser());
}

void TestBoardItems::zOnlyOnChange()
{
    TestObject object(nullptr);
    // An object without a number has z -1 and is stacked at 1000000, above objects with ordinary
    // numbers.
    QCOMPARE(object.z(), -1);
    QCOMPARE(object.zValue(), 1000000.0);
    object.setZ(-1);
    QCOMPARE(object.zValue(), 1000000.0);
    object.setZ(7);
    QCOMPARE(object.zValue(), 7.0);
    // Changes the stacking behind setZ's back. The next setZ(7) finds 7 already stored and does
    // nothing, so the value stays 3. This is what shows that setZ compares with its own number and
    // not with zValue.
    object.setZValue(3);
    object.setZ(7);
    QCOMPARE(object.zValue(), 3.0);
}

void TestBoardItems::removeDuringDragDoesNothing()
{
    BoardTest::TestView view;
    BoardScene *scene = view.boardScene();
    scene->setAction(BoardActionSelect);
    // Objects made with new on a layer belong to it as child items and go with the scene, so the
    // test does not delete them.
    auto *object = new TestObject(scene->objectLayer());
    object->boxHandles = 4;
    object->setCreator(int(kLocal));
    object->buildBoundingBox();
    BoardBoundingBox *box = object->boundingBox();
    QCOMPARE(box->parentItem(), scene->boundingLayer());
    object->setSelected(true);
    QVERIFY(box->isVisible());
    QSignalSpy removed(scene, &BoardScene::elementRemoved);

    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    leftMouse(press, QPointF(0, 0), QPointF(0, 0));
    QCoreApplication::sendEvent(scene, &press); // reaches no handle: the box is not under (0, 0) in the scene
    // The position is in the box's own coordinates. Handle 0 reacts from (-10, -10) to (10, 10),
    // so (-5, -5) lies within it. scene->sendEvent then delivers straight to the box, without the
    // scene looking for the item under the mouse.
    press.setPos(QPointF(-5, -5));
    scene->sendEvent(box, &press);
    QVERIFY(box->isResizing());
    QVERIFY(object->isBusy());
    // A busy object ignores remove(): it stays in the scene, keeps its box and announces nothing.
    // Otherwise the box would vanish while it is still handling the drag.
    object->remove();
    QCOMPARE(object->scene(), scene);
    QVERIFY(object->boundingBox());
    QCOMPARE(removed.count(), 0);

    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    leftMouse(release, QPointF(0, 0), QPointF(0, 0));
    // The spy is attached just before the release, so its count of one belongs to the end of the
    // drag alone.
    QSignalSpy resized(box, &BoardBoundingBox::resized);
    scene->sendEvent(box, &release);
    QCOMPARE(resized.count(), 1);
    QVERIFY(!object->isBusy());
    // The same call works once the drag is over. The object leaves the scene, loses its box and is
    // announced exactly once. Its pointer can still be read here, so the removal does not delete
    // it on the spot.
    object->remove();
    QVERIFY(!object->scene());
    QVERIFY(!object->boundingBox());
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().value(0).value<BoardStandardObject *>(), object);
}

void TestBoardItems::otherToolsIgnoreInput()
{
    BoardTest::TestView view;
    BoardScene *scene = view.boardScene();
    auto *object = new TestObject(scene->objectLayer());
    object->setCreator(int(kLocal));
    // A new board scene does not start with the select tool. Tests that drag or select through the
    // board have to set that action first.
    QVERIFY(!object->isSelectAction());
    scene->setAction(BoardActionPen);
    QVERIFY(!object->isSelectAction());
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    leftMouse(press, QPointF(10, 10), QPointF(10, 10));
    // Marked as accepted beforehand, so that only an object which ignores the press can make the
    // check below pass.
    press.setAccepted(true);
    scene->sendEvent(object, &press);
    QVERIFY(!press.isAccepted());
    scene->setAction(BoardActionSelect);
    QVERIFY(object->isSelectAction());
    // In a scene that is not a board, no tool is the select tool.
    QGraphicsScene plain;
    BoardLayer layer(true, &plain);
    TestObject elsewhere(&layer);
    QVERIFY(!elsewhere.isSelectAction());
}

void TestBoardItems::boxFollowsVisibilityAndSelection()
{
    QGraphicsScene scene;
    BoardLayer layer(true, &scene);
    TestObject object(&layer);
    object.boxHandles = 4;
    object.setCreator(int(kLocal));
    object.buildBoundingBox();
    BoardBoundingBox *box = object.boundingBox();
    QVERIFY(!box->isVisible() && !box->isVisibleTo(nullptr));
    // Hovering alone is enough to show the box, and its z of 10000 puts it over its neighbours.
    box->setHovered(true);
    QVERIFY(box->isVisibleTo(nullptr));
    QCOMPARE(box->zValue(), 10000.0);
    object.setSelected(true);
    QVERIFY(box->isTargetSelected());
    object.setSelected(false);
    QVERIFY2(!box->isVisibleTo(nullptr), "deselecting hides the box even while hovered");
    box->setHovered(true);
    QVERIFY(box->isVisibleTo(nullptr));
    object.hide();
    QVERIFY(!box->isVisibleTo(nullptr));
    // Showing the object again does not bring the box back. Hiding ended the hover state, and a
    // new hover or selection is needed.
    object.show();
    QVERIFY(!box->isVisibleTo(nullptr));
    // The box is not positioned by a parent here: it has to copy the object's position whenever
    // that changes, or it would be left behind.
    object.setPos(30, 40);
    QCOMPARE(box->pos(), QPointF(30, 40));
}

void TestBoardItems::toolActions()
{
    QGraphicsScene scene;
    BoardLayer layer(true, &scene);
    TestObject locked(&layer);
    locked.setCreator(int(kTeacher));
    // On a locked object the added action does not appear in toolActions(), so prepareToolBar()
    // has nothing to build a bar from.
    locked.addToolAction({QStringLiteral("RotateButton"), QStringLiteral("rotate"), [] {}});
    QVERIFY(locked.toolActions().isEmpty());
    locked.prepareToolBar();
    QVERIFY(!locked.toolBar());

    TestObject object(&layer, QSizeF(200, 100));
    object.setCreator(int(kLocal));
    // An editable object without actions gets no bar either. Both conditions must hold: the object
    // is editable and there is at least one action.
    object.prepareToolBar();
    QVERIFY(!object.toolBar());
    int rotations = 0;
    int flips = 0;
    object.addToolAction({QStringLiteral("RotateButton"), QStringLiteral("rotate"), [&rotations] { ++rotations; }});
    object.addToolAction({QStringLiteral("FlipButton"), QStringLiteral("flip"), [&flips] { ++flips; }});
    object.prepareToolBar();
    BoardToolBar *bar = object.toolBar();
    QVERIFY(bar);
    QCOMPARE(bar->widget()->objectName(), QStringLiteral("BoardToolBar"));
    const QList<QPushButton *> buttons = bar->widget()->findChildren<QPushButton *>();
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(buttons.at(0)->objectName(), QStringLiteral("RotateButton"));
    QCOMPARE(buttons.at(1)->toolTip(), QStringLiteral("flip"));
    for (QPushButton *button : buttons) {
        QCOMPARE(button->size(), QSize(28, 28));
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    }
    QCOMPARE(buttons.at(1)->y() - buttons.at(0)->y(), 28); // a vertical strip without spacing
    QCOMPARE(bar->widget()->height(), 56);
    buttons.at(0)->click();
    QCOMPARE(rotations, 1);
    QCOMPARE(flips, 0);

    object.setPos(100, 50);
    // The bar stands 10 to the right of the object with the bottom edges level. For a 200 x 100
    // object at (100, 50) and a bar 56 high this gives x = 310 and y = 150 - 56 = 94.
    QCOMPARE(bar->pos(), QPointF(100 + 200 + 10, 50 + 100 - 56));
    // Preparing again must keep the bar that is there. A new one each time would leave the
    // pointers held to the old one dangling.
    object.prepareToolBar();
    QCOMPARE(object.toolBar(), bar);
    QPointer<BoardToolBar> gone(bar);
    // The object forgets the bar at once, while the bar itself is deleted later. A button of the
    // bar may be what started the call, so it has to outlive it.
    object.destroyToolBar();
    QVERIFY(!object.toolBar());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!gone);
}

void TestBoardItems::handlesAndToolBarOnRelease()
{
    BoardTest::TestView view;
    view.resize(800, 600);
    view.show();
    // An item holds the keyboard focus only in an active scene, and that needs an active window.
    // Without the wait hasFocus() could fail below.
    QVERIFY(QTest::qWaitForWindowActive(&view));
    BoardScene *scene = view.boardScene();
    scene->setSceneRect(0, 0, 1920, 1080);
    scene->setAction(BoardActionSelect);
    auto *object = new TestObject(scene->objectLayer());
    auto *other = new TestObject(scene->objectLayer());
    other->setPos(500, 500);
    for (TestObject *o : {object, other}) {
        o->boxHandles = 4;
        o->setCreator(int(kLocal));
        o->buildBoundingBox();
    }
    object->addToolAction({QStringLiteral("RotateButton"), QStringLiteral("rotate"), [] {}});
    BoardBoundingBox *box = object->boundingBox();

    // Two selected: no handles drawn, yet a press on a handle starts a drag.
    object->setSelected(true);
    other->setSelected(true);
    object->setFocus();
    QVERIFY(object->hasFocus());
    QVERIFY(!box->handlesShown());
    // With true, handleAt finds only handles that are shown, so it gives -1 here. The press that
    // follows still starts a drag, which shows that pressing does not depend on the handles being
    // drawn.
    QCOMPARE(box->handleAt(QPointF(0, 0), true), -1);
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    leftMouse(press, QPointF(0, 0), QPointF(0, 0));
    scene->sendEvent(box, &press);
    QVERIFY(box->isResizing());
    QVERIFY(box->handlesShown());
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    leftMouse(release, QPointF(0, 0), QPointF(0, 0));
    scene->sendEvent(box, &release);
    QVERIFY(!box->isResizing());

    // One selected and focused: handles shown, and a release on the object brings its tool bar.
    other->setSelected(false);
    QVERIFY(box->handlesShown());
    QCOMPARE(box->handleAt(QPointF(0, 0), true), 0);
    QVERIFY(!object->toolBar());
    // (100, 50) is the middle of the 200 x 100 object, away from the handles. The event goes to
    // the object and not to its box, because it is the object's release that brings the tool bar.
    release.setPos(QPointF(100, 50));
    scene->sendEvent(object, &release);
    QVERIFY(object->toolBar());
    QCOMPARE(object->toolBar()->parentItem(), scene->boundingLayer());
    QCOMPARE(object->toolBar()->pos(), QPointF(210, 100 - object->toolBar()->widget()->height()));
    // The other object has no actions: never a tool bar.
    other->setSelected(true);
    // Deselecting must take the object's tool bar away, which is checked two statements further
    // on.
    object->setSelected(false);
    other->setFocus();
    QVERIFY(!object->toolBar());
    scene->sendEvent(other, &release);
    QVERIFY(!other->toolBar());
}

// Handles 0 to 3 are top left, top right, bottom left and bottom right, and the opposite corner
// stays fixed. The result is the smallest size of aspect 2 that covers the request with neither
// side under 50. Asking 60 x 60 gives 120 x 60. With handle 0 the corner (200, 100) is fixed, so
// the object moves to (80, 40).
void TestBoardItems::cornerDrags_data()
{
    QTest::addColumn<int>("handle");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QPointF>("moved");
    // The target is 200 x 100 (aspect 2) at (0, 0).
    QTest::newRow("3 asks 60x60") << 3 << QPointF(60, 60) << QSizeF(120, 60) << QPointF(0, 0);
    QTest::newRow("3 asks 10x10") << 3 << QPointF(10, 10) << QSizeF(100, 50) << QPointF(0, 0);
    QTest::newRow("3 asks 300x60") << 3 << QPointF(300, 60) << QSizeF(300, 150) << QPointF(0, 0);
    QTest::newRow("0 asks 60x60") << 0 << QPointF(140, 40) << QSizeF(120, 60) << QPointF(80, 40);
    QTest::newRow("1 asks 60x60") << 1 << QPointF(60, 40) << QSizeF(120, 60) << QPointF(0, 40);
    QTest::newRow("2 asks 60x60") << 2 << QPointF(140, 60) << QSizeF(120, 60) << QPointF(80, 0);
    // The request is -200 wide and -50 high. Both are raised to 50, the aspect makes that 100 x
    // 50, and the fixed corner (200, 0) puts the object at (100, 0). The box stops there and does
    // not flip over.
    QTest::newRow("2 past its anchor") << 2 << QPointF(400, -50) << QSizeF(100, 50) << QPointF(100, 0);
}

void TestBoardItems::cornerDrags()
{
    QFETCH(int, handle);
    QFETCH(QPointF, point);
    QFETCH(QSizeF, size);
    QFETCH(QPointF, moved);
    TestObject object(nullptr, QSizeF(200, 100));
    BoardRectangularBoundingBox box(4, &object);
    QCOMPARE(box.aspectRatio(), 2.0);
    QCOMPARE(box.outlineRect(), QRectF(-5, -5, 210, 110));
    // The point is in the object's coordinates before the drag. The inner rectangle keeps its
    // origin at (0, 0) afterwards, because a shift of the top left corner goes into the object's
    // position. The outline stays 5 outside on every side.
    box.moveHandle(handle, point);
    QCOMPARE(box.innerRect(), QRectF(QPointF(0, 0), size));
    QCOMPARE(box.outlineRect(), QRectF(QPointF(-5, -5), size + QSizeF(10, 10)));
    QCOMPARE(object.pos(), moved);
    QCOMPARE(box.aspectRatio(), 2.0);
}

// Handles 4 to 7 are the top, left, right and bottom sides. Each changes one dimension and ignores
// the other coordinate of the point. Handle 4 at y = 400 asks for a height of -300 and gets 50.
// The bottom stays at 100, so the object moves down to y = 50.
void TestBoardItems::sideHandlesStopAtMinimum_data()
{
    QTest::addColumn<int>("handle");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QPointF>("moved");
    QTest::newRow("4 past the bottom") << 4 << QPointF(50, 400) << QSizeF(200, 50) << QPointF(0, 50);
    QTest::newRow("5 past the right") << 5 << QPointF(500, 50) << QSizeF(50, 100) << QPointF(150, 0);
    QTest::newRow("6 past the left") << 6 << QPointF(-30, 50) << QSizeF(50, 100) << QPointF(0, 0);
    QTest::newRow("7 past the top") << 7 << QPointF(50, -100) << QSizeF(200, 50) << QPointF(0, 0);
    QTest::newRow("7 down") << 7 << QPointF(50, 300) << QSizeF(200, 300) << QPointF(0, 0);
}

void TestBoardItems::sideHandlesStopAtMinimum()
{
    QFETCH(int, handle);
    QFETCH(QPointF, point);
    QFETCH(QSizeF, size);
    QFETCH(QPointF, moved);
    TestObject object(nullptr, QSizeF(200, 100));
    BoardRectangularBoundingBox box(8, &object);
    box.moveHandle(handle, point);
    QCOMPARE(box.innerRect(), QRectF(QPointF(0, 0), size));
    QCOMPARE(object.pos(), moved);
    const double aspect = size.width() / size.height();
    // Unlike a corner, a side handle changes the aspect the box holds to: 200 x 50 makes it 4, and
    // 50 x 100 makes it 0.5.
    QCOMPARE(box.aspectRatio(), aspect);
    // A later corner drag keeps the new shape.
    box.moveHandle(3, QPointF(1, 1));
    QCOMPARE(box.innerRect().width() / box.innerRect().height(), aspect);
    QVERIFY(box.innerRect().width() >= 50 && box.innerRect().height() >= 50);
}

void TestBoardItems::handleHitArea_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("handle");
    // Handle 0 is (-5, -5) 10 x 10 on the outline's corner; it reacts on (-10, -10) 20 x 20.
    QTest::newRow("corner of the hit area") << QPointF(-10, -10) << 0;
    QTest::newRow("far corner of the hit area") << QPointF(10, 10) << 0;
    // Only half a unit beyond the edge, while the edge itself still counts in the rows above.
    // Together they pin the hit area down to exactly 20 x 20.
    QTest::newRow("just outside left") << QPointF(-10.5, 0) << -1;
    QTest::newRow("just outside right") << QPointF(10.5, 0) << -1;
    QTest::newRow("bottom right handle") << QPointF(205, 105) << 3;
    QTest::newRow("top side handle") << QPointF(100, 0) << 4;
    QTest::newRow("right side handle") << QPointF(200, 50) << 6;
    QTest::newRow("inside the object") << QPointF(100, 50) << -1;
}

void TestBoardItems::handleHitArea()
{
    QFETCH(QPointF, point);
    QFETCH(int, handle);
    TestObject object(nullptr, QSizeF(200, 100));
    BoardRectangularBoundingBox box(8, &object);
    box.rebuild();
    QCOMPARE(box.handles().at(0), QRectF(-5, -5, 10, 10));
    QCOMPARE(box.handleAt(point, false), handle);
    // Not shown (no focus, no selection): only the unconditional test finds it.
    QCOMPARE(box.handleAt(point, true), -1);
}

void TestBoardItems::linearHandles()
{
    TestLine line(nullptr);
    line.setPos(100, 100);
    BoardLinearBoundingBox box(&line);
    box.rebuild();
    QCOMPARE(box.handles().at(0).center(), QPointF(0, 0));
    QCOMPARE(box.handles().at(1).center(), QPointF(50, 50));
    // The outline is the line stroked 22 wide with square caps.
    QCOMPARE(box.frameRect(), QRectF(-11 * M_SQRT2, -11 * M_SQRT2, 50 + 22 * M_SQRT2, 50 + 22 * M_SQRT2));

    // The first point above and left of the second: the object moves to the new top-left.
    box.moveHandle(0, QPointF(-20, -30));
    QCOMPARE(line.pos(), QPointF(80, 70));
    QCOMPARE(box.line(), QLineF(0, 0, 70, 80));
    // layoutHandles writes into the vector it is given. The cast hands it the box's own list, so
    // that handles() shows the new end point.
    box.layoutHandles(const_cast<QVector<QRectF> &>(box.handles()));
    QCOMPARE(box.handles().at(1).center(), QPointF(70, 80));

    // The second point crossing to the left of the first.
    box.moveHandle(1, QPointF(-10, 20));
    QCOMPARE(line.pos(), QPointF(70, 70));
    QCOMPARE(box.line(), QLineF(10, 0, 0, 20));
    QVERIFY(box.shape().contains(QPointF(5, 10)));
    // (60, 60) lay within the outline of the earlier line to (70, 80). Finding it outside proves
    // that the shape follows the drag.
    QVERIFY(!box.shape().contains(QPointF(60, 60)));
}

void TestBoardItems::polylineHandles()
{
    TestPolyline polyline(nullptr);
    BoardPolylineBoundingBox box(&polyline);
    QCOMPARE(box.handles().size(), 3);
    box.rebuild();
    QCOMPARE(box.handles().at(2).center(), QPointF(50, 80));
    box.moveHandle(0, QPointF(-10, -20));
    QCOMPARE(polyline.pos(), QPointF(-10, -20));
    QCOMPARE(polyline.m_points.at(0), QPointF(0, 0));
    box.rebuild();
    QCOMPARE(box.handles().at(1).center(), QPointF(110, 20));
    box.moveHandle(7, QPointF(1, 1)); // no such point: nothing moves
    QCOMPARE(polyline.pos(), QPointF(-10, -20));

    // Once the point count no longer matches, the handles stay where they were.
    polyline.m_points.append(QPointF(0, 100));
    // Point 1 is changed as well, so a handle laid out by mistake would show up at (90, 90).
    polyline.m_points[1] = QPointF(90, 90);
    box.rebuild();
    QCOMPARE(box.handles().at(1).center(), QPointF(110, 20));
}

void TestBoardItems::staticBox()
{
    TestObject object(nullptr, QSizeF(80, 40));
    BoardStaticBoundingBox box(&object);
    QVERIFY(box.handles().isEmpty());
    QCOMPARE(box.frameRect(), QRectF(0, 0, 80, 40));
    QVERIFY(box.framePath().isEmpty());
    QCOMPARE(box.handleAt(QPointF(0, 0), false), -1);
    // Only the edge of the object's rectangle belongs to the shape. The middle is left out, so a
    // press there can go to the object beneath the box.
    QVERIFY(box.shape().contains(QPointF(0, 20)));
    QVERIFY(!box.shape().contains(QPointF(40, 20)));
}

void TestBoardItems::objectLayerReleaseSendsSelected()
{
    QGraphicsScene scene;
    BoardObjectLayer layer(&scene);
    QList<TestObject *> objects;
    QList<QSignalSpy *> spies;
    for (int i = 0; i < 4; ++i) {
        auto *object = new TestObject(&layer);
        // No creator is set on these objects, so the flag is given directly. Without it
        // setSelected(true) would have no effect.
        object->setFlag(QGraphicsItem::ItemIsSelectable);
        objects << object;
        spies << new QSignalSpy(object, &BoardStandardObject::modified);
    }
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    // A release with nothing selected must report no change. The second release then has to reach
    // each of the three selected objects once and leave out the fourth.
    layer.onMouseRelease(&release);
    for (QSignalSpy *spy : spies)
        QCOMPARE(spy->count(), 0);
    for (int i = 0; i < 3; ++i)
        objects.at(i)->setSelected(true);
    layer.onMouseRelease(&release);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(spies.at(i)->count(), 1);
    QCOMPARE(spies.at(3)->count(), 0);
    qDeleteAll(spies);
}

void TestBoardItems::selectionIndicatorReplaced()
{
    QGraphicsScene scene;
    BoardBoundingLayer layer(&scene);
    QPointer<BoardSelectionIndicator> first = layer.createSelectionIndicator(1);
    QCOMPARE(first->type(), 1);
    QCOMPARE(first->parentItem(), &layer);
    QPointer<BoardSelectionIndicator> second = layer.createSelectionIndicator(2);
    QCOMPARE(layer.selectionIndicator(), second.data());
    // The replaced indicator is only scheduled for deletion, so a handler still running in it can
    // finish. The layer already points to the new one.
    QVERIFY(first);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QVERIFY(second);
    // Deleted directly and not through the layer. The layer must notice this and give null, not a
    // dangling pointer.
    delete second.data();
    QVERIFY(!layer.selectionIndicator());
}

void TestBoardItems::indicatorLayerDoesNotScale()
{
    BoardTest::TestView view;
    BoardScene *scene = view.boardScene();
    scene->setSceneRect(0, 0, 960, 540);
    view.fitScene(1, 16.0 / 9);
    QCOMPARE(scene->objectLayer()->scaleX(), 0.5);
    QVERIFY(!scene->indicatorLayer()->isScaled());
    BoardPenIndicator indicator(scene->indicatorLayer());
    indicator.setPos(100, 100);
    // At the object layer's scale of 0.5 the same position would land on (50, 50). The indicator
    // layer is left unscaled, so an indicator's position is a scene position.
    QCOMPARE(indicator.scenePos(), QPointF(100, 100));
    QCOMPARE(scene->indicatorLayer()->zValue(), 103.0);
    QCOMPARE(scene->boundingLayer()->zValue(), 200.0);
}

void TestBoardItems::strokeSelectionClick()
{
    QGraphicsScene scene;
    scene.setItemIndexMethod(QGraphicsScene::NoIndex); // as the board scene does
    BoardLayer layer(false, &scene);
    auto *hit = new TestObject(&layer, QSizeF(20, 20));
    // The click square reaches from 100 to 105. An object at 103 overlaps it, one at 106 begins
    // just beyond it, and the one at 100 overlaps but declines to be selected.
    hit->setPos(103, 103);
    auto *beside = new TestObject(&layer, QSizeF(20, 20));
    beside->setPos(106, 106);
    auto *unselectable = new TestObject(&layer, QSizeF(20, 20));
    unselectable->setPos(100, 100);
    unselectable->selectable = false;

    auto *indicator = new BoardSelectionIndicator(2, &layer);
    QPointer<BoardSelectionIndicator> alive(indicator);
    QCOMPARE(indicator->rectItem()->pen().style(), Qt::DashLine);
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    leftMouse(press, QPointF(100, 100), QPointF(100, 100));
    // With type 2 the press already marks and dims what it covers. The removal waits for the
    // release, which also ends the indicator's own life through a deferred deletion.
    indicator->onMousePress(&press);
    // A click covers the 5 x 5 square at its position.
    QCOMPARE(indicator->marked(), QSet<BoardLayerObject *>{hit});
    QCOMPARE(hit->opacity(), 0.4);
    QCOMPARE(beside->opacity(), 1.0);
    QCOMPARE(unselectable->opacity(), 1.0);

    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    leftMouse(release, QPointF(100, 100), QPointF(100, 100));
    indicator->onMouseRelease(&release);
    QCOMPARE(hit->removals, 1);
    QCOMPARE(beside->removals, 0);
    QCOMPARE(unselectable->removals, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive);
}

void TestBoardItems::strokeSelectionDragBack()
{
    QGraphicsScene scene;
    scene.setItemIndexMethod(QGraphicsScene::NoIndex); // as the board scene does
    BoardLayer layer(false, &scene);
    auto *nearObject = new TestObject(&layer, QSizeF(20, 20));
    nearObject->setPos(30, 30);
    auto *farObject = new TestObject(&layer, QSizeF(20, 20));
    farObject->setPos(200, 200);
    BoardSelectionIndicator indicator(2, &layer);
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    leftMouse(move, QPointF(0, 0), QPointF(250, 250));
    indicator.onMouseMove(&move);
    QCOMPARE(indicator.marked().size(), 2);
    QCOMPARE(indicator.rect(), indicator.rectItem()->boundingRect());
    // The rectangle is built anew from the press point on every move. Drawn back to 100 x 100 it
    // no longer touches the object at (200, 200), which must lose its mark and its dimming.
    leftMouse(move, QPointF(0, 0), QPointF(100, 100));
    indicator.onMouseMove(&move);
    QCOMPARE(indicator.marked().size(), 1);
    QVERIFY(indicator.marked().contains(nearObject));
    QCOMPARE(farObject->opacity(), 1.0);
    QGraphicsSceneMouseEvent release(QEvent::GraphicsSceneMouseRelease);
    // This release carries no position, so the removal can only go by what the last move left
    // marked.
    indicator.onMouseRelease(&release);
    QCOMPARE(nearObject->removals, 1);
    QCOMPARE(farObject->removals, 0);
}

void TestBoardItems::objectSelectionActsOnMoves()
{
    QGraphicsScene scene;
    scene.setItemIndexMethod(QGraphicsScene::NoIndex); // as the board scene does
    BoardLayer layer(false, &scene);
    auto *object = new TestObject(&layer, QSizeF(20, 20));
    object->setPos(100, 100);
    // Type 1 works through the scene's selection, so the object needs the Qt flag, whereas type 2
    // keeps a set of marks of its own.
    object->setFlag(QGraphicsItem::ItemIsSelectable);
    BoardSelectionIndicator indicator(1, &layer);
    QCOMPARE(indicator.rectItem()->pen().style(), Qt::SolidLine);
    QCOMPARE(indicator.rectItem()->brush().color(), QColor(QStringLiteral("#4FDAE7EF")));
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    leftMouse(press, QPointF(102, 102), QPointF(102, 102));
    // The press is on the object and still selects nothing, unlike type 2. Here the selection
    // begins with the first move.
    indicator.onMousePress(&press);
    QVERIFY(scene.selectedItems().isEmpty());
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    leftMouse(move, QPointF(50, 50), QPointF(105, 105));
    indicator.onMouseMove(&move);
    QCOMPARE(scene.selectedItems(), QList<QGraphicsItem *>{object});
    QVERIFY(indicator.marked().isEmpty());
}

void TestBoardItems::mouseIndicator()
{
    QGraphicsScene scene;
    BoardLayer layer(true, &scene);
    BoardMouseIndicator indicator(&layer);
    QCOMPARE(indicator.pixmap().size(), QSize(32, 32));
    QCOMPARE(imageOf(indicator.pixmap()), imageOf(BoardPenImageCache::getInstance()->getPixmap(2)));
    // The 32 x 32 picture with a margin of 50 on every side: 32 + 100 = 132.
    QCOMPARE(indicator.rect(), QRectF(-50, -50, 132, 132));
    indicator.moveToPointer(QPointF(100, 100));
    // The picture is centred on the pointer, so half its size is taken off: 100 - 16 = 84.
    QCOMPARE(indicator.pos(), QPointF(84, 84));
}

void TestBoardItems::penIndicator()
{
    BoardGlobalData *data = BoardGlobalData::getInstance();
    QGraphicsScene scene;
    BoardLayer layer(false, &scene);
    BoardPenIndicator indicator(&layer);
    indicator.hide();
    BoardPenImageCache *cache = BoardPenImageCache::getInstance();
    QCOMPARE(imageOf(indicator.pixmap()), imageOf(cache->getPixmap(11))); // palette blue
    // Nothing is called on the indicator itself. It has to follow the global writing colour on its
    // own.
    data->setWritingColor(castToColor(4));
    QCOMPARE(imageOf(indicator.pixmap()), imageOf(cache->getPixmap(13)));
    data->setWritingColor(QColor(1, 2, 3)); // outside the palette: the picture stays
    QCOMPARE(imageOf(indicator.pixmap()), imageOf(cache->getPixmap(13)));

    QCOMPARE(indicator.hideTimer()->interval(), 2500);
    QVERIFY(indicator.hideTimer()->isSingleShot());
    indicator.penEvent(PenEvent(3, QPointF(1, 1), QPointF(40, 60), 0, 0.5));
    QVERIFY(indicator.isVisible());
    // The event carries two points, and the indicator goes to the second one. It was hidden
    // before, so the event also has to show it and start the timer.
    QCOMPARE(indicator.pos(), QPointF(40, 60));
    QVERIFY(indicator.hideTimer()->isActive());
    // The real interval has been checked above. One millisecond keeps the wait for the timeout
    // short.
    indicator.hideTimer()->setInterval(1);
    indicator.hideTimer()->start();
    QTRY_VERIFY(!indicator.isVisible());
}

// Up to 10 characters a name is shown whole; of a longer one the first 10 remain, followed by
// three dots. A writer who is not in the room gets an empty name and the same picture as the
// student.
void TestBoardItems::writingIndicatorNames_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("picture");
    QTest::newRow("teacher, 10 characters") << int(kTeacher) << QStringLiteral("abcdefghij") << 10;
    QTest::newRow("student, 11 characters") << int(kStudent) << QStringLiteral("abcdefghij...") << 11;
    QTest::newRow("not in the room") << 9999 << QString() << 11;
}

void TestBoardItems::writingIndicatorNames()
{
    QFETCH(int, writer);
    QFETCH(QString, name);
    QFETCH(int, picture);
    QGraphicsScene scene;
    BoardLayer layer(false, &scene);
    BoardWritingIndicator indicator(writer, &layer);
    QCOMPARE(indicator.name(), name);
    QCOMPARE(imageOf(indicator.pixmap()), imageOf(BoardPenImageCache::getInstance()->getPixmap(picture)));
    // The rectangle is the same in every row, so it does not depend on the length of the name.
    QCOMPARE(indicator.rect(), QRectF(-50, -50, 250, 200));
}

void TestBoardItems::writingIndicatorShowAt()
{
    QGraphicsScene scene;
    BoardLayer layer(false, &scene);
    BoardWritingIndicator indicator(int(kStudent), &layer);
    indicator.hide();
    QVERIFY(!indicator.textColour().isValid());
    BoardPenImageCache *cache = BoardPenImageCache::getInstance();
    indicator.showAt(4, QPointF(10, 20));
    QVERIFY(indicator.isVisible());
    QCOMPARE(indicator.pos(), QPointF(10, 20));
    QCOMPARE(indicator.textColour(), castToColor(4));
    QCOMPARE(imageOf(indicator.pixmap()), imageOf(cache->getPixmap(13)));
    // Code 0 turns the text black but leaves the picture of the previous colour, so text and
    // picture can differ after this call.
    indicator.showAt(0, QPointF(30, 40));
    QCOMPARE(indicator.colourCode(), 0);
    QCOMPARE(indicator.textColour(), QColor(Qt::black));
    QCOMPARE(imageOf(indicator.pixmap()), imageOf(cache->getPixmap(13)));

    QCOMPARE(indicator.hideTimer()->interval(), 500);
    QVERIFY(indicator.hideTimer()->isActive());
    // The shorter interval must survive the next showAt, which starts the timer again without
    // setting the interval anew.
    indicator.hideTimer()->setInterval(1);
    indicator.showAt(0, QPointF(30, 40));
    QTRY_VERIFY(!indicator.isVisible());
}

// Creates the application object before the test object. The widgets, pixmaps and posted events
// used above all need it.
QTEST_MAIN(TestBoardItems)
#include "tst_boarditems.moc"
