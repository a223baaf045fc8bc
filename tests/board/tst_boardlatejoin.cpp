// Joining a class late: what the student drew and stored while the local user was away reaches
// the board from the room's collected graph events and its key-value state, and the strokes the
// local user wrote before leaving are the local user's again.
#include "boardeventhandler.h"
#include "boardglobaldata.h"
#include "boardinput.h"
#include "boardmediaobject.h"
#include "boardscene.h"
#include "boardshapeobject.h"
#include "boardview.h"
#include "boardwritinglayer.h"
#include "canvasbgview.h"
#include "classroomfixture.h"
#include "synctypeconvert.h"
#include "viewsize.h"

#include <QtEndian>
#include <QtTest>

using namespace KX;

namespace {
constexpr quint32 kRoom = 7336;
constexpr quint32 kLocal = 1336;
constexpr quint32 kStudent = 2336;
constexpr qint16 kBoard = 1; // the class's board

QByteArray segment(qint32 unit, int x)
{
    uchar d[30] = {11, 2};
    qToLittleEndian<qint16>(kBoard, d + 2);
    d[4] = 1;
    d[7] = 2;
    qToLittleEndian<qint32>(unit, d + 8);
    qToLittleEndian<qint32>(x, d + 12);
    qToLittleEndian<qint32>(1000 * unit, d + 16);
    qToLittleEndian<qint32>(x + 500, d + 20);
    qToLittleEndian<qint32>(1000 * unit, d + 24);
    d[28] = 50;
    return QByteArray(reinterpret_cast<const char *>(d), 30);
}
} // namespace

class TestBoardLateJoin : public QObject
{
    Q_OBJECT
    classroomfixture::Classroom m_room;

    // The teacher's class opened by the launcher and shown with its canvas 1920 wide; back once
    // the class's board is on it.
    BoardView *open()
    {
        ClassroomWindow *window = m_room.openLive(9);
        if (!window)
            return nullptr;
        window->show();
        window->resize(QSize(1920, 1080) + window->size() - window->canvasBGView()->size());
        if (!QTest::qWaitForWindowExposed(window)
            || !QTest::qWaitFor([&] { return window->GetCanvasView()->size() == QSize(1920, 1080); }, 5000)
            || !QTest::qWaitFor([&] { return window->GetCanvasView()->GetMainBoardView() != nullptr; }, 5000))
            return nullptr;
        return window->GetCanvasView()->GetMainBoardView();
    }

private slots:
    void initTestCase()
    {
        SetLocalViewSize(1920, 1080);
        QVERIFY(m_room.start());
    }
    void cleanup() { m_room.end(); }
    void joinAfterTheClassBegan();
};

void TestBoardLateJoin::joinAfterTheClassBegan()
{
    m_room.begin(kLocal);
    m_room.course.room = kRoom;
    m_room.course.hostUid = int(kLocal);
    RoomPuppet *student = m_room.addPuppet(kStudent, 6, QStringLiteral("Lin"));
    QVERIFY(student);

    // The teacher writes two strokes with the tool bar's pen, then leaves the class.
    {
        BoardView *board = open();
        QVERIFY(board);
        QVERIFY(QTest::qWaitFor([] { return BoardGlobalData::getInstance()->hasIdRange(); }, 10000));
        CanvasView *canvas = ClassroomWindow::currentWindow()->GetCanvasView();
        QVERIFY(board->action() == BoardActionPen || classroomfixture::click(canvas->Toolbar()->button(2)));
        QTRY_COMPARE(board->action(), int(BoardActionPen));
        const int since = student->records().isEmpty() ? -1 : student->records().last().seq;
        BoardInput::drag(board, {QPoint(100, 300), QPoint(200, 320), QPoint(300, 340)});
        BoardInput::drag(board, {QPoint(100, 500), QPoint(200, 520), QPoint(300, 540)});
        QCOMPARE(board->boardScene()->writingLayer()->units().size(), 2);
        // Both reached the room before the leave.
        QVERIFY(student->waitFor("on_graph_data", [&](const RoomRecord &r) {
            return r.seq > since && r.data.size() >= 12 && quint8(r.data.at(0)) == 11
                && qFromLittleEndian<qint32>(r.data.constData() + 8) == 2;
        }));
        const int left = student->records().last().seq;
        classroomfixture::closeOpenWindow();
        QVERIFY(student->waitFor("on_del_user", [&](const RoomRecord &r) { return r.seq > left && r.user.uid == kLocal; }));
    }

    // Meanwhile the student draws, erases one stroke and stores a shape and a playing song.
    for (qint32 unit : {1, 2, 4}) {
        QCOMPARE(student->sendGraph(1, segment(unit, 5000)), 0);
        QCOMPARE(student->sendGraph(1, segment(unit, 6000)), 0);
    }
    uchar e[12] = {12, 1};
    qToLittleEndian<qint16>(kBoard, e + 2);
    qToLittleEndian<qint64>(qint64((quint64(2) << 32) | kStudent), e + 4);
    QCOMPARE(student->sendGraph(1, QByteArray(reinterpret_cast<const char *>(e), 12)), 0);
    BoardShapeSyncEvent shape;
    shape.object_id = 310;
    shape.creator_id = int(kStudent);
    shape.cw_id = kBoard;
    shape.type = 1;
    shape.width = 2;
    shape.points = {{0, 1000, 1000}, {0, 4000, 4000}};
    QCOMPARE(student->kvSet(0x64000000u + 310, ConvertSyncCmdToJson(&shape)), 0);
    BoardAudioSyncEvent audio;
    audio.object_id = 311;
    audio.creator_id = int(kStudent);
    audio.cw_id = kBoard;
    audio.key = 0; // the last change was a plain edit: the full state still sets everything
    audio.pos = 25;
    audio.play = true;
    audio.url = QStringLiteral("https://127.0.0.1:1/song.mp3");
    QCOMPARE(student->kvSet(0x64000000u + 311, ConvertSyncCmdToJson(&audio)), 0);
    QVERIFY(student->settle());

    // The teacher opens the class again: the board takes the room's state.
    BoardView *board = open();
    QVERIFY(board);
    QCOMPARE(board->boardId(), kBoard);
    BoardWritingLayer *layer = board->boardScene()->writingLayer();
    const auto studentStroke = [](qint32 unit) { return (quint64(unit) << 32) | kStudent; };
    QTRY_VERIFY(layer->unit(studentStroke(4)));
    QVERIFY(layer->unit(studentStroke(1)));
    QVERIFY(!layer->unit(studentStroke(2))); // erased before the join
    QCOMPARE(layer->unit(studentStroke(1))->lines().size(), 2);
    QTRY_VERIFY(layer->unit((quint64(2) << 32) | kLocal));
    QVERIFY(layer->unit((quint64(1) << 32) | kLocal));
    QCOMPARE(layer->units().size(), 4);
    // Each of the teacher's earlier strokes is an undo step, and the next stroke follows them.
    QCOMPARE(board->eventHandler()->undoStack()->count(), 2);
    QCOMPARE(BoardGlobalData::getInstance()->nextUnitId(), 3);

    // The board records of the room's state reach the board through the canvas.
    QVERIFY(BoardEventHandler::isSyncReady());
    QTRY_VERIFY(board->eventHandler()->object(311));
    QVERIFY(qobject_cast<BoardShapeObject *>(board->eventHandler()->object(310)));
    auto *song = qobject_cast<BoardAudioMediaObject *>(board->eventHandler()->object(311));
    QVERIFY(song);
    QCOMPARE(song->playPosition(), 25);
    QVERIFY(song->isPlaying());
    QCOMPARE(board->eventHandler()->undoStack()->count(), 2); // the student's objects are no steps here
}

QTEST_MAIN(TestBoardLateJoin)
#include "tst_boardlatejoin.moc"
