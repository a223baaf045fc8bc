// A student's classroom with the teacher in the same room: the teacher's courseware and board
// positions reach the canvas through the classroom window; the student follows unless the
// teacher lets members scroll freely, a replay always follows, and the student writes nothing.
#include "boardcwview.h"
#include "canvasbgview.h"
#include "canvasview.h"
#include "classroomfixture.h"
#include "logcapture.h"
#include "pagetoolbarview.h"
#include "pcoursemanager.h"
#include "plainboardview.h"
#include "roomkeys.h"
#include "viewsize.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace KX;

namespace {
constexpr quint32 kRoom = 7412;
constexpr quint32 kStudent = 1412;
constexpr quint32 kTeacher = 2412;

// The record a board 1 of the teacher's has, outside any canvas.
CoursewareInfo board1Record()
{
    CoursewareInfo info;
    info.id = 1;
    info.zorder = 2;
    info.type = CoursewareBoard;
    info.uid = int(kTeacher);
    return info;
}

// Builds the value stored under a courseware's meta key. The owner is always the teacher, and the
// name follows the id: 40 gives "board40.bs".
QByteArray metaJson(int id, int zorder, int type = CoursewareBoard, int flags = 0)
{
    CWMetaSyncCmd meta;
    meta.cw_id = id;
    meta.cw_zorder = zorder;
    meta.cw_type = type;
    meta.cw_flags = flags;
    meta.uid = int(kTeacher);
    meta.cw_name = QStringLiteral("board%1.bs").arg(id);
    return ConvertSyncCmdToJson(&meta);
}

// Builds the value stored under a courseware's state key. At the canvas size used here pos is ten
// times the resulting scroll position, so 5400 lands at 540. A live student follows sync types 0
// and 2 but not 1.
QByteArray mainViewJson(int id, int pos, int syncType)
{
    MainViewSyncCommand cmd;
    cmd.cw_id = id;
    cmd.cw_zorder = 1;
    cmd.pos = pos;
    cmd.cw_sync_type = syncType;
    return ConvertSyncCmdToJson(&cmd);
}
} // namespace

// Each test starts from init(): a teacher puppet in the room, board 1 stored there and the
// student's window open. The tests then write room keys as the teacher and wait for the canvas to
// react, since changes arrive through the event loop.
class TestBoardCWStudent : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void followsTeacher();
    void freeScrollNotFollowed();
    void replayAlwaysFollows();
    void studentScrollWritesNothing();
    void metaRaisesCountersAndDeleteCloses();
    void firstSyncOpensAndPlaces();
    void snapshotGoesToCanvas();

private:
    // Null when the canvas has no such courseware or it is not a board, so it can be polled while
    // a board opens. Needs m_canvas to be set.
    BoardCWView *board(quint16 id) const { return qobject_cast<BoardCWView *>(m_canvas->GetCourseware(id)); }
    // The student's class opened by the launcher, its letter-boxed canvas 1920 x 1080.
    bool open();

    classroomfixture::Classroom m_room;
    // Obtained from m_room and never deleted here; cleanup() drops the pointer after m_room.end().
    RoomPuppet *m_teacher = nullptr;
    CanvasView *m_canvas = nullptr; // the window's own
};

void TestBoardCWStudent::initTestCase()
{
    SetLocalViewSize(1920, 1080);
    QVERIFY(m_room.start());
}

bool TestBoardCWStudent::open()
{
    ClassroomWindow *window = m_room.openLive(6);
    if (!window)
        return false;
    window->show();
    // Window size minus background size is what surrounds the canvas area. A 1700 x 1000 window
    // around a 1600 x 900 background is resized to 2020 x 1180, which leaves 1920 x 1080 for the
    // background.
    window->resize(QSize(1920, 1080) + window->size() - window->canvasBGView()->size());
    m_canvas = window->GetCanvasView();
    // The resize takes effect through events, so the canvas is polled first and the global view
    // size is compared only once the canvas has its final size.
    return QTest::qWaitForWindowExposed(window)
        && QTest::qWaitFor([this] { return m_canvas->size() == QSize(1920, 1080); }, 5000)
        && GetLocalViewSize() == QSize(1920, 1080);
}

void TestBoardCWStudent::init()
{
    m_room.begin(kStudent);
    m_room.course.room = kRoom;
    m_room.course.hostUid = int(kTeacher);
    m_teacher = m_room.addPuppet(kTeacher, 9, QStringLiteral("teacher"));
    QVERIFY(m_teacher);
    // The class's board, the teacher's, already in the room when the student comes in.
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(1), metaJson(1, 2, CoursewareBoard, 1)), 0);
    QVERIFY(m_teacher->settle());
    QVERIFY(open());
    QVERIFY(!ZoneFrameWrapper::instance()->IsLocalTeacher());
    QTRY_VERIFY(board(1));
    QVERIFY(!board(1)->GetCoursewareInfo().operable);
    // Settling before clearing keeps late notifications of this setup out of the records that
    // studentScrollWritesNothing() expects to be empty.
    QVERIFY(m_teacher->settle());
    m_teacher->clear();
}

void TestBoardCWStudent::cleanup()
{
    // Null when init() stopped before the teacher was in the room. The results of the deletes are
    // ignored because a test may have removed these keys already or never written them.
    if (m_teacher) {
        m_teacher->kvDelete(RoomKey::coursewareMetaKey(1));
        m_teacher->kvDelete(RoomKey::coursewareStateKey(1));
        m_teacher->settle();
    }
    m_room.end();
    m_teacher = nullptr;
    m_canvas = nullptr;
}

void TestBoardCWStudent::followsTeacher()
{
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(1), mainViewJson(1, 5400, 0)), 0);
    QTRY_COMPARE(board(1)->GetPlainBoardView()->scrollPosition(), 540);
    // A smaller position also shows that following works backwards, here from 540 to 270.
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(1), mainViewJson(1, 2700, 2)), 0);
    QTRY_COMPARE(board(1)->GetPlainBoardView()->scrollPosition(), 270);
}

void TestBoardCWStudent::freeScrollNotFollowed()
{
    QSignalSpy tips(m_canvas, &CanvasView::sigSyncSlideChangedTip);
    // Type 0 first brings the view to a known place, 540, which the type 1 command below must
    // leave alone.
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(1), mainViewJson(1, 5400, 0)), 0);
    QTRY_COMPARE(board(1)->GetPlainBoardView()->scrollPosition(), 540);
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(1), mainViewJson(1, 10800, 1)), 0);
    // The tip shows that the command has arrived; without this wait the check for 540 could pass
    // simply because nothing had happened yet.
    QVERIFY(tips.wait(5000));
    QCOMPARE(tips.last().first().toString(), QStringLiteral("该文档内容已不在成员窗口同步滑动"));
    QCOMPARE(board(1)->GetCoursewareInfo().sync_type, 1);
    QCOMPARE(board(1)->GetPlainBoardView()->scrollPosition(), 540);
}

void TestBoardCWStudent::replayAlwaysFollows()
{
    // The command sent next, type 1 at 10800, is the one a live student ignores in
    // freeScrollNotFollowed(); with the enter type false it must scroll to 1080.
    PCourseManager::getInstance()->setCurrentCourseEnterType(false);
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(1), mainViewJson(1, 10800, 1)), 0);
    QTRY_COMPARE(board(1)->GetPlainBoardView()->scrollPosition(), 1080);
}

void TestBoardCWStudent::studentScrollWritesNothing()
{
    // The sync switch is not there for a student to press.
    QWidget *sync = board(1)->GetPlainBoardView()->pageToolbar()->findChild<QWidget *>(QStringLiteral("SyncSlideBtn"));
    QVERIFY(sync);
    QVERIFY(!sync->isVisible());
    board(1)->GetPlainBoardView()->scrollTo(400);
    board(1)->RaiseZOrder();
    // Gives a wrongly sent write time to reach the teacher before the records are found empty.
    QVERIFY(m_teacher->settle());
    QVERIFY(m_teacher->records(QStringLiteral("on_kv_op_notify")).isEmpty());
}

void TestBoardCWStudent::metaRaisesCountersAndDeleteCloses()
{
    // The counter already stands at 10 although the only board has id 1, so an id must exceed 10
    // to raise it.
    QCOMPARE(GetMaxCoursewareId(), quint16(10));
    QSignalSpy opened(m_canvas, &CanvasView::coursewareOpened);
    QSignalSpy closed(m_canvas, &CanvasView::coursewareClosed);
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(40), metaJson(40, 9)), 0);
    QVERIFY(opened.wait(5000));
    QCOMPARE(GetMaxCoursewareId(), quint16(40));
    QCOMPARE(GetMaxZOrder(), quint16(9));
    QCOMPARE(m_canvas->GetCurrentCourseware(), m_canvas->GetCourseware(40));
    // A type without a view opens nothing.
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(41), metaJson(41, 10, CoursewarePicture)), 0);
    // The id still counts, and the raised counter proves the record was handled before the next
    // line checks that nothing opened.
    QTRY_COMPARE(GetMaxCoursewareId(), quint16(41));
    QVERIFY(!m_canvas->GetCourseware(41));
    // The state key closes a courseware; its meta key goes with it and is not acted on.
    QCOMPARE(m_teacher->kvDelete(RoomKey::coursewareStateKey(40)), 0);
    QVERIFY(closed.wait(5000));
    QCOMPARE(closed.first().first().value<quint16>(), quint16(40));
    QVERIFY(!m_canvas->GetCourseware(40));
    QVERIFY(m_canvas->GetCourseware(1));
    // The room forgets them as the teacher's client would, for whoever joins next.
    QCOMPARE(m_teacher->kvDelete(RoomKey::coursewareMetaKey(40)), 0);
    QCOMPARE(m_teacher->kvDelete(RoomKey::coursewareMetaKey(41)), 0);
}

void TestBoardCWStudent::firstSyncOpensAndPlaces()
{
    // Away while the teacher opens a board: the student's next join finds it in the room's state.
    classroomfixture::closeOpenWindow();
    m_canvas = nullptr;
    // The teacher must see the student gone before writing; otherwise the keys could reach the
    // student as live changes instead of as stored state.
    QVERIFY(m_teacher->waitFor(QStringLiteral("on_del_user"),
                               [](const RoomRecord &r) { return r.user.uid == kStudent; }));
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(12), metaJson(12, 4)), 0);
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(12), mainViewJson(12, 5400, 0)), 0);
    CWTotalStateSyncCmd total;
    // Higher than the board's own id 12, so the 30 expected below can only come from this total.
    total.max_id = 30;
    QCOMPARE(m_teacher->kvSet(RoomKey::kCoursewareTotalKey, ConvertSyncCmdToJson(&total)), 0);
    QVERIFY(m_teacher->settle());
    QVERIFY(m_teacher->records(QStringLiteral("on_error")).isEmpty());
    ClassroomWindow *window = m_room.launchLive(6);
    QVERIFY(window);
    window->show();
    window->resize(QSize(1920, 1080) + window->size() - window->canvasBGView()->size());
    m_canvas = window->GetCanvasView();
    QVERIFY(m_canvas);
    // Connected before the join is awaited, so a tip raised while the stored state is applied
    // would be counted.
    QSignalSpy tips(m_canvas, &CanvasView::sigSyncSlideChangedTip);
    QVERIFY(m_room.waitJoined(window));
    QVERIFY(board(12));
    BoardCWView *view = board(12);
    QTRY_COMPARE(view->GetPlainBoardView()->scrollPosition(), 540);
    QCOMPARE(GetMaxCoursewareId(), quint16(30));
    QCOMPARE(tips.count(), 0);
    QCOMPARE(m_teacher->kvDelete(RoomKey::coursewareStateKey(12)), 0);
    QTRY_VERIFY(!m_canvas->GetCourseware(12));
    // cleanup() removes only the keys of board 1, so this test takes away its own.
    QCOMPARE(m_teacher->kvDelete(RoomKey::coursewareMetaKey(12)), 0);
}

void TestBoardCWStudent::snapshotGoesToCanvas()
{
    BoardCWView *view = board(1);
    LogCapture log;
    view->OnBringToForeground();
    view->OnBringToForeground(); // a second time connects no second receiver
    emit view->GetPlainBoardView()->snapshotToBeUploaded(6, QStringLiteral("/tmp/snap6.png"));
    QVERIFY(log.contains(QStringLiteral("snapshot_id=6,cw_id=1,file_path=/tmp/snap6.png")));
    // Waiting for its address under its file name.
    QCOMPARE(m_canvas->UploadingPictures().value(QStringLiteral("snap6.png")), qMakePair(6, 1));
    QVERIFY(!m_canvas->UploadingPictures().contains(QStringLiteral("snap5.png")));
    // A second receiver would log the same snapshot twice, so exactly one matching line proves
    // there is a single connection.
    int lines = 0;
    for (const QString &line : log.lines())
        lines += line.contains(QStringLiteral("snapshot_id=6")) ? 1 : 0;
    QCOMPARE(lines, 1);

    // Without a classroom window the snapshot goes nowhere.
    m_teacher->kvDelete(RoomKey::coursewareMetaKey(1));
    m_teacher->kvDelete(RoomKey::coursewareStateKey(1));
    QTRY_VERIFY(m_canvas->GetCoursewares().isEmpty());
    // The canvas belongs to the window, so the pointer is dropped before the window closes.
    m_canvas = nullptr;
    classroomfixture::closeOpenWindow();
    QVERIFY(!ClassroomWindow::currentWindow());
    BoardCWView loose(ClassModeLive, board1Record());
    loose.OnBringToForeground();
    emit loose.GetPlainBoardView()->snapshotToBeUploaded(5, QStringLiteral("/tmp/snap5.png"));
    // The capture from the top of the test is still running, so a line for snapshot 5 would show
    // up in it.
    QVERIFY(!log.contains(QStringLiteral("snapshot_id=5")));
}

QTEST_MAIN(TestBoardCWStudent)
#include "tst_boardcwstudent.moc"
