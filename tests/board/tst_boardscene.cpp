// The board scene on the class's own board: tools and their presses, keys, removal order,
// received strokes and indicators, uploads and the visible part. The local user is a student the
// teacher has handed the board; every case opens a class of its own, so each has a fresh board.
#include "boardboundinglayer.h"
#include "boardcolor.h"
#include "boardglobaldata.h"
#include "boardindicator.h"
#include "boardinput.h"
#include "boardmediaobject.h"
#include "boardmultimedialayer.h"
#include "boardobjectlayer.h"
#include "boardpictureobject.h"
#include "boardplayermediaobject.h"
#include "boardscene.h"
#include "boardselectionindicator.h"
#include "boardshapeobject.h"
#include "boardtestsupport.h"
#include "boardtextitem.h"
#include "boardtextobject.h"
#include "boardwritinglayer.h"
#include "canvasbgview.h"
#include "classroomfixture.h"
#include "logcapture.h"
#include "pixelcheck.h"
#include "plainboardview.h"
#include "viewsize.h"

#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

using namespace KX;

namespace {
constexpr quint32 kRoom = 7400; // and on: a room for each case
constexpr quint32 kLocal = 1312;
constexpr quint32 kTeacher = 2312;
constexpr quint32 kWriter = 77;
constexpr quint32 kHover = 78;
constexpr qint16 kBoard = 1; // the class's board

// T fixes how many bytes are written, so callers name it even when the argument already converts.
// The write starts at any byte offset, aligned or not, and offset plus sizeof(T) has to stay
// inside the array's present size.
template <typename T> void put(QByteArray &b, int offset, T value)
{
    qToLittleEndian<T>(value, reinterpret_cast<uchar *>(b.data()) + offset);
}

// A writing segment as a participant sends it to the room (logical units of its page); the room
// names its sender as the author.
QByteArray segment(int kind, int page, int colour, quint32 unit, QPoint p1, QPoint p2, int width)
{
    // Bytes left unset stay zero. The layout is packed: the two-byte page number starts at the odd
    // offset 5, right after the kind, and the two points fill bytes 12 to 27 as four 32-bit
    // values, with the width at 28.
    QByteArray b(30, '\0');
    b[0] = 11;
    b[1] = 2;
    put<qint16>(b, 2, kBoard);
    b[4] = char(kind);
    put<qint16>(b, 5, qint16(page));
    b[7] = char(colour);
    put<quint32>(b, 8, unit);
    put<qint32>(b, 12, p1.x());
    put<qint32>(b, 16, p1.y());
    put<qint32>(b, 20, p2.x());
    put<qint32>(b, 24, p2.y());
    b[28] = char(width);
    return b;
}

// A drawing record as a board file holds it: the segment and its author.
QByteArray drawing(int kind, int page, int colour, quint32 unit, QPoint p1, QPoint p2, int width, quint32 author)
{
    // The author goes behind the 30 bytes of the segment, at offset 30, which makes a record of 34
    // bytes. put() does not grow the array, so the four bytes are appended first.
    QByteArray b = segment(kind, page, colour, unit, p1, p2, width) + QByteArray(4, '\0');
    put<quint32>(b, 30, author);
    return b;
}

QByteArray erase(quint64 uniqueId)
{
    // The stroke is named by its whole 64-bit id: the writer's unit number in the upper half and
    // the author in the lower half, as the layer's unit() takes it.
    QByteArray b(12, '\0');
    b[0] = 12;
    b[1] = 1;
    put<qint16>(b, 2, kBoard);
    put<qint64>(b, 4, qint64(uniqueId));
    return b;
}

// The tool bar's button of each board tool.
int toolButtonOf(int action)
{
    // The values of the actions and the positions of the buttons run in different orders: the
    // eraser is action 2 but button 5, the pen action 13 but button 2. An action outside the list
    // gives -1.
    switch (action) {
    case BoardActionNone: return 0;
    case BoardActionSelect: return 1;
    case BoardActionPen: return 2;
    case BoardActionText: return 3;
    case BoardActionShape: return 4;
    case BoardActionEraser: return 5;
    case BoardActionPointer: return 6;
    default: return -1;
    }
}
} // namespace

// Qt Test runs init() and cleanup() around each case and around each row of a data-driven case, so
// a row starts from a new class as well. The room service in m_room and the files in m_files last
// for the whole run. The cases work on m_view, which init() sets once the class is open, and reach
// the scene and its layers through it.
class TestBoardScene : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setActionSignals();
    void pressUnderEachTool_data();
    void pressUnderEachTool();
    void otherButtonsAndMediaTakeNoStroke();
    void idleToolDropsTheGesture();
    void undoKeys_data();
    void undoKeys();
    void escape();
    void typingRightAfterTheClick_data();
    void typingRightAfterTheClick();
    void deleteRemovesMediaThenContentThenStrokes();
    void othersStrokesAreLocked();
    void receivedSegments();
    void receivedErase();
    void uploads();
    void sceneDestructionKeepsOtherBoardsUploads();
    void pictureReleasesItsImageOutOfView();
    void pictureFittedToTheView();
    void boxFollowsSelectionAndHover();

private:
    BoardScene *scene() const { return m_view->boardScene(); }
    // Scene points become viewport pixels for the current scroll position, so a point has to be
    // converted after any scrolling, not before.
    QPoint at(const QPointF &p) const { return m_view->mapFromScene(p); }
    // Sends the release alone, straight to the view. Escape and Delete act on the release, and the
    // event is handled before this returns, so a case may check the result on its next line.
    void keyRelease(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The tool picked on the tool bar, as the user picks it.
    bool pick(int action);
    // Another student of the class, known to the window.
    RoomPuppet *writer(quint32 uid);

    classroomfixture::Classroom m_room;
    RoomPuppet *m_teacher = nullptr;
    // Counts up for each class opened, so no case joins a room where an earlier one left strokes
    // or stored objects.
    quint32 m_nextRoom = kRoom;
    // Turns null by itself when the window deletes its board, which is how the case that closes
    // the class sees that the board is gone.
    QPointer<PlainBoardView> m_view;
    QTemporaryDir m_files;
    QString m_picture;
};

void TestBoardScene::initTestCase()
{
    // QSignalSpy keeps the arguments of a signal as QVariants, so the types carried by the scene's
    // signals have to be known to the meta type system before the first spy is made.
    qRegisterMetaType<BoardWritingData>();
    qRegisterMetaType<BoardStandardObject *>();
    SetLocalViewSize(1920, 1080);
    QVERIFY(m_room.start());
    m_picture = m_files.filePath("local.png");
    QFile file(m_picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(PixelCheck::pngBytes(QSize(400, 200), Qt::red));
}

void TestBoardScene::init()
{
    m_room.begin(kLocal);
    // The course has to be filled in before openLive(), which opens the class in this room with
    // the teacher as its host.
    m_room.course.room = m_nextRoom++;
    m_room.course.hostUid = int(kTeacher);
    m_teacher = m_room.addPuppet(kTeacher, 9, QStringLiteral("Wang"));
    QVERIFY(m_teacher);
    // The teacher's ids come first: the student's block starts at 100.
    QCOMPARE(m_teacher->requestIds(MultiSdk::atomic_board_object_ids, 99), 0);
    // The teacher's block must be granted before the student's window asks for its own. With 99
    // ids gone first, the numbers the cases expect are fixed: the first object the student makes
    // is 101.
    QVERIFY(m_teacher->waitFor("on_atomic_id_notify"));
    ClassroomWindow *window = m_room.openLive(6);
    QVERIFY(window);
    window->show();
    // The canvas has to be exactly 1920 x 1080, so what the window adds around it is put on top.
    // If the window were 2000 x 1200 with a canvas of 1900 x 1000, the difference of 100 x 200
    // would give a window of 2020 x 1280.
    window->resize(QSize(1920, 1080) + window->size() - window->canvasBGView()->size());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    CanvasView *canvas = window->GetCanvasView();
    QTRY_COMPARE(canvas->size(), QSize(1920, 1080));
    QTRY_VERIFY(canvas->GetMainBoardView());
    m_view = qobject_cast<PlainBoardView *>(canvas->GetMainBoardView());
    QVERIFY(m_view);
    QTRY_COMPARE(m_view->width(), 1920);
    // A new class starts without a tool, whatever the last class used.
    QCOMPARE(m_view->action(), int(BoardActionNone));
    // The teacher hands the student the board; the student's ids come with it.
    QCOMPARE(m_teacher->setState(MultiSdk::op_set_user_bits, kLocal, MultiSdk::auth), 0);
    // A zero from setState() does not mean that the student has the board yet: the right comes
    // back through the room, so each of its effects is waited for.
    QTRY_VERIFY(m_view->isOperable() && m_view->isPenOperable());
    // Objects made on the board take their numbers from this range, so no case may start before it
    // has come.
    QTRY_VERIFY(BoardGlobalData::getInstance()->hasIdRange());
    // pick() clicks the tool bar's buttons, which needs the bar on screen.
    QTRY_VERIFY(canvas->Toolbar()->isVisible());
    QTRY_VERIFY(scene()->writingLayer()->canvas());
}

void TestBoardScene::cleanup() { m_room.end(); }

void TestBoardScene::keyRelease(int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent event(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(m_view.data(), &event);
}

bool TestBoardScene::pick(int action)
{
    // With the tool already in use no click is made, and true means just that the tool is set.
    // Otherwise the click must reach the button and the action must change within five seconds.
    if (m_view->action() == action)
        return true;
    MainToolbarView *toolbar = ClassroomWindow::currentWindow()->GetCanvasView()->Toolbar();
    return classroomfixture::click(toolbar->button(toolButtonOf(action)))
        && QTest::qWaitFor([&] { return m_view->action() == action; }, 5000);
}

RoomPuppet *TestBoardScene::writer(quint32 uid)
{
    RoomPuppet *puppet = m_room.addPuppet(uid, 6, QStringLiteral("writer%1").arg(uid));
    // Gives null both when the puppet could not be added and when the window did not learn of it
    // in time, so callers check the pointer before they send anything.
    return puppet && QTest::qWaitFor([&] { return m_room.knows(uid); }, 5000) ? puppet : nullptr;
}

void TestBoardScene::setActionSignals()
{
    QSignalSpy shown(scene(), &BoardScene::pointerShow);
    QSignalSpy hidden(scene(), &BoardScene::pointerHide);
    BoardWritingCanvas *canvas = scene()->writingLayer()->canvas();
    QVERIFY(canvas->isVisible()); // shown when made, hidden when the pen is left
    // The canvas is hidden on leaving the pen, not on entering another tool, so the pen has to be
    // picked once before Select can hide it.
    QVERIFY(pick(BoardActionPen));
    QVERIFY(pick(BoardActionSelect));
    QVERIFY(!canvas->isVisible());
    // Made after the first two picks, so the captured lines begin with the change from Select (1)
    // to the pointer (3).
    LogCapture log;
    QVERIFY(pick(BoardActionPointer));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(hidden.count(), 0);
    QVERIFY(log.lines().join("\n").contains("m_action=1,action=3,m_writingLayer="));
    // Qt sends moves without a pressed button just to widgets that track the mouse, and the laser
    // pointer has to follow such moves. Under the pen tracking is off again.
    QVERIFY(m_view->hasMouseTracking());
    QVERIFY(pick(BoardActionPen));
    QCOMPARE(hidden.count(), 1);
    QVERIFY(canvas->isVisible());
    QVERIFY(!m_view->hasMouseTracking());
    auto *object = new BoardTest::TestObject(scene()->objectLayer());
    object->setCreator(int(kLocal));
    // Selected while the pen is in use, so that setting the pen again has something to clear. The
    // last check of the case depends on this.
    object->setSelected(true);
    // A colour chosen in the pen's box while the pen is in use sets the same tool again: no
    // signal, still a clean board.
    QVERIFY(classroomfixture::clickBoxItem(ClassroomWindow::currentWindow()->GetCanvasView()->Toolbar(), 2,
                                           QStringLiteral("colors_#3381FF")));
    // Choosing the pen again sends no signal that could be waited for, so the log line from 13 to
    // 13 shows that the call has been made before the counts are compared.
    QTRY_VERIFY(log.lines().join("\n").contains("m_action=13,action=13"));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(hidden.count(), 1);
    QVERIFY(!object->isSelected());
}

void TestBoardScene::pressUnderEachTool_data()
{
    // The actions are written as plain numbers: 1 select, 2 eraser, 3 pointer, 11 text, 12 shape
    // and 13 pen, as the row names say.
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("added");   // class of the object announced, empty for none
    QTest::addColumn<int>("indicator");   // type of the selection indicator made, 0 for none
    QTest::addColumn<bool>("stroke");
    // Select and the eraser both make a selection indicator when dragged over an empty board and
    // differ in its type, 1 and 2. Neither announces an object or writes a stroke.
    QTest::newRow("select on empty board") << 1 << QString() << 1 << false;
    QTest::newRow("eraser") << 2 << QString() << 2 << false;
    QTest::newRow("pointer") << 3 << QString() << 0 << false;
    QTest::newRow("text") << 11 << QString("KX::BoardTextObject") << 0 << false;
    // No shape is chosen in this case, so the drag makes the shape tool's default, a line.
    QTest::newRow("shape") << 12 << QString("KX::BoardLineShapeObject") << 0 << false;
    QTest::newRow("pen") << 13 << QString() << 0 << true;
}

void TestBoardScene::pressUnderEachTool()
{
    QFETCH(int, action);
    QFETCH(QString, added);
    QFETCH(int, indicator);
    QFETCH(bool, stroke);
    QVERIFY(pick(action));
    // The spies are made after the tool is picked, so what they count comes from the drag alone.
    QSignalSpy elements(scene(), &BoardScene::elementAdded);
    QSignalSpy writed(scene(), &BoardScene::writingWrited);
    // A press, a move and a release at three separate points. The text tool gets the same drag as
    // the others and must still add one single object.
    BoardInput::drag(m_view.data(), {at({300, 300}), at({400, 380}), at({500, 460})});
    if (added.isEmpty()) {
        QCOMPARE(elements.count(), 0);
    } else {
        QCOMPARE(elements.count(), 1);
        auto *object = elements.first().first().value<BoardStandardObject *>();
        QCOMPARE(QString(object->metaObject()->className()), added);
        // The student's ids start at 100 and the first object takes 101. A different number here
        // means that init() no longer settles who gets which block.
        QCOMPARE(object->objectId(), quint16(101));
        QCOMPARE(object->creatorId(), int(kLocal));
    }
    // There is no indicator object at all for tools that make none, so a null pointer is read as
    // type 0 to fit the table.
    BoardSelectionIndicator *made = scene()->boundingLayer()->selectionIndicator();
    QCOMPARE(made ? made->type() : 0, indicator);
    // How many segments a drag is cut into is left open; what matters is whether anything was
    // written.
    QCOMPARE(writed.count() > 0, stroke);
    QVERIFY(!scene()->currentMouseHandler()); // every gesture ends with its release
}

void TestBoardScene::otherButtonsAndMediaTakeNoStroke()
{
    QVERIFY(pick(BoardActionPen));
    QSignalSpy writed(scene(), &BoardScene::writingWrited);
    // The pen draws with the left button. A right-button drag must leave no unit on the layer and
    // announce nothing to send.
    BoardInput::drag(m_view.data(), {at({300, 300}), at({400, 400})}, Qt::RightButton);
    QCOMPARE(writed.count(), 0);
    QVERIFY(scene()->writingLayer()->units().isEmpty());

    auto *video = new BoardVideoMediaObject(scene()->multimediaLayer());
    video->setCreator(int(kLocal));
    // An item's position is relative to its parent, so the scene point is converted by the layer
    // that holds the video.
    video->setPos(scene()->multimediaLayer()->fromScene(QPointF(600, 600)));
    video->show();
    // The press at (620, 620) falls on the video, whose corner is at (600, 600). The media object
    // takes the gesture although the pen is still the tool in use.
    BoardInput::drag(m_view.data(), {at({620, 620}), at({700, 640})});
    QCOMPARE(writed.count(), 0);
    QVERIFY(scene()->writingLayer()->units().isEmpty());
}

void TestBoardScene::idleToolDropsTheGesture()
{
    QVERIFY(pick(BoardActionPen));
    QSignalSpy writed(scene(), &BoardScene::writingWrited);
    QWidget *port = m_view->viewport();
    BoardInput::mouse(port, QEvent::MouseButtonPress, at({100, 100}), Qt::LeftButton, Qt::LeftButton);
    // The tool is put away while the button is still down. The move and the release that follow
    // belong to a gesture that no longer exists and must not write.
    QVERIFY(pick(BoardActionNone));
    BoardInput::mouse(port, QEvent::MouseMove, at({200, 200}), Qt::NoButton, Qt::LeftButton);
    BoardInput::mouse(port, QEvent::MouseButtonRelease, at({200, 200}), Qt::LeftButton, Qt::NoButton);
    // The spy was there before the press, so the count also shows that a press without a move
    // writes nothing.
    QCOMPARE(writed.count(), 0);
}

void TestBoardScene::undoKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("asked"); // -1 none, 1 undo, 0 redo
    QTest::newRow("ctrl z") << int(Qt::Key_Z) << int(Qt::ControlModifier) << false << 1;
    QTest::newRow("ctrl y") << int(Qt::Key_Y) << int(Qt::ControlModifier) << false << 0;
    // Shift added to Ctrl+Z is not taken as redo: the modifiers have to match exactly, and redo is
    // Ctrl+Y.
    QTest::newRow("ctrl shift z") << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier) << false << -1;
    QTest::newRow("z") << int(Qt::Key_Z) << 0 << false << -1;
    // While a text is being edited, Ctrl+Z must not make the board ask for an undo of its own.
    QTest::newRow("ctrl z while editing") << int(Qt::Key_Z) << int(Qt::ControlModifier) << true << -1;
}

void TestBoardScene::undoKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, editing);
    QFETCH(int, asked);
    if (editing) {
        QVERIFY(pick(BoardActionText));
        // One click places a text box and begins editing it, which the last row needs before the
        // key is pressed.
        BoardInput::click(m_view.data(), at({400, 400}));
        QVERIFY(scene()->isEditingText());
    }
    QSignalSpy undo(scene(), &BoardScene::sigUndoRequested);
    QTest::keyClick(m_view.data(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // One key press asks once at most. The signal's argument tells the direction: true for undo,
    // false for redo.
    QCOMPARE(undo.count(), asked < 0 ? 0 : 1);
    if (asked >= 0)
        QCOMPARE(undo.first().first().toBool(), asked == 1);

    // A board the user may not use takes no key at all: the teacher takes it back.
    QCOMPARE(m_teacher->setState(MultiSdk::op_clear_user_bits, kLocal, MultiSdk::auth), 0);
    QTRY_VERIFY(!m_view->isOperable() && !m_view->isPenOperable());
    QTest::keyClick(m_view.data(), Qt::Key_Z, Qt::ControlModifier);
    // The count must not have moved: it stays 1 in the Ctrl+Y row and 0 in the row of the plain Z,
    // though Ctrl+Z was pressed on the board.
    QCOMPARE(undo.count(), asked < 0 ? 0 : 1);
}

void TestBoardScene::escape()
{
    QVERIFY(pick(BoardActionShape));
    QSignalSpy elements(scene(), &BoardScene::elementAdded);
    QWidget *port = m_view->viewport();
    BoardInput::mouse(port, QEvent::MouseButtonPress, at({300, 300}), Qt::LeftButton, Qt::LeftButton);
    BoardInput::mouse(port, QEvent::MouseMove, at({400, 400}), Qt::NoButton, Qt::LeftButton);
    // The shape is announced while the button is still down, so Escape has to take back an object
    // that the scene already holds.
    QCOMPARE(elements.count(), 1);
    QPointer<BoardStandardObject> shape = elements.first().first().value<BoardStandardObject *>();
    keyRelease(Qt::Key_Escape);
    QVERIFY(!scene()->currentMouseHandler());
    // The gesture ends at once, but the shape may be deleted later from the event loop, so its
    // guarded pointer is polled until it turns null.
    QTRY_VERIFY(!shape);
    // The button is let go after Escape, as a hand would do it, with no handler left to receive
    // it. It also ends the press before the next tool is tried.
    BoardInput::mouse(port, QEvent::MouseButtonRelease, at({400, 400}), Qt::LeftButton, Qt::NoButton);

    // Under the text tool Escape goes nowhere: the text being edited keeps its focus.
    QVERIFY(pick(BoardActionText));
    BoardInput::click(m_view.data(), at({600, 600}));
    QVERIFY(scene()->isEditingText());
    keyRelease(Qt::Key_Escape);
    QVERIFY(scene()->isEditingText());
}

void TestBoardScene::typingRightAfterTheClick_data()
{
    QTest::addColumn<bool>("anotherBeingEdited");
    QTest::newRow("first text") << false;
    QTest::newRow("while another text is edited") << true;
}

// The click that places a new text box takes the keys typed right after it, every one of them.
void TestBoardScene::typingRightAfterTheClick()
{
    QFETCH(bool, anotherBeingEdited);
    QVERIFY(pick(BoardActionText));
    QSignalSpy elements(scene(), &BoardScene::elementAdded);
    if (anotherBeingEdited) {
        BoardInput::click(m_view.data(), at({300, 300}));
        QTest::keyClicks(m_view->viewport(), QStringLiteral("first"));
        QVERIFY(scene()->isEditingText());
    }
    BoardInput::click(m_view.data(), at({900, 700}));
    // No events are processed by the test between the click and the keys, so the new box must have
    // the focus by the time the click returns. Otherwise the first letters would be lost or go to
    // the text edited before.
    QTest::keyClicks(m_view->viewport(), QStringLiteral("abc"));
    QCOMPARE(elements.count(), anotherBeingEdited ? 2 : 1);
    auto *text = qobject_cast<BoardTextObject *>(elements.last().first().value<BoardStandardObject *>());
    QVERIFY(text);
    QCOMPARE(text->text(), QStringLiteral("abc"));
    if (anotherBeingEdited) {
        auto *first = qobject_cast<BoardTextObject *>(elements.first().first().value<BoardStandardObject *>());
        // The earlier text keeps exactly what was typed into it, with none of the letters meant
        // for the new box.
        QCOMPARE(first->text(), QStringLiteral("first"));
    }
}

void TestBoardScene::deleteRemovesMediaThenContentThenStrokes()
{
    QStringList order;
    QVERIFY(pick(BoardActionPen));
    BoardInput::drag(m_view.data(), {at({1200, 700}), at({1250, 750}), at({1300, 800})});
    // The first stroke of a fresh class has unit number 1, so its id is 1 shifted up by 32 bits
    // with the local user below: 4294967296 + 1312 = 4294968608.
    BoardAbstractWritingUnit *stroke = scene()->writingLayer()->unit((quint64(1) << 32) | kLocal);
    QVERIFY(stroke);
    QVERIFY(pick(BoardActionSelect));
    auto *text = new BoardTextObject(false, scene()->objectLayer());
    text->setText("abc");
    text->setObjectId(5);
    text->setCreator(int(kLocal));
    text->show();
    auto *video = new BoardVideoMediaObject(scene()->multimediaLayer());
    video->setObjectId(9);
    video->setCreator(int(kLocal));
    video->show();
    connect(text, &BoardObject::destroyed, this, [&] { order << "text"; });
    connect(video, &BoardObject::destroyed, this, [&] { order << "video"; });
    connect(stroke, &BoardObject::destroyed, this, [&] { order << "stroke"; });
    // Selected in the order text, video, stroke, which differs from the expected order of removal.
    // A removal that simply followed the selection would fail here.
    for (QGraphicsItem *item : QList<QGraphicsItem *>{text, video, stroke}) {
        item->setSelected(true);
        // Qt ignores setSelected() on an item that is not selectable, so this proves that all
        // three really take part in the deletion.
        QVERIFY(item->isSelected());
    }
    QSignalSpy removed(scene(), &BoardScene::elementRemoved);
    QSignalSpy erased(scene(), &BoardScene::writingErased);
    keyRelease(Qt::Key_Delete);
    // Checked without waiting: the objects are destroyed while the key release is being handled.
    QCOMPARE(order, QStringList({"video", "text", "stroke"}));
    // The video and the text leave as elements; the stroke is counted as an erased writing
    // instead.
    QCOMPARE(removed.count(), 2);
    QCOMPARE(erased.count(), 1);
}

void TestBoardScene::othersStrokesAreLocked()
{
    RoomPuppet *other = writer(kWriter);
    QVERIFY(other);
    QCOMPARE(other->sendGraph(1, segment(1, 0, 2, 3, {100, 100}, {900, 900}, 41)), 0);
    QTRY_VERIFY(scene()->writingLayer()->unit((quint64(3) << 32) | kWriter));
    BoardAbstractWritingUnit *others = scene()->writingLayer()->unit((quint64(3) << 32) | kWriter);
    QVERIFY(!others->isSelectable());
    QVERIFY(!(others->flags() & QGraphicsItem::ItemIsMovable));
    QVERIFY(pick(BoardActionPen));
    BoardInput::drag(m_view.data(), {at({10, 10}), at({50, 50}), at({90, 90})});
    // Units are numbered by each writer alone, so the student's first stroke is 1 although a
    // stroke numbered 3 is already on the layer.
    BoardAbstractWritingUnit *own = scene()->writingLayer()->unit((quint64(1) << 32) | kLocal);
    QVERIFY(own);
    QVERIFY(own->isSelectable());
}

void TestBoardScene::receivedSegments()
{
    RoomPuppet *writing = writer(kWriter);
    RoomPuppet *hovering = writer(kHover);
    QVERIFY(writing && hovering);
    QSignalSpy writed(scene(), &BoardScene::writingWrited);
    BoardWritingLayer *layer = scene()->writingLayer();
    // Page 1 of a 1920 x 1080 board: logical (9600, 5400) is (960, 540) of that page.
    QCOMPARE(writing->sendGraph(1, segment(1, 1, 2, 4, {9600, 5400}, {10000, 5400}, 41)), 0);
    QTRY_VERIFY(layer->unit((quint64(4) << 32) | kWriter));
    BoardAbstractWritingUnit *unit = layer->unit((quint64(4) << 32) | kWriter);
    // Ten logical units make one pixel at this size: 9600 gives 960 and 10000 gives 1000. The y of
    // 5400 gives 540, and page 1 adds one page height of 1080.
    QCOMPARE(unit->lines().first(), QLineF(960, 540 + 1080, 1000, 540 + 1080));
    // For this kind the width byte counts in steps of 0.08, so 41 gives 3.28.
    QCOMPARE(unit->width(), 3.28);
    QCOMPARE(unit->color(), castToColor(2));
    QCOMPARE(writed.count(), 0); // received strokes are not sent back
    BoardWritingIndicator *first = scene()->writingIndicator(kWriter);
    QVERIFY(first && first->isVisible());
    QCOMPARE(first->colourCode(), 2);

    QCOMPARE(writing->sendGraph(1, segment(4, 0, 1, 5, {0, 0}, {1000, 1000}, 3)), 0);
    QTRY_VERIFY(layer->unit((quint64(5) << 32) | kWriter));
    // A writer keeps one indicator for all its strokes; the second stroke must reuse the object
    // made for the first.
    QCOMPARE(scene()->writingIndicator(kWriter), first);
    // Kind 4 takes its width byte another way: 3 gives 8.0 here, where steps of 0.08 would give
    // 0.24.
    QCOMPARE(layer->unit((quint64(5) << 32) | kWriter)->width(), 8.0);
    QVERIFY(qobject_cast<BoardSmoothWritingUnit *>(layer->unit((quint64(5) << 32) | kWriter)));

    // A hover trace draws nothing but still moves its writer's indicator.
    const int units = layer->units().size();
    QCOMPARE(hovering->sendGraph(1, segment(3, 0, 2, 0, {0, 0}, {2000, 2000}, 20)), 0);
    QTRY_VERIFY(scene()->writingIndicator(kHover));
    // That no unit was added cannot be waited for, so the case first lets everything the puppet
    // sent come through and then compares the count.
    QVERIFY(m_room.passedThrough(hovering));
    QCOMPARE(layer->units().size(), units);
    QVERIFY(scene()->writingIndicator(kHover) != first);

    // A loaded board file draws without indicators: the records as the board file reader hands
    // them to the scene (the board file tests load real files).
    scene()->applyWritingEvent(drawing(1, 0, 2, 6, {0, 0}, {100, 100}, 41, 79), false);
    // The false passed with the record keeps the indicator away, while the unit is still drawn
    // under author 79, taken from the record's last four bytes.
    QVERIFY(!scene()->writingIndicator(79));
    QVERIFY(layer->unit((quint64(6) << 32) | 79));
}

void TestBoardScene::receivedErase()
{
    RoomPuppet *other = writer(kWriter);
    QVERIFY(other);
    QSignalSpy erased(scene(), &BoardScene::writingErased);
    // Unit 4 of writer 77: 17179869184 + 77 = 17179869261. The same number names the stroke on the
    // layer and in the erase record.
    const quint64 stroke = (quint64(4) << 32) | kWriter;
    QCOMPARE(other->sendGraph(1, segment(1, 0, 2, 4, {0, 0}, {100, 100}, 41)), 0);
    QTRY_VERIFY(scene()->writingLayer()->unit(stroke));
    QCOMPARE(other->sendGraph(1, erase(stroke)), 0);
    QTRY_VERIFY(!scene()->writingLayer()->unit(stroke));
    // The signal stands for what the local user erased; an erase received from the room must not
    // be announced again.
    QCOMPARE(erased.count(), 0);
    // A late segment of the erased stroke draws nothing.
    QCOMPARE(other->sendGraph(1, segment(1, 0, 2, 4, {100, 100}, {200, 200}, 41)), 0);
    // A stroke that stays away gives nothing to poll for, so the late segment has to have arrived
    // before its absence means anything.
    QVERIFY(m_room.passedThrough(other));
    QVERIFY(!scene()->writingLayer()->unit(stroke));
}

void TestBoardScene::uploads()
{
    // Emptied first, so an image found there afterwards can come only from the insertion.
    QApplication::clipboard()->clear();
    const int first = m_view->insertPicture(m_picture);
    QVERIFY(first > 0);
    QVERIFY(!QApplication::clipboard()->image().isNull());
    // An inserted picture takes the scene's focus, which is how the cases get hold of it.
    // focusItem() gives a QGraphicsItem, which is no QObject, hence dynamic_cast instead of
    // qobject_cast.
    auto *picture = dynamic_cast<BoardPictureObject *>(scene()->focusItem());
    QVERIFY(picture);
    QCOMPARE(picture->objectId(), quint16(101));
    QCOMPARE(picture->uploadId(), first);
    const int second = m_view->insertPicture(m_picture);
    QCOMPARE(second, first + 1);
    QApplication::clipboard()->clear();
    // A picture that already has an address needs no upload, so the result is 0, and the clipboard
    // is left alone as well.
    QCOMPARE(m_view->insertPicture("https://files.invalid/p.png"), 0);
    QVERIFY(QApplication::clipboard()->image().isNull());

    // The first picture is deleted while it uploads: it waits for no address any more, the
    // second still does.
    QVERIFY(pick(BoardActionSelect));
    // Clearing the selection first makes sure that Delete meets the first picture and nothing
    // else.
    scene()->clearSelection();
    picture->setSelected(true);
    QVERIFY(BoardScene::hasPendingUpload(first));
    keyRelease(Qt::Key_Delete);
    QVERIFY(!BoardScene::hasPendingUpload(first));
    QVERIFY(BoardScene::hasPendingUpload(second));
}

void TestBoardScene::sceneDestructionKeepsOtherBoardsUploads()
{
    const int mine = m_view->insertPicture(m_picture);
    // A second board beside the class's (a board of a file preview), apart from the room.
    auto other = std::make_unique<PlainBoardView>();
    other->resize(800, 450);
    const int theirs = other->insertPicture(m_picture);
    auto *picture = dynamic_cast<BoardPictureObject *>(other->boardScene()->focusItem());
    QVERIFY(picture);
    // The class ends: its board goes.
    classroomfixture::closeOpenWindow();
    // The window's end is carried out through the event loop, so the board's guarded pointer is
    // polled. The uploads are looked at after the board and its scene have gone.
    QTRY_VERIFY(!m_view);
    QVERIFY(!BoardScene::hasPendingUpload(mine));
    // The waiting uploads are asked for without naming a scene, so a scene that ends has to drop
    // its own entries and leave the others.
    QVERIFY(BoardScene::hasPendingUpload(theirs));
    QVERIFY(!picture->hasUrl());
}

void TestBoardScene::pictureReleasesItsImageOutOfView()
{
    for (bool release : {true, false}) {
        // Both settings run on the same board: with true the picture gives up its image when out
        // of view, with false it keeps it.
        m_view->setSceneOption(release);
        m_view->insertPicture(m_picture);
        auto *picture = dynamic_cast<BoardPictureObject *>(scene()->focusItem());
        QVERIFY(picture);
        QVERIFY(picture->hasImage());
        QCOMPARE(picture->size(), QSizeF(400, 200)); // smaller than the view: its own size
        QVERIFY(scene()->trackedObjects().contains(picture));
        m_view->scrollTo(m_view->pageHeight() * 5);
        QCOMPARE(picture->hasImage(), !release);
        m_view->scrollTo(0);
        // After scrolling back the image must be there in both passes, loaded again or kept.
        QVERIFY(picture->hasImage());
        picture->destroy();
    }
}

void TestBoardScene::pictureFittedToTheView()
{
    const QString wide = m_files.filePath("wide.png");
    QFile file(wide);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(PixelCheck::pngBytes(QSize(4000, 1000), Qt::blue));
    // Closing writes out what is still buffered, so the insertion reads a complete file.
    file.close();
    m_view->scrollTo(1080);
    m_view->insertPicture(wide);
    auto *picture = dynamic_cast<BoardPictureObject *>(scene()->focusItem());
    QVERIFY(picture);
    // The width of 4000 is scaled by 0.48 to the view's 1920, and the height follows from 1000 to
    // 480. The space left is 1080 - 480 = 600, half of it above the picture.
    QCOMPARE(picture->size(), QSizeF(1920, 480));
    QCOMPARE(picture->pos(), QPointF(0, 1080 + 300)); // in the middle of the shown part
}

void TestBoardScene::boxFollowsSelectionAndHover()
{
    QVERIFY(pick(BoardActionSelect));
    auto *object = new BoardTest::TestObject(scene()->objectLayer());
    // Set before buildBoundingBox(), which makes the box that the rest of the case watches.
    object->boxHandles = 4;
    object->setCreator(int(kLocal));
    object->setPos(300, 300);
    object->show();
    object->buildBoundingBox();
    BoardBoundingBox *box = object->boundingBox();
    QVERIFY(box);
    // The box hangs on the bounding layer and not on its object, so it does not move along by
    // itself; its position has to be kept equal to the object's.
    QCOMPARE(box->parentItem(), scene()->boundingLayer());
    QWidget *port = m_view->viewport();
    BoardInput::mouse(port, QEvent::MouseMove, at({350, 350}), Qt::NoButton, Qt::NoButton);
    QVERIFY(box->isHovered());
    QVERIFY(box->isVisible());
    BoardInput::mouse(port, QEvent::MouseMove, at({1200, 800}), Qt::NoButton, Qt::NoButton);
    QVERIFY(!box->isHovered());
    QVERIFY(!box->isVisible());
    BoardInput::click(m_view.data(), at({350, 350}));
    QVERIFY(object->isSelected());
    QVERIFY(box->isVisible());
    BoardInput::drag(m_view.data(), {at({350, 350}), at({400, 380}), at({450, 410})});
    // The pointer went from (350, 350) to (450, 410), a shift of (100, 60), which takes the object
    // from (300, 300) to (400, 360).
    QCOMPARE(object->pos(), QPointF(400, 360));
    QCOMPARE(box->pos(), object->pos());
    BoardInput::click(m_view.data(), at({1500, 900}));
    QVERIFY(!object->isSelected());
}

// The class with Q_OBJECT is declared in this source and not in a header, so its moc output has to
// be included below it.
QTEST_MAIN(TestBoardScene)
#include "tst_boardscene.moc"
