/*
 * Drives two event handlers and checks the hit regions, cursors, clicks, states, drags and resizes
 * they produce. HandlerWindow gets simulated events through QApplication::sendEvent, mostly by way
 * of Pointer, so the handler sees them before the widget's own event methods. Tile instead passes
 * events straight to the do... methods of its handler and limits drags to its parent's rectangle.
 * Edge regions exist only after a resize event has arrived, so tests that use them show the window
 * or the tile's parent first. Clamping is checked with deliberately huge pointer moves.
 */
#include "pueventhandler.h"
#include "puhovereventhandler.h"

#include <QApplication>
#include <QCursor>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QtTest>

namespace {
// A widget that is its own handler. ownPresses and ownResizes count the events the handler lets
// through to the widget; clicks and doubleClicks record what the handler reports.
class HandlerWindow : public QWidget, public PUEventHandler
{
public:
    // Bases are built in the order they are declared, so the QWidget part already exists when the
    // handler receives this.
    explicit HandlerWindow(QWidget *parent = nullptr) : QWidget(parent), PUEventHandler(this) {}
    void doClicked() override { ++clicks; }
    void doubleClicked(const QPoint &pos) override { doubleClicks << pos; }
    bool isEventEnabled() override { return enabled; }

    int clicks = 0;
    QList<QPoint> doubleClicks;
    // Read by isEventEnabled(), so a test can switch event handling off while the window is
    // showing.
    bool enabled = true;
    int ownPresses = 0;
    int ownResizes = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++ownPresses; }
    void resizeEvent(QResizeEvent *) override { ++ownResizes; }
};

// Drives a window with a simulated pointer at a global position.
struct Pointer
{
    QWidget *w;
    // Kept in global coordinates because a drag moves the window under the pointer; a stored local
    // position would go stale.
    QPoint global;

    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // Worked out anew for each event from where the window is now, as it may have moved since
        // the last one.
        const QPoint local = w->mapFromGlobal(global);
        QMouseEvent e(type, local, global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Takes a local position and sets the global one, so each press starts a fresh drag from
    // there.
    void press(const QPoint &local, Qt::MouseButton b = Qt::LeftButton)
    {
        global = w->mapToGlobal(local);
        send(QEvent::MouseButtonPress, b, b);
    }
    // A mouse move with the button held; Qt turns it into the hover move the handler follows.
    void moveBy(int dx, int dy)
    {
        // Moves add up from the last position: a press at global (150, 150) and moveBy(30, 20),
        // then moveBy(-10, 5), end at (170, 175).
        global += QPoint(dx, dy);
        // A move reports no button of its own, only the held one, as Qt does. The left button is
        // reported as held even after release().
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    }
    // No buttons are left held after a release, so the last argument is NoButton.
    void release(Qt::MouseButton b = Qt::LeftButton) { send(QEvent::MouseButtonRelease, b, Qt::NoButton); }
};

// Sends a hover move directly, with no button involved. Old and new position are the same, so the
// handler can judge only by where the pointer is.
void hover(QWidget *w, const QPoint &local)
{
    QHoverEvent e(QEvent::HoverMove, local, local);
    QApplication::sendEvent(w, &e);
}

// Excludes areas the desktop reserves, such as a task bar, so the expected limits follow the
// machine the test runs on.
QRect avail() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// A child widget with its handler, both move and resize switched off at first. The counters show
// which callbacks the handler made.
class Tile : public QWidget, public PUHoverEventHandler
{
public:
    explicit Tile(QWidget *parent) : QWidget(parent), PUHoverEventHandler(this) {}
    // The parent's rectangle is in the same coordinates as the tile's geometry, so the two can be
    // compared directly.
    QRect resizeBounds() override { ++boundsCalls; return parentWidget()->rect(); }
    QRect moveBounds() override { ++boundsCalls; return parentWidget()->rect(); }
    void dragFinished() override { ++finished; }
    void moved() override { ++moves; }
    bool isResizable() override { return resizable; }
    bool isMoveable() override { return moveable; }

    bool resizable = false;
    bool moveable = false;
    int boundsCalls = 0;
    int finished = 0;
    int moves = 0;

    void press(const QPoint &p)
    {
        QMouseEvent e(QEvent::MouseButtonPress, p, mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        doMouseButtonPress(&e);
        m_last = p;
    }
    // Positions are in the tile's coordinates at the time of the move, as Qt delivers them.
    void moveBy(int dx, int dy)
    {
        // The global point is fixed before the handler runs, because the handler may move the tile
        // and so shift its local coordinates.
        const QPoint global = mapToGlobal(m_last) + QPoint(dx, dy);
        const QPoint local = mapFromGlobal(global);
        QHoverEvent e(QEvent::HoverMove, local, local);
        doHoverMove(&e);
        // Converts the same global point back after a possible move. With the tile at (50, 50) and
        // a press at (50, 40), moveBy(20, 10) sends local (70, 50); once the tile is at (70, 60),
        // the point is local (50, 40) again.
        m_last = mapFromGlobal(global);
    }
    void release()
    {
        // A plain QEvent carries neither button nor position, so the handler must finish a drag
        // from what it stored earlier.
        QEvent e(QEvent::MouseButtonRelease);
        doMouseButtonRelease(&e);
    }

protected:
    void resizeEvent(QResizeEvent *e) override { doResize(e); }

private:
    QPoint m_last;
};
} // namespace

class TestPUEventHandler : public QObject
{
    Q_OBJECT
private slots:
    void regions_data();
    void regions();
    void noRegionsBeforeLayoutOrWhenFixed();
    void hoverCursor_data();
    void hoverCursor();
    void nativeHitTestCode_data();
    void nativeHitTestCode();
    void nativeEventIgnoredHere();
    void clickReleaseAnywhere();
    void rightClickDoesNothing();
    void doubleClickLeftOnly();
    void disabledEventsConsumedResizeStillArrives();
    void state();
    void dragMoves();
    void dragClamps_data();
    void dragClamps();
    void edgeResizesInnerMoves();
    void leftEdgeClamps();
    void bottomAndRightEdges();
    void hoverHandlerInert();
    void hoverHandlerMoves();
    void hoverHandlerResizes();

private:
    void showWindow(HandlerWindow &w, const QRect &geometry);
};

// Shows the window and confirms it really has the requested geometry, since the tests compute
// expected positions from it.
void TestPUEventHandler::showWindow(HandlerWindow &w, const QRect &geometry)
{
    // Without a frame, pos() and the top-left of geometry() agree, and the tests use both.
    // Changing the flags hides a widget, so this comes before show().
    w.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    w.setGeometry(geometry);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.geometry(), geometry);
}

void TestPUEventHandler::regions_data()
{
    // Regions are sums: left 2, right 4, top 8, bottom 16. Top-left is 2 + 8 = 10 and bottom-right
    // 4 + 16 = 20. The inner area is 32 and a point outside gives 0.
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("region");
    // A 100 x 80 widget with 8-px edges.
    QTest::newRow("top-left corner") << QPoint(0, 0) << 10;
    QTest::newRow("top-left corner end") << QPoint(7, 7) << 10;
    // Edges cover x from 0 to 7 on the left and from 92 (100 - 8) on the right, so 8 and 91 are
    // the outermost inner columns.
    QTest::newRow("x = 8 is inside") << QPoint(8, 40) << 32;
    QTest::newRow("left edge") << QPoint(0, 8) << 2;
    QTest::newRow("left edge last row") << QPoint(7, 71) << 2;
    QTest::newRow("bottom-left corner") << QPoint(0, 72) << 18;
    QTest::newRow("top edge") << QPoint(8, 0) << 8;
    QTest::newRow("top-right corner") << QPoint(92, 0) << 12;
    QTest::newRow("right edge") << QPoint(99, 40) << 4;
    QTest::newRow("right edge start") << QPoint(92, 40) << 4;
    QTest::newRow("inner before right edge") << QPoint(91, 40) << 32;
    QTest::newRow("bottom edge") << QPoint(50, 79) << 16;
    QTest::newRow("bottom-right corner") << QPoint(99, 79) << 20;
    // The last column is 99, so x = 100 is already one past the widget.
    QTest::newRow("outside") << QPoint(100, 40) << 0;
}

void TestPUEventHandler::regions()
{
    QFETCH(QPoint, pos);
    QFETCH(int, region);
    HandlerWindow w;
    w.setResizable(true);
    showWindow(w, QRect(50, 50, 100, 80));
    QCOMPARE(w.hitTest(pos), region);
}

void TestPUEventHandler::noRegionsBeforeLayoutOrWhenFixed()
{
    HandlerWindow w;
    w.setResizable(true);
    w.resize(100, 80); // no resize event reaches a widget that was never shown
    QCOMPARE(w.hitTest(QPoint(0, 0)), 0);
    showWindow(w, QRect(50, 50, 100, 80));
    // Showing the window delivered the resize event that lays out the regions.
    QCOMPARE(w.hitTest(QPoint(0, 0)), 10);
    w.setResizable(false);
    // Turning resizing off hides the regions even though they were laid out before.
    QCOMPARE(w.hitTest(QPoint(0, 0)), 0);
}

// Opposite corners share a diagonal cursor and opposite edges a straight one. Inside, the shape
// depends on the hand cursor setting.
void TestPUEventHandler::hoverCursor_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("hand");
    QTest::addColumn<int>("shape");
    QTest::newRow("top-left") << QPoint(3, 3) << false << int(Qt::SizeFDiagCursor);
    QTest::newRow("bottom-right") << QPoint(97, 77) << false << int(Qt::SizeFDiagCursor);
    QTest::newRow("top-right") << QPoint(97, 3) << false << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-left") << QPoint(3, 77) << false << int(Qt::SizeBDiagCursor);
    QTest::newRow("left") << QPoint(3, 40) << false << int(Qt::SizeHorCursor);
    QTest::newRow("right") << QPoint(97, 40) << false << int(Qt::SizeHorCursor);
    QTest::newRow("top") << QPoint(50, 3) << false << int(Qt::SizeVerCursor);
    QTest::newRow("bottom") << QPoint(50, 77) << false << int(Qt::SizeVerCursor);
    QTest::newRow("x = 8 arrow") << QPoint(8, 40) << false << int(Qt::ArrowCursor);
    QTest::newRow("inner hand") << QPoint(50, 40) << true << int(Qt::PointingHandCursor);
}

void TestPUEventHandler::hoverCursor()
{
    QFETCH(QPoint, pos);
    QFETCH(bool, hand);
    QFETCH(int, shape);
    HandlerWindow w;
    w.setResizable(true);
    w.setHandCursor(hand);
    showWindow(w, QRect(50, 50, 100, 80));
    // A shape that no row expects, so the test passes only if the hover move really changed the
    // cursor.
    w.setCursor(Qt::WaitCursor);
    hover(&w, pos);
    QCOMPARE(int(w.cursor().shape()), shape);
}

void TestPUEventHandler::nativeHitTestCode_data()
{
    // These codes are separate from the region sums in regions_data(): 10 means the left edge here
    // but the top-left corner there.
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("code");
    QTest::newRow("top-left") << QPoint(0, 0) << 13;
    QTest::newRow("bottom-left") << QPoint(7, 79) << 16;
    QTest::newRow("top-right") << QPoint(93, 7) << 14;
    QTest::newRow("bottom-right") << QPoint(99, 73) << 17;
    QTest::newRow("left") << QPoint(7, 40) << 10;
    QTest::newRow("right") << QPoint(93, 40) << 11;
    // The far sides begin one pixel later than in hitTest(): with width 100 and edge 8, x must be
    // greater than 92, so 93 is right and 92 is not, while hitTest() counts 92 as right.
    QTest::newRow("x = w - e is not right") << QPoint(92, 40) << 0;
    QTest::newRow("top") << QPoint(50, 7) << 12;
    QTest::newRow("bottom") << QPoint(50, 73) << 15;
    QTest::newRow("y = h - e is not bottom") << QPoint(50, 72) << 0;
    QTest::newRow("inner") << QPoint(8, 8) << 0;
}

void TestPUEventHandler::nativeHitTestCode()
{
    QFETCH(QPoint, pos);
    QFETCH(int, code);
    QCOMPARE(PUEventHandler::nativeHitTestCode(pos, QSize(100, 80), 8), code);

    HandlerWindow w;
    showWindow(w, QRect(50, 50, 100, 80));
    // Starts at -1 so that the comparison with 0 proves the call wrote the result even though it
    // returned false.
    long result = -1;
    QVERIFY(!w.nativeHitTest(w.mapToGlobal(pos), &result)); // not resizable
    QCOMPARE(result, 0L);
    w.setResizable(true);
    // The position goes in as global coordinates, and the return value tells whether an edge or
    // corner was hit.
    QCOMPARE(w.nativeHitTest(w.mapToGlobal(pos), &result), code != 0);
    QCOMPARE(result, long(code));
}

void TestPUEventHandler::nativeEventIgnoredHere()
{
    HandlerWindow w;
    w.setResizable(true);
    long result = 0;
    // Qualified because QWidget, the other base, also has a nativeEvent(). The message is null,
    // and both event types must be answered with false.
    QVERIFY(!w.PUEventHandler::nativeEvent("xcb_generic_event_t", nullptr, &result));
    QVERIFY(!w.PUEventHandler::nativeEvent("windows_generic_MSG", nullptr, &result));
}

// A click needs a press inside, but the release may happen anywhere.
void TestPUEventHandler::clickReleaseAnywhere()
{
    HandlerWindow w;
    w.setClickable(true);
    showWindow(w, QRect(50, 50, 100, 80));
    Pointer p{&w, {}};
    p.press(QPoint(50, 40));
    QCOMPARE(w.ownPresses, 0); // consumed by the handler
    // State 2 is pressed; it returns to 0 once the button is released.
    QCOMPARE(w.state(), 2);
    // Moves the pointer without sending a move event, so the handler first learns of the new
    // position from the release.
    p.global = QPoint(700, 500); // far outside the widget
    p.release();
    QCOMPARE(w.clicks, 1);
    QCOMPARE(w.state(), 0);
    p.release(); // a release without a press does not click
    QCOMPARE(w.clicks, 1);
}

void TestPUEventHandler::rightClickDoesNothing()
{
    HandlerWindow w;
    w.setClickable(true);
    showWindow(w, QRect(50, 50, 100, 80));
    Pointer p{&w, {}};
    p.press(QPoint(50, 40), Qt::RightButton);
    QCOMPARE(w.state(), 0);
    p.release(Qt::RightButton);
    QCOMPARE(w.clicks, 0);
    // Not clickable: a left click reports nothing either.
    w.setClickable(false);
    // The same window now gets the left button, so the missing click comes from the clickable
    // setting and not from the button.
    p.press(QPoint(50, 40));
    p.release();
    QCOMPARE(w.clicks, 0);
}

// Double clicks are reported although the window was never made clickable.
void TestPUEventHandler::doubleClickLeftOnly()
{
    HandlerWindow w;
    showWindow(w, QRect(50, 50, 100, 80));
    QMouseEvent right(QEvent::MouseButtonDblClick, QPoint(5, 6), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    // sendEvent() returning true shows that the right double click was taken, even though
    // doubleClicked() is not called for it.
    QVERIFY(QApplication::sendEvent(&w, &right));
    QVERIFY(w.doubleClicks.isEmpty());
    QMouseEvent left(QEvent::MouseButtonDblClick, QPoint(5, 6), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &left);
    QCOMPARE(w.doubleClicks, QList<QPoint>{QPoint(5, 6)});
}

// With events disabled the handler swallows mouse input, so neither the handler nor the widget
// reacts, but resize events still pass.
void TestPUEventHandler::disabledEventsConsumedResizeStillArrives()
{
    HandlerWindow w;
    // Moving, resizing and clicking are all on, so only the disabled flag can explain why nothing
    // happens below.
    w.setMoveable(true);
    w.setResizable(true);
    w.setClickable(true);
    showWindow(w, QRect(50, 50, 100, 80));
    w.enabled = false;
    Pointer p{&w, {}};
    p.press(QPoint(50, 40));
    p.moveBy(30, 30);
    hover(&w, QPoint(2, 2));
    p.release();
    QCOMPARE(w.geometry(), QRect(50, 50, 100, 80));
    QCOMPARE(w.clicks, 0);
    QCOMPARE(w.ownPresses, 0);
    // Showing the window may already have caused resize events, so the check compares with the
    // count up to here.
    const int resizes = w.ownResizes;
    w.resize(120, 90);
    QCOMPARE(w.ownResizes, resizes + 1);
}

// Checks the states and their priority: disabled (3) beats checked or pressed (2), which beats
// hovered (1); otherwise the state is 0.
void TestPUEventHandler::state()
{
    HandlerWindow w;
    w.setHoverable(true);
    w.setClickable(true);
    showWindow(w, QRect(50, 50, 100, 80));
    QCOMPARE(w.state(), 0);

    // The real cursor is moved because the hovered state needs two things: an enter event and a
    // cursor that lies over the widget.
    QCursor::setPos(w.mapToGlobal(QPoint(50, 40)));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&w, &enter);
    QCOMPARE(w.state(), 1);
    // A hovered flag left behind without a leave event does not show.
    QCursor::setPos(QPoint(700, 500));
    QCOMPARE(w.state(), 0);
    // The cursor is put back inside first, so the 0 after clearHover() comes from the cleared flag
    // and not from the cursor's position.
    QCursor::setPos(w.mapToGlobal(QPoint(50, 40)));
    w.clearHover();
    QCOMPARE(w.state(), 0);

    // Forced hover needs no enter event, as the hovered flag has just been cleared.
    w.setForceHover(true);
    QCOMPARE(w.state(), 1);
    // Forced hover stays on, and so does checked in the next step, so each new state must win over
    // the ones before it.
    w.setChecked(true);
    QCOMPARE(w.state(), 2);
    w.setEnabled(false);
    QCOMPARE(w.state(), 3);
    w.setEnabled(true);
    w.setChecked(false);
    w.setForceHover(false);

    // Reset hover on release: the release clears the hovered flag.
    QApplication::sendEvent(&w, &enter);
    w.setResetHoverOnRelease(true);
    Pointer p{&w, {}};
    p.press(QPoint(50, 40));
    QCOMPARE(w.state(), 2);
    p.release();
    // The real cursor is still inside, since Pointer does not move it. Without the reset, the
    // state would fall back to 1.
    QCOMPARE(w.state(), 0);
}

void TestPUEventHandler::dragMoves()
{
    HandlerWindow w;
    w.setMoveable(true);
    showWindow(w, QRect(100, 100, 200, 150));
    Pointer p{&w, {}};
    p.press(QPoint(50, 50));
    p.moveBy(30, 20);
    // The window follows the pointer's offset from the press: (100, 100) + (30, 20).
    QCOMPARE(w.pos(), QPoint(130, 120));
    p.moveBy(-10, 5);
    QCOMPARE(w.pos(), QPoint(120, 125));
    p.release();
    // This move still reports the left button as held, so the handler must go by its own record
    // that the drag has ended.
    p.moveBy(40, 40); // released: no more moving
    QCOMPARE(w.pos(), QPoint(120, 125));
}

void TestPUEventHandler::dragClamps_data()
{
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QPoint>("expected");
    // QRect::bottom() and right() give the last row and column inside, not one past them.
    const QRect a = avail();
    // 200 x 150 window at (100, 100).
    QTest::newRow("far down") << QPoint(0, 5000) << QPoint(100, a.bottom() - 18);
    QTest::newRow("far up") << QPoint(0, -5000) << QPoint(100, a.top());
    // Part of the window must stay reachable. With the available left at 0, x = 0 + 18 - 200 =
    // -182, which leaves columns 0 to 17 on the screen.
    QTest::newRow("far left") << QPoint(-5000, 0) << QPoint(a.left() + 18 - 200, 100);
    QTest::newRow("far right") << QPoint(5000, 0) << QPoint(a.right() - 18, 100);
}

void TestPUEventHandler::dragClamps()
{
    QFETCH(QPoint, delta);
    QFETCH(QPoint, expected);
    HandlerWindow w;
    w.setMoveable(true);
    showWindow(w, QRect(100, 100, 200, 150));
    Pointer p{&w, {}};
    p.press(QPoint(50, 50));
    p.moveBy(delta.x(), delta.y());
    QCOMPARE(w.pos(), expected);
    p.release();
}

void TestPUEventHandler::edgeResizesInnerMoves()
{
    HandlerWindow w;
    w.setMoveable(true);
    w.setResizable(true);
    w.setMinimumSize(120, 100);
    showWindow(w, QRect(100, 100, 200, 150));
    Pointer p{&w, {}};
    // The last column of a 200 px wide window, so the drag acts on the right edge: 40 is added to
    // the width, and the 30 downwards is ignored.
    p.press(QPoint(199, 75)); // right edge
    p.moveBy(40, 30);
    p.release();
    QCOMPARE(w.geometry(), QRect(100, 100, 240, 150));
    // Well inside the 240 x 150 window, so the same kind of drag now moves it by (10, 20) and
    // keeps the size.
    p.press(QPoint(100, 75)); // inner area
    p.moveBy(10, 20);
    p.release();
    QCOMPARE(w.geometry(), QRect(110, 120, 240, 150));
}

void TestPUEventHandler::leftEdgeClamps()
{
    HandlerWindow w;
    w.setResizable(true);
    w.setMinimumSize(120, 100);
    showWindow(w, QRect(100, 100, 200, 150));
    Pointer p{&w, {}};
    p.press(QPoint(2, 75));
    p.moveBy(-30, 0);
    // Dragging the left edge changes x and width together: 100 - 30 = 70 and 200 + 30 = 230, so
    // the right edge stays at 299.
    QCOMPARE(w.geometry(), QRect(70, 100, 230, 150));
    // Far to the right: the right edge stays, the width stops at minimum + 1.
    p.moveBy(1000, 0);
    QCOMPARE(w.geometry().right(), 299);
    // The left edge therefore stops at x = 299 - 121 + 1 = 179.
    QCOMPARE(w.width(), 121);
    p.release();
    // Far to the left: the left edge stops at the screen's available left edge.
    p.press(QPoint(2, 75));
    p.moveBy(-5000, 0);
    QCOMPARE(w.x(), avail().left());
    QCOMPARE(w.geometry().right(), 299);
    p.release();
}

void TestPUEventHandler::bottomAndRightEdges()
{
    HandlerWindow w;
    w.setResizable(true);
    w.setMinimumSize(120, 100);
    showWindow(w, QRect(100, 100, 200, 150));
    Pointer p{&w, {}};
    p.press(QPoint(199, 149)); // bottom-right corner
    p.moveBy(5000, 5000);
    // The bottom stays on the available area; the right edge is not bounded.
    QCOMPARE(w.geometry().top(), 100);
    // With an available bottom of 599 the height is 499, so the window's last row is 598.
    QCOMPARE(w.height(), avail().bottom() - 100);
    QCOMPARE(w.width(), 5200);
    // Taken from the press, the pointer is now at -5000 in both directions, so both sides stop at
    // the minimum. These edges reach it exactly, unlike the left edge.
    p.moveBy(-10000, -10000);
    QCOMPARE(w.size(), QSize(120, 100));
    p.release();
    // Top edge, upwards beyond the screen: stops at the available top.
    p.press(QPoint(100, 2));
    p.moveBy(0, -5000);
    QCOMPARE(w.y(), avail().top());
    p.release();
}

// With neither moving nor resizing allowed, the press is still tracked, but no region is chosen
// and the bounds are not even asked for.
void TestPUEventHandler::hoverHandlerInert()
{
    QWidget parent;
    parent.resize(400, 300);
    Tile tile(&parent);
    tile.setGeometry(50, 50, 100, 80);
    // Showing the parent also delivers the tile's pending resize event, which resizeEvent() hands
    // on to doResize().
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    tile.press(QPoint(50, 40));
    QCOMPARE(tile.pressRegion(), 0);
    tile.moveBy(30, 30);
    QVERIFY(tile.isPressed());
    QCOMPARE(tile.boundsCalls, 0);
    QCOMPARE(tile.geometry(), QRect(50, 50, 100, 80));
    tile.release();
    QVERIFY(!tile.isPressed());
}

void TestPUEventHandler::hoverHandlerMoves()
{
    QWidget parent;
    parent.resize(400, 300);
    Tile tile(&parent);
    tile.moveable = true;
    tile.setGeometry(50, 50, 100, 80);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    tile.press(QPoint(50, 40));
    QCOMPARE(tile.pressRegion(), 32);
    tile.moveBy(20, 10);
    QCOMPARE(tile.pos(), QPoint(70, 60));
    // From (70, 60): x = 70 - 500 = -430, wholly outside the parent, while y would be 1060 and is
    // held at 291.
    tile.moveBy(-500, 1000); // x is free, y stops 8 px above the bounds' bottom
    QCOMPARE(tile.pos(), QPoint(-430, 299 - 8));
    // Upwards the limit is the top of the bounds itself, with no margin.
    tile.moveBy(0, -5000);
    QCOMPARE(tile.y(), 0);
    QCOMPARE(tile.moves, 3);
    QCOMPARE(tile.finished, 0);
    tile.release();
    // Reported once at the release, not for each of the three moves.
    QCOMPARE(tile.finished, 1);
    tile.release(); // no drag since the last press
    QCOMPARE(tile.finished, 1);
}

void TestPUEventHandler::hoverHandlerResizes()
{
    QWidget parent;
    parent.resize(400, 300);
    Tile tile(&parent);
    tile.resizable = true;
    tile.moveable = true;
    tile.setMinimumSize(40, 30);
    tile.setGeometry(50, 50, 100, 80);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    tile.press(QPoint(99, 79)); // bottom-right corner
    QCOMPARE(tile.pressRegion(), 20);
    tile.moveBy(1000, 1000);
    // Width stops at the bounds' right edge, height at its bottom; an edge drag never moves.
    QCOMPARE(tile.geometry(), QRect(50, 50, 399 - 50, 299 - 50));
    QCOMPARE(tile.moves, 0);
    // Counted from the press this is -1000 both ways, so the size stops at the minimum.
    tile.moveBy(-2000, -2000);
    QCOMPARE(tile.size(), QSize(40, 30));
    tile.release();
    tile.press(QPoint(2, 2)); // top-left corner
    // The dragged corner stops at the parent's origin.
    tile.moveBy(-1000, -1000);
    QCOMPARE(tile.pos(), QPoint(0, 0));
    tile.release();
    // Resizing counts as a drag too: one finish for each of the two corner drags.
    QCOMPARE(tile.finished, 2);
}

QTEST_MAIN(TestPUEventHandler)
#include "tst_pueventhandler.moc"
