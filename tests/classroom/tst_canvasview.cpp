// The canvas's courseware registry in a classroom the launcher opened: which courseware is on top
// and shown, closing from the tab bar, rights in a replay and the courseware counters after a
// rebuild. The coursewares come from the room, as metas a teacher or an assistant left there.
#include "canvasview.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "coursewarebasewidget.h"
#include "maintabbarview.h"
#include "maintabview.h"
#include "mmmasklayer.h"
#include "replayfile.h"
#include "roomkeys.h"
#include "roompuppet.h"
#include "synctypeconvert.h"

#include <QPushButton>
#include <QtTest>

using namespace KX;
using namespace classroomfixture;

namespace {
const quint32 kLocal = 100;
const quint32 kTeacher = 200;
const quint32 kAssistant = 250;
quint32 s_room = 7600;
// The deck every PDF meta names, served by the test service.
QString s_deckUrl;

// A courseware's meta as its opener writes it; its file is the deck the service serves.
QByteArray metaJson(int id, int zorder, int type = CoursewarePdf, int flags = 0)
{
    CWMetaSyncCmd meta;
    meta.cw_id = id;
    meta.cw_zorder = zorder;
    meta.cw_type = type;
    meta.cw_flags = flags;
    meta.uid = int(kTeacher);
    meta.cw_name = QStringLiteral("deck %1").arg(id);
    if (type != CoursewareBoard)
        meta.cw_ori_url = QStringLiteral("%1#%2").arg(s_deckUrl).arg(id);
    return ConvertSyncCmdToJson(&meta);
}

QByteArray totalJson(int maxId)
{
    CWTotalStateSyncCmd total;
    total.max_id = maxId;
    return ConvertSyncCmdToJson(&total);
}
} // namespace

class TestCanvasView : public QObject
{
    Q_OBJECT

    Classroom m_room;
    TestService &m_service = m_room.service();
    RoomPuppet *m_teacher = nullptr;

    void settle() { m_room.settle(); }

    // The default whiteboard's meta, so that the full state opens no board of its own.
    bool leaveBoard(RoomPuppet *who, int zorder = 1)
    {
        return who->kvSet(RoomKey::coursewareMetaKey(1), metaJson(1, zorder, CoursewareBoard, 0x1)) == 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_room.start());
        m_room.course.id = QStringLiteral("c-canvas");
        m_room.course.hostUid = int(kTeacher);
        m_room.serveFile(QStringLiteral("deck.pdf"), samplePdf(2));
        s_deckUrl = m_room.fileUrl(QStringLiteral("deck.pdf"));
    }

    void init()
    {
        m_room.begin(kLocal);
        m_room.course.room = ++s_room;
        m_teacher = m_room.addPuppet(kTeacher, 9, QStringLiteral("teacher"));
        QVERIFY(m_teacher);
    }

    void cleanup()
    {
        m_room.end();
        m_teacher = nullptr;
    }

    void topCourseware_data()
    {
        QTest::addColumn<QList<int>>("idsAndZ"); // id, z-order pairs, besides the board's 1, 1
        QTest::addColumn<int>("top");
        QTest::newRow("equal z-orders: the lower id") << QList<int>{12, 3, 11, 3, 5, 2} << 11;
        QTest::newRow("highest z-order") << QList<int>{11, 2, 12, 7, 13, 4} << 12;
        QTest::newRow("one") << QList<int>{12, 2} << 12;
        QTest::newRow("the board alone") << QList<int>{} << 1;
    }

    // The room's metas at the join: the top one is shown, every other one waits hidden.
    void topCourseware()
    {
        QFETCH(QList<int>, idsAndZ);
        QFETCH(int, top);
        QVERIFY(leaveBoard(m_teacher));
        for (int i = 0; i + 1 < idsAndZ.size(); i += 2)
            QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(idsAndZ[i]), metaJson(idsAndZ[i], idsAndZ[i + 1])), 0);
        QVERIFY(m_teacher->settle());
        ClassroomWindow *window = m_room.openLive(6);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QCOMPARE(canvas->GetCoursewares().size(), idsAndZ.size() / 2 + 1);
        QVERIFY(canvas->GetTopCourseware());
        QCOMPARE(int(canvas->GetTopCourseware()->GetId()), top);
        QCOMPARE(canvas->GetCurrDisplayWidget(), canvas->GetTopCourseware());
        for (CoursewareBaseWidget *w : canvas->GetCoursewares())
            QCOMPARE(w->isHidden(), w != canvas->GetCurrDisplayWidget());
    }

    void typesWithoutAViewCreateNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("unknown 0") << int(CoursewareUnknown);
        QTest::newRow("picture") << int(CoursewarePicture);
        QTest::newRow("out of range") << 99;
    }

    // A meta of a type the canvas has no view for opens nothing and leaves the display.
    void typesWithoutAViewCreateNothing()
    {
        QFETCH(int, type);
        ClassroomWindow *window = m_room.openLive(6);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        CoursewareBaseWidget *shown = canvas->GetCurrDisplayWidget();
        QVERIFY(shown);
        QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(11), metaJson(11, 50, type)), 0);
        // A later meta, below the top, says the odd one was handled.
        QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(3), metaJson(3, 0)), 0);
        QTRY_VERIFY(canvas->GetCourseware(3));
        QVERIFY(!canvas->GetCourseware(11));
        QCOMPARE(canvas->GetCurrDisplayWidget(), shown);
    }

    // The local teacher closes the shown courseware from its tab: the top one of the rest shows,
    // raised above every z-order, and the others learn of the close. A web page closes without
    // the close event.
    void closingTheShownCoursewareShowsTheTopOne()
    {
        RoomPuppet *assistant = m_room.addPuppet(kAssistant, 12, QStringLiteral("assistant"));
        QVERIFY(assistant);
        ClassroomWindow *window = m_room.openLive(9);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QCOMPARE(assistant->kvSet(RoomKey::coursewareMetaKey(11), metaJson(11, 20)), 0);
        QCOMPARE(assistant->kvSet(RoomKey::coursewareMetaKey(13), metaJson(13, 24)), 0);
        QCOMPARE(assistant->kvSet(RoomKey::coursewareMetaKey(12), metaJson(12, 25)), 0);
        QTRY_VERIFY(canvas->GetCourseware(12));
        CoursewareBaseWidget *low = canvas->GetCourseware(11);
        CoursewareBaseWidget *mid = canvas->GetCourseware(13);
        CoursewareBaseWidget *high = canvas->GetCourseware(12);
        QVERIFY(low && mid && high);
        QCOMPARE(canvas->GetCurrDisplayWidget(), high);
        QVERIFY(high->isVisibleTo(canvas));
        QVERIFY(!mid->isVisibleTo(canvas));

        m_service.clearRequests();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(canvas->Tabbar() && canvas->Tabbar()->tab(12));
        QPushButton *close = canvas->Tabbar()->tab(12)->closeButton();
        QVERIFY(close);
        QTRY_VERIFY(close->isVisible());
        QVERIFY(click(close));
        QTRY_VERIFY(!canvas->GetCourseware(12));
        QCOMPARE(canvas->GetCurrDisplayWidget(), mid);
        QVERIFY(mid->isVisibleTo(canvas));
        QVERIFY(!low->isVisibleTo(canvas));
        QCOMPARE(mid->GetZOrder(), quint16(26));
        const quint32 closed = RoomKey::coursewareMetaKey(12);
        QVERIFY(assistant->waitFor(QStringLiteral("on_kv_op_notify"), [closed](const RoomRecord &r) {
            return r.args.value(0) == MultiSdk::kv_op_delete && quint32(r.args.value(1)) == closed;
        }));
        QTRY_COMPARE(m_service.requests("/event/report").size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(m_service.requests("/event/report").first().body).object();
        QCOMPARE(body.value("event_id").toInt(), 10021);
        QCOMPARE(body.value("param1").toString(), s_deckUrl + QStringLiteral("#12"));

        // A web page closes without the event: the next close's event is the only one more.
        QCOMPARE(assistant->kvSet(RoomKey::coursewareMetaKey(14), metaJson(14, 1, CoursewareWeb)), 0);
        QTRY_VERIFY(canvas->Tabbar()->tab(14) && canvas->Tabbar()->tab(14)->closeButton());
        QTRY_VERIFY(canvas->Tabbar()->tab(14)->closeButton()->isVisible());
        QVERIFY(click(canvas->Tabbar()->tab(14)->closeButton()));
        QTRY_VERIFY(!canvas->GetCourseware(14));
        QCOMPARE(canvas->GetCurrDisplayWidget(), mid);
        QTRY_VERIFY(canvas->Tabbar()->tab(11) && canvas->Tabbar()->tab(11)->closeButton()->isVisible());
        QVERIFY(click(canvas->Tabbar()->tab(11)->closeButton()));
        QTRY_COMPARE(m_service.requests("/event/report").size(), 2);
        const QJsonObject next = QJsonDocument::fromJson(m_service.requests("/event/report").last().body).object();
        QCOMPARE(next.value("param1").toString(), s_deckUrl + QStringLiteral("#11"));
        settle();
        QCOMPARE(m_service.requests("/event/report").size(), 2);
    }

    // A replay plays the class back: whatever rights the recording holds, neither the canvas nor
    // its courseware becomes operable.
    void rightsStayOffInAReplay()
    {
        zedur::ReplayTimeline t;
        t.startTs = 1700000000;
        t.durationMs = 60000;
        MultiSdk::UserInfo teacher = user(kTeacher, 9, QStringLiteral("teacher"));
        teacher.state_bits = 0x50;
        t.users = {teacher};
        t.values.emplace_back(RoomKey::coursewareMetaKey(11), metaJson(11, 2));
        m_service.setFile("/files/rec-rights", zedur::encodeReplay(t));
        ClassroomWindow *window = m_room.openReplay("/files/rec-rights");
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QVERIFY(canvas);
        QTRY_VERIFY_WITH_TIMEOUT(canvas->GetCourseware(11), 10000);
        QVERIFY(!canvas->IsOperable());
        QVERIFY(!canvas->IsPenOperable());
        QVERIFY(!canvas->GetCourseware(11)->GetCoursewareInfo().operable);
    }

    // A rebuild clears the canvas and the counters: the coursewares the room still holds come
    // back in new views, and the ids go on from what the room's total says now.
    void rebuildRestartsTheCounters()
    {
        QVERIFY(leaveBoard(m_teacher));
        for (int id : {11, 12, 13})
            QCOMPARE(m_teacher->kvSet(RoomKey::coursewareMetaKey(id), metaJson(id, id - 9)), 0);
        QCOMPARE(m_teacher->kvSet(RoomKey::kCoursewareTotalKey, totalJson(13)), 0);
        QVERIFY(m_teacher->settle());
        ClassroomWindow *window = m_room.openLive(6);
        QVERIFY(window);
        CanvasView *canvas = window->GetCanvasView();
        QPointer<CoursewareBaseWidget> before = canvas->GetCourseware(12);
        QVERIFY(before);
        QCOMPARE(GetMaxCoursewareId(), quint16(13));
        QSignalSpy closed(canvas, &CanvasView::coursewareClosed);

        // Out of the room for a while: the teacher closes 13 and the total says 12.
        TestService::Reply slow = m_room.course.roomConnect(kLocal, 6);
        slow.delayMs = 1000;
        m_service.setReply("/course/room/connect", slow);
        const int asked = m_service.requests("/course/room/connect").size();
        QVERIFY(m_room.dropLocalConnection());
        QCOMPARE(m_teacher->kvDelete(RoomKey::coursewareMetaKey(13)), 0);
        QCOMPARE(m_teacher->kvSet(RoomKey::kCoursewareTotalKey, totalJson(12)), 0);
        QVERIFY(m_teacher->settle());
        // The canvas is cleared when the service's answer is in, then the room's state comes.
        QTRY_VERIFY_WITH_TIMEOUT(m_service.requests("/course/room/connect").size() > asked && closed.size() >= 4
                                     && canvas->IsSynced() && canvas->GetCourseware(12),
                                 10000);
        QCOMPARE(closed.size(), 4);
        QTRY_VERIFY(before.isNull());
        QVERIFY(canvas->GetCourseware(1) && canvas->GetCourseware(11));
        QVERIFY(!canvas->GetCourseware(13));
        QCOMPARE(canvas->GetCoursewares().size(), 3);
        QCOMPARE(GetMaxCoursewareId(), quint16(12));
        QCOMPARE(NextCoursewareId(), quint16(13));
    }
};

QTEST_MAIN(TestCanvasView)
#include "tst_canvasview.moc"
