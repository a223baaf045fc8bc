/*
 * Replays mouse gestures on movable, scalable and resizable widgets and on a table's drag
 * delegate, then checks geometry, cursors and signals. A gesture is a press, some moves and a
 * release, sent synchronously, and the order matters because each widget keeps its gesture state
 * between events. Local and global positions are passed separately: plain moves are steered by the
 * global one, scaling and resizing by the local one. Two small subclasses supply the overrides the
 * drag delegate and the scalable widget need.
 */
#include "moveablewidget.h"
#include "resizablewidget.h"
#include "scalablewidget.h"
#include "scalehelper.h"
#include "tabledragdelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {
// The button is the one that caused the event and buttons is the set held after it. A move
// therefore passes NoButton with LeftButton held, and a left release passes LeftButton with
// NoButton.
void mouse(QWidget *w, QEvent::Type type, const QPoint &pos, const QPoint &global,
           Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Drags a widget by steps of the given global delta.
void drag(QWidget *w, int steps, const QPoint &step)
{
    // The starting point is arbitrary; only the differences count. The local position stays at (5,
    // 5) because a widget that follows the pointer keeps it over the same spot.
    QPoint global(1000, 1000);
    mouse(w, QEvent::MouseButtonPress, QPoint(5, 5), global, Qt::LeftButton, Qt::LeftButton);
    for (int i = 0; i < steps; ++i) {
        global += step;
        mouse(w, QEvent::MouseMove, QPoint(5, 5), global, Qt::NoButton, Qt::LeftButton);
    }
    mouse(w, QEvent::MouseButtonRelease, QPoint(5, 5), global, Qt::LeftButton, Qt::NoButton);
}

// Fills in the delegate's hooks with the least that a drag needs and records the drops instead of
// acting on them.
class FileDragDelegate : public KX::TableDragDelegate
{
public:
    using KX::TableDragDelegate::TableDragDelegate;
    // Target rows in the order they were dropped on; empty means that no drop was accepted.
    QList<int> drops;
    void createDragWidget() override
    {
        // Being a child of the viewport, the drag widget is positioned in viewport coordinates,
        // the same ones the mouse events use, and is deleted with the viewport.
        m_dragWidget = new QWidget(view()->viewport());
        m_dragWidget->resize(dragWidgetSize());
        m_dragWidget->hide();
    }
    void updateDragWidget() override {}
    void onMouseEntered(QModelIndex) override {}
    QSize dragWidgetSize() override { return QSize(22, 22); }
    void dropOn(QModelIndex target) override { drops << target.row(); }
    // Row 3 is the one that refuses to be dragged; the last row of the drop table relies on it.
    bool canDrag(QModelIndex index) override { return index.row() != 3; }
};

class Scalable : public KX::ScalableWidget
{
public:
    using KX::ScalableWidget::ScalableWidget;
    // Adds no condition of its own: a press starts scaling exactly when beginScale accepts it.
    bool startScale(QMouseEvent *event) override { return beginScale(event); }
};
} // namespace

class TestMoveables : public QObject
{
    Q_OBJECT
private slots:
    void boundedDragStopsShortOfTheEdge_data();
    void boundedDragStopsShortOfTheEdge();
    void clampTopOffAllowsAbove();
    void boundarySignals();
    void tableDragDistance_data();
    void tableDragDistance();
    void tableDropTargets_data();
    void tableDropTargets();
    void scalableKeepsAspectInsideParent();
    void resizableMovesByTitleEvenWhenNotResizable();
    void resizableResizesFromCorner();
};

// The widget starts at x = 290, is 100 wide and is bounded at 400. Steps of 1 carry it to 299,
// since the step to 300 would bring its edge to the bound. A step of 25 would give 315, so it is
// dropped whole instead of being shortened, and the widget stays at 290.
void TestMoveables::boundedDragStopsShortOfTheEdge_data()
{
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("endX");
    QTest::newRow("slow drag") << 40 << 1 << 299;
    QTest::newRow("fast drag") << 3 << 25 << 290;
}

void TestMoveables::boundedDragStopsShortOfTheEdge()
{
    QFETCH(int, steps);
    QFETCH(int, step);
    QFETCH(int, endX);
    QWidget parent;
    parent.resize(400, 300);
    auto *w = new KX::MoveableWidget(&parent);
    w->setGeometry(290, 10, 100, 50);
    w->setBoundingRect(QRect(0, 0, 400, 300));
    QSignalSpy moved(w, &KX::MoveableWidget::moved);
    drag(w, steps, QPoint(step, 0));
    QCOMPARE(w->x(), endX);
    // One signal per gesture, however many steps it had. The fast drag gets one too, although the
    // widget ends where it began.
    QCOMPARE(moved.count(), 1);

    // The left edge likewise: a step below 0 is dropped.
    w->move(3, 10);
    // 3 - 5 = -2 lies outside the bounds, so the widget keeps its place.
    drag(w, 1, QPoint(-5, 0));
    QCOMPARE(w->x(), 3);
}

void TestMoveables::clampTopOffAllowsAbove()
{
    QWidget parent;
    parent.resize(400, 300);
    auto *w = new KX::MoveableWidget(&parent);
    w->setGeometry(50, 5, 100, 50);
    w->setBoundingRect(QRect(0, 0, 400, 300));
    // The step would lead to 5 - 20 = -15, above the bounds. It is refused while the top is
    // clamped and taken in full once the clamp is off.
    drag(w, 1, QPoint(0, -20));
    QCOMPARE(w->y(), 5);
    w->setClampTop(false);
    drag(w, 1, QPoint(0, -20));
    QCOMPARE(w->y(), -15);

    w->setMovable(false);
    drag(w, 1, QPoint(30, 0));
    QCOMPARE(w->x(), 50);
}

void TestMoveables::boundarySignals()
{
    QWidget parent;
    parent.resize(400, 300);
    auto *w = new KX::MoveableWidget(&parent);
    w->setGeometry(10, 100, 50, 50);
    w->setBoundaryY(120);
    // The widget covers y from 100 to 149 and so straddles the line at 120, yet it counts as
    // above: the top edge decides.
    QVERIFY(w->isAboveBoundary());
    QSignalSpy lower(w, &KX::MoveableWidget::moveToBoudingLower);
    QSignalSpy upper(w, &KX::MoveableWidget::moveToBoudingUpper);
    // The top goes from 100 to 130 and back, crossing 120 once each way, and each crossing emits
    // only the signal for its direction.
    drag(w, 1, QPoint(0, 30));
    QCOMPARE(lower.count(), 1);
    QVERIFY(!w->isAboveBoundary());
    drag(w, 1, QPoint(0, -30));
    QCOMPARE(upper.count(), 1);
    w->setBoundarySignalsBlocked(true);
    // The line is crossed again, but the count stays at 1 because the signals are blocked.
    drag(w, 1, QPoint(0, 30));
    QCOMPARE(lower.count(), 1);
}

// The drag widget appears from 6 pixels on, along either axis and in either direction; 5 is still
// taken as a click.
void TestMoveables::tableDragDistance_data()
{
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<bool>("shown");
    QTest::newRow("5 px across") << QPoint(5, 0) << false;
    QTest::newRow("5 px down") << QPoint(0, 5) << false;
    QTest::newRow("6 px across") << QPoint(6, 0) << true;
    QTest::newRow("6 px up") << QPoint(0, -6) << true;
}

void TestMoveables::tableDragDistance()
{
    QFETCH(QPoint, move);
    QFETCH(bool, shown);
    QStandardItemModel model(5, 2);
    QTableView view;
    view.setModel(&model);
    view.resize(300, 300);
    view.show();
    auto *delegate = new FileDragDelegate(&view);
    // An item view gets its mouse input through the viewport, so the filter has to sit there and
    // not on the view.
    view.viewport()->installEventFilter(delegate);
    QWidget *viewport = view.viewport();
    const QPoint start = view.visualRect(model.index(1, 0)).center();
    mouse(viewport, QEvent::MouseButtonPress, start, viewport->mapToGlobal(start), Qt::LeftButton,
          Qt::LeftButton);
    // The press alone already creates the drag widget and stores the index; only showing it waits
    // for the distance.
    QVERIFY(delegate->dragWidget());
    QVERIFY(delegate->draggedIndex().isValid());
    mouse(viewport, QEvent::MouseMove, start + move, viewport->mapToGlobal(start + move), Qt::NoButton,
          Qt::LeftButton);
    QCOMPARE(delegate->dragWidget()->isVisible(), shown);
    if (shown)
        QCOMPARE(delegate->dragWidget()->pos(), start + move);
}

// The drops column lists the rows expected to reach dropOn. Targets are compared by row, so
// another cell of the dragged row counts as the row itself and yields no drop.
void TestMoveables::tableDropTargets_data()
{
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<int>("toRow");
    QTest::addColumn<int>("toColumn");
    QTest::addColumn<bool>("outside");
    QTest::addColumn<QList<int>>("drops");
    QTest::newRow("onto another row") << 1 << 2 << 0 << false << QList<int>{2};
    QTest::newRow("onto itself") << 1 << 1 << 0 << false << QList<int>();
    QTest::newRow("onto its own other cell") << 1 << 1 << 1 << false << QList<int>();
    QTest::newRow("outside every row") << 1 << 0 << 0 << true << QList<int>();
    QTest::newRow("row that may not be dragged") << 3 << 0 << 0 << false << QList<int>();
}

void TestMoveables::tableDropTargets()
{
    QFETCH(int, fromRow);
    QFETCH(int, toRow);
    QFETCH(int, toColumn);
    QFETCH(bool, outside);
    QFETCH(QList<int>, drops);
    QStandardItemModel model(5, 2);
    QTableView view;
    view.setModel(&model);
    view.resize(400, 400);
    view.show();
    auto *delegate = new FileDragDelegate(&view);
    QWidget *viewport = view.viewport();
    viewport->installEventFilter(delegate);
    const QPoint from = view.visualRect(model.index(fromRow, 0)).center();
    // Five rows end well above the bottom of a 400-pixel view, so a point 5 pixels from the bottom
    // edge has no index under it.
    const QPoint to = outside ? QPoint(5, viewport->height() - 5)
                              : view.visualRect(model.index(toRow, toColumn)).center();
    mouse(viewport, QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton);
    // Moves past the drag distance first. When a row is dropped onto itself the target equals the
    // starting point, so without this detour no drag would begin and the case would prove nothing.
    const QPoint far = from + QPoint(20, 0);
    mouse(viewport, QEvent::MouseMove, far, viewport->mapToGlobal(far), Qt::NoButton, Qt::LeftButton);
    mouse(viewport, QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton);
    mouse(viewport, QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(delegate->drops, drops);
    // The release clears the dragged index whether or not a drop took place, so the next press
    // starts fresh.
    QVERIFY(!delegate->draggedIndex().isValid());
    // A row that refuses to be dragged may leave no drag widget at all, hence the check.
    if (delegate->dragWidget())
        QVERIFY(!delegate->dragWidget()->isVisible());
}

void TestMoveables::scalableKeepsAspectInsideParent()
{
    QWidget parent;
    parent.resize(640, 400);
    // The size given here is both the minimum and the source of the 16:9 ratio, and the widget
    // starts out at exactly that size.
    auto *w = new Scalable(QSize(160, 90), &parent);
    w->setGeometry(100, 100, 160, 90);
    QSignalSpy changed(w, &KX::ScalableWidget::geometryChanged);
    // Bottom-right corner, dragged out and down.
    const QPoint corner(155, 85);
    mouse(w, QEvent::MouseButtonPress, corner, w->mapToGlobal(corner), Qt::LeftButton, Qt::LeftButton);
    QVERIFY(w->isScaling());
    QCOMPARE(w->scaler()->corner(), int(KX::ScaleHelper::BottomRight));
    mouse(w, QEvent::MouseMove, QPoint(320, 120), QPoint(), Qt::NoButton, Qt::LeftButton);
    // Dragging the bottom-right corner must leave the opposite corner where it was.
    QCOMPARE(w->geometry().topLeft(), QPoint(100, 100));
    // An exact 16:9 size gives 0, and one pixel of height is worth 16, so the limit allows for
    // rounding to whole pixels. 200 by 112, for instance, gives 1800 - 1792 = 8.
    QVERIFY(qAbs(w->width() * 9 - w->height() * 16) <= 16);
    QVERIFY(w->width() >= 160);
    // Far beyond the parent: it stops at the parent's edge, still 16:9.
    mouse(w, QEvent::MouseMove, QPoint(2000, 2000), QPoint(), Qt::NoButton, Qt::LeftButton);
    // From (100, 100) there is room for 540 by 300. At 16:9 a height of 300 allows a width of
    // about 533, so the bottom edge is reached before the right one.
    QVERIFY(parent.rect().contains(w->geometry()));
    QVERIFY(qAbs(w->width() * 9 - w->height() * 16) <= 16);
    // Smaller than the minimum: the minimum.
    mouse(w, QEvent::MouseMove, QPoint(10, 10), QPoint(), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(w->size(), QSize(160, 90));
    mouse(w, QEvent::MouseMove, QPoint(200, 150), QPoint(), Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, QPoint(200, 150), QPoint(), Qt::LeftButton, Qt::NoButton);
    // Four moves changed the geometry along the way, but listeners hear of the gesture once.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!w->isScaling());
}

void TestMoveables::resizableMovesByTitleEvenWhenNotResizable()
{
    QWidget parent;
    parent.resize(600, 400);
    KX::ResizableWidget *w = new KX::ResizableWidget(4, 30, &parent, QSize(200, 150));
    w->move(50, 50);
    w->setResizable(false);
    QSignalSpy moved(w, &KX::ResizableWidget::moved);
    QSignalSpy resized(w, &KX::ResizableWidget::resized);
    // Hovering a border shows the arrow when the widget is not resizable.
    mouse(w, QEvent::MouseMove, QPoint(1, 70), w->mapToGlobal(QPoint(1, 70)), Qt::NoButton, Qt::NoButton);
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
    mouse(w, QEvent::MouseButtonPress, QPoint(1, 70), QPoint(500, 500), Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!w->isResizing());
    // Ends the first gesture, so that the title press below starts from a clean state.
    mouse(w, QEvent::MouseButtonRelease, QPoint(1, 70), QPoint(500, 500), Qt::LeftButton, Qt::NoButton);

    mouse(w, QEvent::MouseButtonPress, QPoint(100, 15), QPoint(500, 500), Qt::LeftButton, Qt::LeftButton);
    QVERIFY(w->isMoving());
    mouse(w, QEvent::MouseMove, QPoint(120, 25), QPoint(520, 510), Qt::NoButton, Qt::LeftButton);
    // The global position went from (500, 500) to (520, 510), and that offset of (20, 10) is added
    // to (50, 50).
    QCOMPARE(w->pos(), QPoint(70, 60));
    mouse(w, QEvent::MouseButtonRelease, QPoint(120, 25), QPoint(520, 510), Qt::LeftButton, Qt::NoButton);
    // Two press and release pairs were sent, but only the title drag counts as a move.
    QCOMPARE(moved.count(), 1);
    QCOMPARE(resized.count(), 0);
    QCOMPARE(w->size(), QSize(200, 150));
}

void TestMoveables::resizableResizesFromCorner()
{
    QWidget parent;
    parent.resize(600, 400);
    auto *w = new KX::ResizableWidget(4, 30, &parent, QSize(200, 150), QSize(100, 80));
    w->move(50, 50);
    // (198, 148) is two pixels from the far corner of a 200 by 150 widget. (100, 1) lies in the
    // title's rows as well, so the border takes precedence over the title.
    QCOMPARE(w->hitTest(QPoint(198, 148)), int(KX::ResizableWidget::BottomRight));
    QCOMPARE(w->hitTest(QPoint(100, 1)), int(KX::ResizableWidget::Top));
    QCOMPARE(w->hitTest(QPoint(100, 20)), int(KX::ResizableWidget::Title));
    QCOMPARE(w->hitTest(QPoint(100, 100)), int(KX::ResizableWidget::NoRegion));
    QSignalSpy resized(w, &KX::ResizableWidget::resized);
    mouse(w, QEvent::MouseButtonPress, QPoint(198, 148), QPoint(), Qt::LeftButton, Qt::LeftButton);
    // The press does not touch the cursor; the first move sets the diagonal shape.
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
    mouse(w, QEvent::MouseMove, QPoint(248, 168), QPoint(), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(w->cursor().shape(), Qt::SizeFDiagCursor);
    // The pointer's pixel becomes the last one inside the widget, so local (248, 168) gives a size
    // of 249 by 169.
    QCOMPARE(w->geometry(), QRect(50, 50, 249, 169));
    // The minimum size holds and the top-left corner stays put.
    mouse(w, QEvent::MouseMove, QPoint(10, 10), QPoint(), Qt::NoButton, Qt::LeftButton);
    // The pointer asks for 11 by 11, and the minimum of 100 by 80 wins.
    QCOMPARE(w->geometry(), QRect(50, 50, 100, 80));
    mouse(w, QEvent::MouseButtonRelease, QPoint(10, 10), QPoint(), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(resized.count(), 1);
}

// Creates the QApplication that widgets require and runs the slots. The .moc include after it is
// needed because a Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(TestMoveables)
#include "tst_moveables.moc"
