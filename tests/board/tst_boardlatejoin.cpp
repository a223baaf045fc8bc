// Joining a class late: what the student drew and stored before reaches the board from the
// room's collected graph events and its key-value state, and the strokes the local user wrote
// before rejoining are the local user's again.
#include "boardeventhandler.h"
#include "boardglobaldata.h"
#include "boardmediaobject.h"
#include "boardscene.h"
#include "boardshapeobject.h"
#include "boardtestsupport.h"
#include "boardviewmanager.h"
#include "boardview.h"
#include "boardwritinglayer.h"
#include "canvasview.h"
#include "classroomwindow.h"
#include "coursewarebasewidget.h"
#include "coursewarecommon.h"
#include "roomkeys.h"
#include "plainboardview.h"
#include "synctypeconvert.h"
#include "viewsize.h"
#include "zoneframewrapper.h"

#include <QtEndian>
#include <QtTest>

#include <memory>

using namespace KX;

namespace {
constexpr quint32 kRoom = 7336;
constexpr quint32 kLocal = 1336;
constexpr quint32 kStudent = 2336;
constexpr qint16 kBoard = 7;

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
private slots:
    void joinAfterTheClassBegan();
};

void TestBoardLateJoin::joinAfterTheClassBegan()
{
    SetLocalViewSize(1920, 1080);
    // The local user wrote two strokes before losing the connection.
    {
        RoomPuppet earlier(kRoom, kLocal, 9, QStringLiteral("local"));
        QVERIFY(earlier.join());
        // The class's board, opened by the teacher.
        CWMetaSyncCmd meta;
        meta.cw_id = kBoard;
        meta.cw_zorder = 5;
        meta.cw_type = CoursewareBoard;
        meta.uid = int(kLocal);
        meta.cw_name = QStringLiteral("board");
        QCOMPARE(earlier.kvSet(RoomKey::coursewareMetaKey(kBoard), ConvertSyncCmdToJson(&meta)), 0);
        QCOMPARE(earlier.sendGraph(1, segment(3, 1000)), 0);
        QCOMPARE(earlier.sendGraph(1, segment(9, 1000)), 0);
        QVERIFY(earlier.settle());
        earlier.leave();
    }
    RoomPuppet student(kRoom, kStudent, 6, QStringLiteral("Lin"));
    QVERIFY(student.join());
    for (qint32 unit : {1, 2, 4}) {
        QCOMPARE(student.sendGraph(1, segment(unit, 5000)), 0);
        QCOMPARE(student.sendGraph(1, segment(unit, 6000)), 0);
    }
    uchar e[12] = {12, 1};
    qToLittleEndian<qint16>(kBoard, e + 2);
    qToLittleEndian<qint64>(qint64((quint64(2) << 32) | kStudent), e + 4);
    QCOMPARE(student.sendGraph(1, QByteArray(reinterpret_cast<const char *>(e), 12)), 0);
    BoardShapeSyncEvent shape;
    shape.object_id = 310;
    shape.creator_id = int(kStudent);
    shape.cw_id = kBoard;
    shape.type = 1;
    shape.width = 2;
    shape.points = {{0, 1000, 1000}, {0, 4000, 4000}};
    QCOMPARE(student.kvSet(0x64000000u + 310, ConvertSyncCmdToJson(&shape)), 0);
    BoardAudioSyncEvent audio;
    audio.object_id = 311;
    audio.creator_id = int(kStudent);
    audio.cw_id = kBoard;
    audio.key = 0; // the last change was a plain edit: the full state still sets everything
    audio.pos = 25;
    audio.play = true;
    audio.url = QStringLiteral("https://127.0.0.1:1/song.mp3");
    QCOMPARE(student.kvSet(0x64000000u + 311, ConvertSyncCmdToJson(&audio)), 0);
    QVERIFY(student.settle());

    // The classroom window takes the room's state: the board opens on its canvas with what it holds.
    ClassroomWindow window;
    BoardGlobalData::getInstance()->reset();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(BoardTest::joinLocal(kRoom, kLocal, 9));
    CanvasView *canvas = window.GetCanvasView();
    QTRY_VERIFY(canvas->GetCourseware(kBoard) && canvas->GetCourseware(kBoard)->GetBoardView());
    BoardView &view = *canvas->GetCourseware(kBoard)->GetBoardView();
    QCOMPARE(view.boardId(), kBoard);

    BoardWritingLayer *layer = view.boardScene()->writingLayer();
    const auto studentStroke = [](qint32 unit) { return (quint64(unit) << 32) | kStudent; };
    QTRY_VERIFY(layer->unit(studentStroke(4)));
    QVERIFY(layer->unit(studentStroke(1)));
    QVERIFY(!layer->unit(studentStroke(2))); // erased before the join
    QCOMPARE(layer->unit(studentStroke(1))->lines().size(), 2);
    QTRY_VERIFY(layer->unit((quint64(9) << 32) | kLocal));
    QCOMPARE(layer->units().size(), 4);
    // Each of the local user's earlier strokes is an undo step, and the next stroke follows them.
    QCOMPARE(view.eventHandler()->undoStack()->count(), 2);
    QCOMPARE(BoardGlobalData::getInstance()->nextUnitId(), 10);

    // The board records of the room's state reach the board through the canvas.
    QVERIFY(BoardEventHandler::isSyncReady());
    QTRY_VERIFY(view.eventHandler()->object(311));
    QVERIFY(qobject_cast<BoardShapeObject *>(view.eventHandler()->object(310)));
    auto *song = qobject_cast<BoardAudioMediaObject *>(view.eventHandler()->object(311));
    QVERIFY(song);
    QCOMPARE(song->playPosition(), 25);
    QVERIFY(song->isPlaying());
    QCOMPARE(view.eventHandler()->undoStack()->count(), 2); // the student's objects are no steps here
    BoardViewManager::getInstance()->clear();
}

QTEST_MAIN(TestBoardLateJoin)
#include "tst_boardlatejoin.moc"
