// A student's classroom with the teacher in the same room: the teacher's courseware and board
// positions reach the canvas through the classroom window; the student follows unless the
// teacher lets members scroll freely, a replay always follows, and the student writes nothing.
#include "boardcwview.h"
#include "canvasbgview.h"
#include "canvasview.h"
#include "classroomwindow.h"
#include "classroomwindownotifier.h"
#include "coursewaretestsupport.h"
#include "klocale.h"
#include "logcapture.h"
#include "pcoursemanager.h"
#include "plainboardview.h"
#include "roomkeys.h"
#include "temphome.h"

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

QByteArray metaJson(int id, int zorder, int type = CoursewareBoard)
{
    CWMetaSyncCmd meta;
    meta.cw_id = id;
    meta.cw_zorder = zorder;
    meta.cw_type = type;
    meta.uid = int(kTeacher);
    meta.cw_name = QStringLiteral("board%1.bs").arg(id);
    return ConvertSyncCmdToJson(&meta);
}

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
    BoardCWView *board(quint16 id) const { return qobject_cast<BoardCWView *>(m_canvas->GetCourseware(id)); }

    std::unique_ptr<RoomPuppet> m_teacher;
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<ClassroomWindow> m_window;
    CanvasView *m_canvas = nullptr; // the window's own
};

void TestBoardCWStudent::initTestCase()
{
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    QVERIFY(CoursewareTest::joinLocal(kRoom, kStudent, 6));
    m_teacher = std::make_unique<RoomPuppet>(kRoom, kTeacher, 9);
    QVERIFY(m_teacher->join());
    QTRY_VERIFY(CoursewareTest::localKnows(kTeacher));
    QVERIFY(!ZoneFrameWrapper::instance()->IsLocalTeacher());
}

void TestBoardCWStudent::init()
{
    m_home = std::make_unique<TempHome>();
    PCourseManager::getInstance()->setCurrentCourseEnterType(true);
    m_window = std::make_unique<ClassroomWindow>();
    // The fixture joined the room already; a course handed to the window would join it again.
    QCOMPARE(m_window->GetClassMode(), ClassModeLive);
    m_canvas = m_window->GetCanvasView();
    QVERIFY(m_canvas);
    // The window sized so that its letter-boxed canvas is 1920 x 1080.
    m_window->show();
    m_window->resize(QSize(1920, 1080) + m_window->size() - m_window->canvasBGView()->size());
    QTRY_COMPARE(GetLocalViewSize(), QSize(1920, 1080));
    QCOMPARE(m_canvas->size(), QSize(1920, 1080));
    // The main board, opened by the teacher above the fresh canvas's z-order, so it is shown.
    QSignalSpy opened(m_canvas, &CanvasView::coursewareOpened);
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(1), metaJson(1, 2)), 0);
    QVERIFY(opened.wait(5000));
    QVERIFY(board(1));
    QVERIFY(!board(1)->GetCoursewareInfo().operable);
    QVERIFY(m_teacher->settle());
    m_teacher->clear();
}

void TestBoardCWStudent::cleanup()
{
    m_teacher->kvDelete(RoomKey::coursewareMetaKey(1));
    m_teacher->kvDelete(RoomKey::coursewareStateKey(1));
    if (m_canvas)
        QTRY_VERIFY(m_canvas->GetCoursewares().isEmpty());
    m_canvas = nullptr;
    m_window.reset();
    m_home.reset();
}

void TestBoardCWStudent::followsTeacher()
{
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(1), mainViewJson(1, 5400, 0)), 0);
    QTRY_COMPARE(board(1)->GetPlainBoardView()->scrollPosition(), 540);
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(1), mainViewJson(1, 2700, 2)), 0);
    QTRY_COMPARE(board(1)->GetPlainBoardView()->scrollPosition(), 270);
}

void TestBoardCWStudent::freeScrollNotFollowed()
{
    QSignalSpy tips(m_canvas, &CanvasView::sigSyncSlideChangedTip);
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(1), mainViewJson(1, 5400, 0)), 0);
    QTRY_COMPARE(board(1)->GetPlainBoardView()->scrollPosition(), 540);
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(1), mainViewJson(1, 10800, 1)), 0);
    QVERIFY(tips.wait(5000));
    QCOMPARE(tips.last().first().toString(), QStringLiteral("该文档内容已不在成员窗口同步滑动"));
    QCOMPARE(board(1)->GetCoursewareInfo().sync_type, 1);
    QCOMPARE(board(1)->GetPlainBoardView()->scrollPosition(), 540);
}

void TestBoardCWStudent::replayAlwaysFollows()
{
    PCourseManager::getInstance()->setCurrentCourseEnterType(false);
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(1), mainViewJson(1, 10800, 1)), 0);
    QTRY_COMPARE(board(1)->GetPlainBoardView()->scrollPosition(), 1080);
}

void TestBoardCWStudent::studentScrollWritesNothing()
{
    board(1)->GetPlainBoardView()->scrollTo(400);
    emit board(1)->GetPlainBoardView()->sigSyncSlideChanged(1, 400);
    board(1)->RaiseZOrder();
    QVERIFY(m_teacher->settle());
    QVERIFY(m_teacher->records(QStringLiteral("on_kv_op_notify")).isEmpty());
}

void TestBoardCWStudent::metaRaisesCountersAndDeleteCloses()
{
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
    ZoneFrameWrapper::instance()->GetZoneFrame()->leave_room();
    QVERIFY(m_teacher->waitFor(QStringLiteral("on_del_user"),
                               [](const RoomRecord &r) { return r.user.uid == kStudent; }));
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(12), metaJson(12, 4)), 0);
    QCOMPARE(m_teacher->kvSet(RoomKey::coursewareStateKey(12), mainViewJson(12, 5400, 0)), 0);
    CWTotalStateSyncCmd total;
    total.max_id = 30;
    QCOMPARE(m_teacher->kvSet(RoomKey::kCoursewareTotalKey, ConvertSyncCmdToJson(&total)), 0);
    QVERIFY(m_teacher->settle());
    QVERIFY(m_teacher->records(QStringLiteral("on_error")).isEmpty());
    QSignalSpy tips(m_canvas, &CanvasView::sigSyncSlideChangedTip);
    QVERIFY(CoursewareTest::joinLocal(kRoom, kStudent, 6));
    QTRY_VERIFY(board(12));
    BoardCWView *view = board(12);
    QTRY_COMPARE(view->GetPlainBoardView()->scrollPosition(), 540);
    QCOMPARE(GetMaxCoursewareId(), quint16(30));
    QCOMPARE(tips.count(), 0);
    QCOMPARE(m_teacher->kvDelete(RoomKey::coursewareStateKey(12)), 0);
    QTRY_VERIFY(!m_canvas->GetCourseware(12));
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
    int lines = 0;
    for (const QString &line : log.lines())
        lines += line.contains(QStringLiteral("snapshot_id=6")) ? 1 : 0;
    QCOMPARE(lines, 1);

    // Without a classroom window the snapshot goes nowhere.
    m_teacher->kvDelete(RoomKey::coursewareMetaKey(1));
    m_teacher->kvDelete(RoomKey::coursewareStateKey(1));
    QTRY_VERIFY(m_canvas->GetCoursewares().isEmpty());
    m_canvas = nullptr;
    m_window.reset();
    QVERIFY(!ClassroomWindow::currentWindow());
    BoardCWView loose(ClassModeLive, board1Record());
    loose.OnBringToForeground();
    emit loose.GetPlainBoardView()->snapshotToBeUploaded(5, QStringLiteral("/tmp/snap5.png"));
    QVERIFY(!log.contains(QStringLiteral("snapshot_id=5")));
}

QTEST_MAIN(TestBoardCWStudent)
#include "tst_boardcwstudent.moc"
