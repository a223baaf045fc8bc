// The classroom window in a room with two participants: the local program and a puppet of the
// room stand-in. Course replies come from the test service; their room data carries the identity.
#include "canvasview.h"
#include "coursewaresourcewidget.h"
#include "log.h"
#include "roomkeys.h"
#include "uploadrecords.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "classroomwindownotifier.h"
#include "classroomwndtitlebar.h"
#include "coursewarebasewidget.h"
#include "custommsgbox.h"
#include "klocale.h"
#include "ploginmanager.h"
#include "ppeerlistviewh.h"
#include "puclickewidget.h"
#include "ppeervideoview.h"
#include "roompuppet.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"
#include "toastwidget.h"
#include "videodisplaygdiwidget.h"
#include "wyxlog.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace KX;
using namespace classroomfixture;

namespace {
// The local user is also the course's hostUid, while kStudent belongs to the puppet. Room records
// are told apart by these uids, so the two must differ.
const quint32 kLocal = 100;
const quint32 kStudent = 300;
const quint32 kRoom = 7100;
const char kCourse[] = "c-room";

// Expected texts come from the same string table the window uses, so the comparisons do not depend
// on the wording of a language.
QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// The test room's course.
ServedCourse roomCourse(const QString &mainFile = QString())
{
    ServedCourse c;
    c.id = QString::fromLatin1(kCourse);
    c.name = QStringLiteral("Room");
    c.room = kRoom;
    c.hostUid = int(kLocal);
    c.mainFile = mainFile;
    return c;
}

// The answer of "course/room/connect" for the local user in the test room.
TestService::Reply roomConnect(int identity, const QString &mainFile = QString())
{
    // The identity is passed with the reply, not kept in the course. A test therefore changes the
    // local user's role by setting another reply before it opens the window.
    return roomCourse(mainFile).roomConnect(kLocal, identity);
}

// Saved where the build keeps its screenshots, when the test runs under a display.
void screenshot(QWidget *window, const QString &name)
{
    // Without the variable nothing is grabbed or written, and the tests go on as usual.
    const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // Pending layout and paint work is run first, so the picture shows the state the test has just
    // checked.
    QCoreApplication::processEvents();
    // QVERIFY returns from this helper only: a failed save marks the test as failed, but the
    // caller goes on with its next line.
    QVERIFY(window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// The search covers the window's whole child tree, hidden boxes included. The visibility filter
// keeps a box that was dismissed but still exists out of the counts. The order is that of
// findChildren, which the callers of first() and last() depend on.
QList<CustomMsgBox *> boxes(QWidget *window)
{
    QList<CustomMsgBox *> found;
    for (CustomMsgBox *box : window->findChildren<CustomMsgBox *>()) {
        if (box->isVisible())
            found << box;
    }
    return found;
}
} // namespace

// Each test begins with the puppet in place and a room-connect reply set. It opens the window,
// waits until the puppet or the window shows the result, and then checks. The window's work runs
// through the event loop, so most checks wait for a state rather than read it straight after the
// call.
class TestClassroomRoom : public QObject
{
    Q_OBJECT
private:
    // Asked from the wrapper on every call and not stored, so the tests keep no frame pointer of
    // their own across a rebuild of the room.
    MultiSdk::IZoneFrame *frame() const { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

    void settle() { m_room.settle(); }

    void signIn(const QString &nick, const QString &phone = QStringLiteral("13800000000"))
    {
        m_room.signIn(kLocal, nick, phone);
    }

    // Opened by the launcher, with the room-connect answer the service has.
    ClassroomWindow *openLive() { return m_room.launch(); }

    // Waits with the event loop running: the window's rejoin goes through the service first.
    std::optional<RoomRecord> puppetSees(const QString &name, int after = 0)
    {
        // The result stays empty when nothing matches within 5000 ms, so callers verify the
        // optional before using it. The parameter "after" is a sequence number: callers pass the
        // record count taken before an action. With a count of 12, a record with seq 11 is passed
        // over and one with seq 12 is accepted.
        std::optional<RoomRecord> found;
        (void)QTest::qWaitFor(
            [&] {
                for (const RoomRecord &r : m_puppet->records(name)) {
                    // The puppet's records can also concern other users, so only the local uid
                    // counts.
                    if (r.user.uid == kLocal && r.seq >= after) {
                        found = r;
                        return true;
                    }
                }
                return false;
            },
            5000);
        return found;
    }
    // With the default of 0 any recorded join of the local user will do. A test that expects a
    // second join must pass a later start or clear the records first.
    std::optional<RoomRecord> puppetSeesJoin(int after = 0) { return puppetSees(QStringLiteral("on_add_user"), after); }

    QList<int> steps() const { return m_room.classroomSteps(); }

    void clickOk(CustomMsgBox *box) { QTest::mouseClick(box->okButton(), Qt::LeftButton); }

    // The teacher's finish button and its two confirmations, as the teacher clicks them.
    bool finishClass(ClassroomWindow *window)
    {
        // Failures come back as a bool with a warning, because QVERIFY contains a plain return and
        // cannot be used in a function with a result. The window must already be shown:
        // isVisible() stays false for a button whose window is hidden.
        QPushButton *finish = window->titleBar()->finishButton();
        // It shows once the room has told the window who the local user is.
        if (!QTest::qWaitFor([finish] { return finish->isVisible(); })) {
            qWarning("the finish button is not shown");
            return false;
        }
        QTest::mouseClick(finish, Qt::LeftButton);
        // The confirmations are taken in this order, and the second is looked for only after OK
        // was clicked on the first.
        for (const char *tip : {"IDS_FINISH_CLASS_TIP", "IDS_FINISH_CLASS_TIP2"}) {
            CustomMsgBox *confirm = nullptr;
            const bool shown = QTest::qWaitFor([&] {
                for (CustomMsgBox *box : boxes(window)) {
                    // Boxes are matched by text because another may be open at the same time. In
                    // finishAndClassOver the class-over box is still up when the teacher finishes
                    // for the second time.
                    if (box->text() == ids(tip))
                        confirm = box;
                }
                return confirm != nullptr;
            });
            if (!shown) {
                qWarning("no confirmation with %s", tip);
                return false;
            }
            clickOk(confirm);
        }
        return true;
    }

    Classroom m_room;
    // Bound to an object reached through m_room, so m_room has to stay declared above it: members
    // are initialised in the order of their declaration.
    TestService &m_service = m_room.service();
    // Set anew by init() for each test and cleared in cleanup() after the room has ended. It is
    // not deleted here.
    RoomPuppet *m_puppet = nullptr;

private slots:
    void initTestCase()
    {
        // When this check fails, Qt Test runs none of the test functions.
        QVERIFY(m_room.start());
        m_room.course = roomCourse();
    }

    void init()
    {
        m_room.begin(kLocal, QStringLiteral("teacher"));
        // The default reply makes the local user a teacher. Tests that need another role or a
        // refusal replace it before the request they want answered.
        m_service.setReply("/course/room/connect", roomConnect(9));
        // The puppet is added before any test opens the window, so it is there to record the
        // window's join.
        m_puppet = m_room.addPuppet(kStudent, 6, QStringLiteral("student"));
        QVERIFY(m_puppet);
    }

    void cleanup()
    {
        // Boxes that are top-level widgets could otherwise outlive their test. They are released
        // with deleteLater, because an event for them may still be queued.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<CustomMsgBox *>(w))
                box->deleteLater();
        }
        m_room.end();
        m_puppet = nullptr;
    }

    void joinCarriesTheRecord_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("shown");
        // The markup has to arrive as plain characters, neither stripped nor escaped.
        QTest::newRow("nickname") << QStringLiteral("<b>teacher</b>") << QStringLiteral("<b>teacher</b>");
        // The number is the default phone of signIn(), which the join must use when the nickname
        // is empty.
        QTest::newRow("no nickname: the phone") << QString() << QStringLiteral("13800000000");
    }

    void joinCarriesTheRecord()
    {
        QFETCH(QString, nick);
        QFETCH(QString, shown);
        // This comes before the window opens, so the join carries the nickname of this row and not
        // the "teacher" passed to begin().
        signIn(nick);
        ClassroomWindow *window = openLive();
        QVERIFY(window);
        const auto joined = puppetSeesJoin();
        QVERIFY(joined);
        QCOMPARE(QString::fromStdString(joined->user.nick_name), shown);
        QCOMPARE(joined->user.identity, (unsigned char)9);
        QCOMPARE(joined->user.group_id, 3u);
        QCOMPARE(QString::fromStdString(joined->user.group_name), QStringLiteral("G3"));
        QCOMPARE(frame()->get_room_id(), kRoom);
        // The puppet can see the join before the window has handled its own notice, so the counter
        // is waited for.
        QTRY_COMPARE(window->connectRetryCount(), 0);
        QVERIFY(boxes(window).isEmpty());

        // The whiteboard part does not depend on the name, so it runs for the first row only.
        if (nick.isEmpty())
            return;
        // The room's full state decides when the default whiteboard opens; here it is opened as
        // a class without courseware keys would get it.
        window->GetCanvasView()->CreateBlankBoard();
        // The blank board takes id 1. The main courseware is found under id 2 in
        // teacherCourseUpdateReplacesTheMainCourseware.
        QVERIFY(window->GetCanvasView()->GetCourseware(1));
        QCOMPARE(window->GetCanvasView()->GetCurrDisplayWidget(), window->GetCanvasView()->GetCourseware(1));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        screenshot(window, QStringLiteral("joined-teacher"));
    }

    // The uploaded logs of the run say which class they come from.
    void uploadRecordCarriesTheCourse()
    {
        Log &log = Log::GetInstance();
        QVERIFY(log.Init());
        // The log is prepared and given its user before the window opens, so the course is the one
        // thing still to be filled in by joining.
        log.MarkPendingRecords();
        // What the sign-in does.
        log.SetUserInfo(kLocal, QStringLiteral("13800000000"), QStringLiteral("teacher"));
        QVERIFY(openLive());
        QVERIFY(puppetSeesJoin());
        // The rows are read while the log is still initialised, and checked after UnInit().
        const QList<UploadRecords::Row> rows = UploadRecords::read(log.UploadRecordPath());
        log.UnInit();
        int ofThisRun = 0;
        for (const UploadRecords::Row &row : rows) {
            // The store can hold rows of other log files. Only those with this run's log path are
            // compared.
            if (row.filePath != log.LogFilePath())
                continue;
            ++ofThisRun;
            QCOMPARE(row.v1, QString::fromLatin1(kCourse));
        }
        // Without this the test would pass when no row matched, since the loop would then compare
        // nothing.
        QVERIFY(ofThisRun > 0);
    }

    // The role the room gives decides the title bar's buttons: the teacher's record and finish,
    // the managers' student count.
    void joinShowsTheRoleButtons_data()
    {
        QTest::addColumn<int>("identity");
        QTest::addColumn<bool>("record");
        QTest::addColumn<bool>("finish");
        QTest::addColumn<bool>("count");
        // The rows differ in more than one button: the assistant may record and sees the count but
        // cannot finish, and the student gets none of the three.
        QTest::newRow("teacher") << 9 << true << true << true;
        QTest::newRow("assistant") << 12 << true << false << true;
        QTest::newRow("student") << 6 << false << false << false;
    }
    void joinShowsTheRoleButtons()
    {
        QFETCH(int, identity);
        QFETCH(bool, record);
        QFETCH(bool, finish);
        QFETCH(bool, count);
        m_service.setReply("/course/room/connect", roomConnect(identity));
        ClassroomWindow *window = openLive();
        QVERIFY(window);
        ClassroomWndTitlebar *bar = window->titleBar();
        // openLive() returns before the room has given the role, so the button must still be
        // hidden here. isHidden() is used because the window is not shown in this test, where
        // isVisible() would be false for every button.
        QVERIFY(bar->finishButton()->isHidden());
        QVERIFY(puppetSeesJoin());
        QTRY_VERIFY(PUserManager::getInstance()->getLocalUser());
        settle(); // the window's handler of the same join runs after the user manager's
        QCOMPARE(!bar->recordButton()->isHidden(), record);
        QCOMPARE(!bar->finishButton()->isHidden(), finish);
        QCOMPARE(!bar->studentCountLabel()->isHidden(), count);
        QVERIFY(!bar->classTimeLabel()->isHidden());
        // The one student in the room is counted.
        if (count)
            QCOMPARE(bar->studentCountLabel()->text(), QStringLiteral("1"));
    }

    // The room's statistics reach the title bar's network state.
    void networkStateFromTheRoom_data()
    {
        QTest::addColumn<int>("loss");
        QTest::addColumn<int>("rtt");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("tip");
        // The loss is given in tenths of a percent and the tip cuts it to whole percents: 19 gives
        // 1%, 25 gives 2%, 80 gives 8%. The worse of the two values decides the level. 19 with 149
        // is still level 1, while a loss of 20 or an rtt of 150 alone is enough for level 2.
        QTest::newRow("19 / 149: good") << 19 << 149 << 1 << "延迟: 149ms，丢包率: 1%";
        QTest::newRow("loss 20: general") << 20 << 10 << 2 << "延迟: 10ms，丢包率: 2%";
        QTest::newRow("rtt 150: general") << 0 << 150 << 2 << "延迟: 150ms，丢包率: 0%";
        QTest::newRow("loss 25: whole percent") << 25 << 10 << 2 << "延迟: 10ms，丢包率: 2%";
        QTest::newRow("rtt 300: poor") << 0 << 300 << 3 << "延迟: 300ms，丢包率: 0%";
        QTest::newRow("80 / 10: poor") << 80 << 10 << 3 << "延迟: 10ms，丢包率: 8%";
    }
    void networkStateFromTheRoom()
    {
        QFETCH(int, loss);
        QFETCH(int, rtt);
        QFETCH(int, level);
        QFETCH(QString, tip);
        ClassroomWindow *window = openLive();
        QVERIFY(window);
        QVERIFY(puppetSeesJoin());
        QLabel *label = window->titleBar()->networkLabel();
        // The call takes the rtt before the loss, the reverse of the column order.
        QVERIFY(zedur::set_link_condition(frame(), rtt, loss));
        // The report is asked for at once, so the test need not wait for a periodic one.
        QVERIFY(zedur::report_statistics(frame()));
        QTRY_COMPARE(label->toolTip(), tip);
        QVERIFY(!label->isHidden());
        QCOMPARE(window->titleBar()->networkLevel(), level);
        QVERIFY(!label->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(label->pixmap(Qt::ReturnByValue).devicePixelRatio(), 2.0);
        QVERIFY(zedur::set_link_condition(frame(), -1, -1));
    }

    // A report of the same level keeps the icon and renews the tip; another level changes it.
    void sameNetworkLevelKeepsTheIcon()
    {
        ClassroomWindow *window = openLive();
        QVERIFY(window);
        QVERIFY(puppetSeesJoin());
        QLabel *label = window->titleBar()->networkLabel();
        // The wait is on the tip, so consecutive reports must have different tips. With an equal
        // tip the check would pass before the new report had arrived.
        const auto report = [&](int loss, int rtt, const QString &tip) {
            QVERIFY(zedur::set_link_condition(frame(), rtt, loss));
            QVERIFY(zedur::report_statistics(frame()));
            QTRY_COMPARE(label->toolTip(), tip);
        };
        report(25, 10, QStringLiteral("延迟: 10ms，丢包率: 2%"));
        // Copies of one pixmap share a cache key, while a newly made pixmap has its own. An equal
        // key therefore shows that the icon was not set anew.
        const qint64 icon = label->pixmap(Qt::ReturnByValue).cacheKey();
        // Loss 30 with rtt 100 is still level 2, like 25 with 10 before it, but the tip changes
        // from 2% to 3%.
        report(30, 100, QStringLiteral("延迟: 100ms，丢包率: 3%"));
        QCOMPARE(label->pixmap(Qt::ReturnByValue).cacheKey(), icon);
        // Loss 0 with rtt 10 falls to level 1, so a different icon is due.
        report(0, 10, QStringLiteral("延迟: 10ms，丢包率: 0%"));
        QVERIFY(label->pixmap(Qt::ReturnByValue).cacheKey() != icon);
        QVERIFY(zedur::set_link_condition(frame(), -1, -1));
    }

    // A teacher who leaves takes the extension courseware away for the whole room.
    void teacherLeavingClosesTheExtensionCourseware()
    {
        // Guarded because closing may delete the window.
        QPointer<ClassroomWindow> window = openLive();
        QVERIFY(window);
        QVERIFY(puppetSeesJoin());
        // The puppet's record of the join does not prove that the wrapper already knows the role,
        // so that is waited for before the picker is used.
        QTRY_VERIFY(ZoneFrameWrapper::instance()->IsLocalTeacher());
        CanvasView *canvas = window->GetCanvasView();
        CoursewareSourceWidget *picker = canvas->ShowCoursewareSource();
        QVERIFY(picker);
        // The signal stands in for the user's choice in the picker.
        emit picker->webCoursewareSelected(QStringLiteral("https://cw.example/game/1"), QStringLiteral("game"), 2);
        // The display widget can be null until the courseware has opened, so it is tested first.
        QTRY_VERIFY(canvas->GetCurrDisplayWidget()
                    && canvas->GetCurrDisplayWidget()->GetCoursewareInfo().IsExtensionSource());
        const quint16 id = canvas->GetCurrDisplayWidget()->GetId();
        const quint32 meta = RoomKey::coursewareMetaKey(id);
        // The first argument is the operation and the second the key. value() gives a default for
        // a missing argument, so a short record simply does not match. Seeing the key set first
        // gives the later delete its meaning.
        QVERIFY(m_puppet->waitFor(QStringLiteral("on_kv_op_notify"), [meta](const RoomRecord &r) {
            return r.args.value(0) == MultiSdk::kv_op_set && quint32(r.args.value(1)) == meta;
        }));
        window->close();
        QVERIFY(m_puppet->waitFor(QStringLiteral("on_kv_op_notify"), [meta](const RoomRecord &r) {
            return r.args.value(0) == MultiSdk::kv_op_delete && quint32(r.args.value(1)) == meta;
        }));
    }

    void roomNotReadyIsRetriedOnce()
    {
        // Armed before the window opens, since it applies to the next join of this uid.
        zedur::fail_next_join(kLocal, 107);
        ClassroomWindow *window = openLive();
        QVERIFY(window);
        QTRY_VERIFY(window->connectRetryTimer()->isActive());
        QCOMPARE(window->connectRetryTimer()->interval(), 1000);
        QVERIFY(m_service.requests("/course/room/connect").size() == 1);
        // Dropped so that puppetSeesJoin() below can only find a join made by the retry.
        m_puppet->clear();

        // The test fires the retry: a new room-connect, then the same window joins.
        window->connectRetryTimer()->stop();
        // The timer was stopped first, so its own timeout cannot add another request to the two
        // counted below. The signal is invoked by name because QTimer keeps it private to itself.
        QVERIFY(QMetaObject::invokeMethod(window->connectRetryTimer(), "timeout"));
        QVERIFY(puppetSeesJoin());
        QCOMPARE(m_service.requests("/course/room/connect").size(), 2);
        // The retry must reuse the window, not open another.
        QCOMPARE(ClassroomWindow::currentWindow(), window);
        QTRY_COMPARE(window->connectRetryCount(), 0);
        QVERIFY(boxes(window).isEmpty());
    }

    void secondFailureEndsTheClass()
    {
        QPointer<ClassroomWindow> window;
        zedur::fail_next_join(kLocal, 107);
        window = openLive();
        QVERIFY(window);
        QTRY_VERIFY(window->connectRetryTimer()->isActive());
        // A different code from the first failure, so the box text shows which of the two it
        // reports.
        zedur::fail_next_join(kLocal, 105);
        window->connectRetryTimer()->stop();
        QVERIFY(QMetaObject::invokeMethod(window->connectRetryTimer(), "timeout"));
        QTRY_COMPARE(boxes(window).size(), 1);
        CustomMsgBox *box = boxes(window).first();
        QCOMPARE(box->text(), ids("IDS_ENTER_CLASSROOM_FAILED") + QStringLiteral(", ")
                                  + ZoneFrameWrapper::GetErrorString(105));
        // If the error string were empty, the comparison above would hold with only the prefix and
        // the comma.
        QVERIFY(!ZoneFrameWrapper::GetErrorString(105).isEmpty());
        screenshot(window, QStringLiteral("join-failure-box"));
        // The step must be reported while the box is still open, before OK closes the class.
        QTRY_VERIFY(steps().contains(11));
        clickOk(box);
        QTRY_VERIFY(window.isNull() || !window->isVisible());
    }

    void failingJoinCallShowsTheBox()
    {
        // The room object is already seated, so the window's own join call is refused.
        MultiSdk::JoinParameters params = RoomPuppet::joinParameters(kRoom, kLocal, 9, QStringLiteral("x"), 0);
        // A result of 0 means this join was accepted, which is what makes the window's own call
        // fail.
        QCOMPARE(frame()->join_room(&params), 0);
        settle();
        QPointer<ClassroomWindow> window = openLive();
        QVERIFY(window);
        QTRY_COMPARE(boxes(window).size(), 1);
        // The text has no error string after it, unlike a join the room answers with a code, as in
        // secondFailureEndsTheClass.
        QCOMPARE(boxes(window).first()->text(), ids("IDS_ENTER_CLASSROOM_FAILED"));
        // A refused call is final: no retry is scheduled and the service sees just the one
        // request.
        QVERIFY(!window->connectRetryTimer()->isActive());
        QTRY_VERIFY(steps().contains(4));
        QCOMPARE(m_service.requests("/course/room/connect").size(), 1);
        clickOk(boxes(window).first());
        QTRY_VERIFY(window.isNull() || !window->isVisible());
    }

    void dropRebuildsTheRoom()
    {
        QPointer<ClassroomWindow> window = openLive();
        QVERIFY(window);
        QVERIFY(puppetSeesJoin());
        QTRY_VERIFY(window->peerViewList() && window->peerViewList()->videoView(kLocal));
        // Taken after the first join, so the leave and the join looked for below must belong to
        // the rebuild.
        const int before = m_puppet->records().size();

        QVERIFY(zedur::drop_connection(kRoom, kLocal));
        QTRY_VERIFY(window->rebuildMask() && window->rebuildMask()->isVisible());
        QCOMPARE(window->rebuildMask()->objectName(), QStringLiteral("RebuildMask"));
        screenshot(window, QStringLiteral("rebuild-mask"));
        QVERIFY(puppetSees(QStringLiteral("on_del_user"), before));
        QVERIFY(puppetSeesJoin(before));
        QCOMPARE(m_service.requests("/course/room/connect").size(), 2);
        QCOMPARE(ClassroomWindow::currentWindow(), window.data());
        // A fresh strip, filled again after the new join.
        QTRY_VERIFY(window->peerViewList() && window->peerViewList()->videoView(kLocal));
        QVERIFY(boxes(window).isEmpty());

        // A rebuild that the server refuses ends the class with its message.
        m_service.setReply("/course/room/connect", refused(3001, QStringLiteral("course closed")));
        // The refusal was set before this second drop, because the rebuild asks for a new
        // room-connect as soon as it starts.
        QVERIFY(zedur::drop_connection(kRoom, kLocal));
        QTRY_COMPARE(boxes(window).size(), 1);
        QCOMPARE(boxes(window).first()->text(), QStringLiteral("course closed"));
        QTRY_VERIFY(steps().contains(11));
        clickOk(boxes(window).first());
        QTRY_VERIFY(window.isNull() || !window->isVisible());
    }

    void endsOfTheClass_data()
    {
        // The number selects the case in the switch of endsOfTheClass(), so the rows and the cases
        // must be changed together.
        QTest::addColumn<int>("what");
        QTest::addColumn<QString>("box");   // empty: no box
        QTest::addColumn<QString>("toast"); // empty: no toast
        QTest::addColumn<int>("step");      // -1: none reported
        QTest::newRow("kick-out of another uid") << 0 << QString() << QString() << -1;
        QTest::newRow("kick-out of the local user") << 1 << ids("IDS_KICKED_OUT_ROOM") << QString() << 6;
        QTest::newRow("lock") << 2 << ids("IDS_ROOM_LOCKED") << QString() << 8;
        // No step is due while the box is open. Step 7 comes after OK and is checked at the end of
        // the test.
        QTest::newRow("error 105") << 3 << ZoneFrameWrapper::GetErrorString(105) << QString() << -1;
        QTest::newRow("error 200") << 4 << QString() << ZoneFrameWrapper::GetErrorString(200) << -1;
        QTest::newRow("reconnecting") << 5 << QString() << ids("IDS_RECONNECTING") << -1;
        QTest::newRow("reconnected") << 6 << QString() << ids("IDS_RECONNECT_SUCCEED") << -1;
    }

    void endsOfTheClass()
    {
        QFETCH(int, what);
        QFETCH(QString, box);
        QFETCH(QString, toast);
        QFETCH(int, step);
        QPointer<ClassroomWindow> window = openLive();
        QVERIFY(window);
        QVERIFY(puppetSeesJoin());
        const int before = m_puppet->records().size();
        switch (what) {
        // The last argument is the uid being removed. The notice reaches the local client in both
        // cases, but only its own uid may end the class.
        case 0: QVERIFY(zedur::notify_kickout(kRoom, kLocal, kStudent)); break;
        case 1: QVERIFY(zedur::notify_kickout(kRoom, kLocal, kLocal)); break;
        case 2: QVERIFY(zedur::lock_room(kRoom)); break;
        case 3: QVERIFY(zedur::raise_error(kRoom, kLocal, 105)); break;
        case 4: QVERIFY(zedur::raise_error(kRoom, kLocal, 200)); break;
        // A value of 0 gives the reconnecting toast, and the 7 of the next case gives the success
        // toast.
        case 5: QVERIFY(zedur::notify_reconnect(kRoom, kLocal, 0)); break;
        case 6: QVERIFY(zedur::notify_reconnect(kRoom, kLocal, 7)); break;
        }
        settle();
        // One turn of the event loop between two settles lets follow-up work run, so that finding
        // no box below means none was raised.
        QTest::qWait(0);
        settle();
        if (box.isEmpty()) {
            QVERIFY(boxes(window).isEmpty());
        } else {
            QTRY_COMPARE(boxes(window).size(), 1);
            QCOMPARE(boxes(window).first()->text(), box);
            QVERIFY(!box.isEmpty());
        }
        if (!toast.isEmpty()) {
            QTRY_VERIFY(!window->findChildren<ToastWidget *>().isEmpty());
            QCOMPARE(window->findChildren<ToastWidget *>().last()->text(), toast);
            QVERIFY(!toast.isEmpty());
        }
        // These are rows 0, 4, 5 and 6, where the class goes on. The kick-out of the local user,
        // the lock and error 105 are left out.
        if (what == 0 || what >= 4) {
            // Still in the room: the puppet saw nobody leave.
            m_puppet->settle();
            // Only records from before the action may show a leave. The puppet is settled first so
            // that a late one would be in the list.
            for (const RoomRecord &r : m_puppet->records(QStringLiteral("on_del_user")))
                QVERIFY(r.seq < before);
            QVERIFY(window->peerViewList());
        }
        if (step >= 0)
            QTRY_VERIFY(steps().contains(step));
        if (what == 3) {
            clickOk(boxes(window).first());
            QTRY_VERIFY(steps().contains(7));
        }
    }

    void finishAndClassOver()
    {
        QPointer<ClassroomWindow> window = openLive();
        QVERIFY(window);
        QVERIFY(puppetSeesJoin());
        // Created before either way of ending the class, so both signals are counted.
        QSignalSpy over(ClassroomWindowNotifier::getInstance(), &ClassroomWindowNotifier::classroomCourseOver);

        // finishClass() waits for a visible button, which needs a shown window.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        m_service.setReply("/course/finish", refused(4001, QStringLiteral("not yet")));
        QVERIFY(finishClass(window));
        // A refused finish shows the service's message as a toast and leaves the class running: no
        // box, the strip still there and no class-over signal.
        QTRY_VERIFY(!window->findChildren<ToastWidget *>().isEmpty());
        QCOMPARE(window->findChildren<ToastWidget *>().last()->text(), QStringLiteral("not yet"));
        QVERIFY(boxes(window).isEmpty());
        QVERIFY(window->peerViewList());
        QCOMPARE(over.size(), 0);

        // The service's word reaches the room first: the class-over box, step 3.
        QCOMPARE(RoomPuppet::endRoom(kRoom, RoomPuppet::endNotice(kRoom)), 0);
        QTRY_COMPARE(boxes(window).size(), 1);
        QCOMPARE(boxes(window).first()->text(), ids("IDS_CLASS_END"));
        QCOMPARE(over.size(), 1);
        QTRY_VERIFY(steps().contains(3));

        // Then the finish answer: a second box, no second step 3.
        m_service.setReply("/course/finish", ok({}));
        QVERIFY(finishClass(window));
        // The first class-over box was not clicked away, so the second makes two.
        QTRY_COMPARE(boxes(window).size(), 2);
        QCOMPARE(boxes(window).last()->text(), ids("IDS_CLASS_END"));
        QCOMPARE(over.size(), 2);
        // The signal fires for each ending, but the step is reported once.
        QCOMPARE(steps().count(3), 1);

        // A replay window reports no step: the live window's step asked after it comes alone.
        const int reported = steps().size();
        {
            ClassroomWindow replay(ClassModeReplay);
            // Called before the live window's report, so a step sent by the replay window would
            // come ahead of the 9 and break the exact comparison.
            replay.reportClassroomEvent(1, QStringLiteral("c-replay"));
        }
        window->reportClassroomEvent(9, QStringLiteral("c-after"));
        QTRY_VERIFY(steps().mid(reported).contains(9));
        QCOMPARE(steps().mid(reported), QList<int>{9});
    }

    void teacherCourseUpdateReplacesTheMainCourseware()
    {
        m_room.serveFile(QStringLiteral("first.pdf"), samplePdf(1));
        m_room.serveFile(QStringLiteral("second.pdf"), samplePdf(2));
        const auto connectWith = [this](const QString &file) {
            ServedCourse c = roomCourse(file);
            // roomCourse() builds a fresh course, so the base of the served files has to be copied
            // from the fixture's course.
            c.filesBase = m_room.course.filesBase;
            return c.roomConnect(kLocal, 9);
        };
        m_service.setReply("/course/room/connect", connectWith(QStringLiteral("first.pdf")));
        QPointer<ClassroomWindow> window = openLive();
        QVERIFY(window);
        QVERIFY(puppetSeesJoin());
        CanvasView *canvas = window->GetCanvasView();
        QVERIFY(canvas);
        QTRY_VERIFY(ZoneFrameWrapper::instance()->IsLocalTeacher());
        // The room's first full state opens the main courseware; a course update after it counts.
        QTRY_VERIFY(canvas->IsSynced());
        canvas->UpdateCourse(PCourseManager::getInstance()->getCurrentCourse());
        // The main courseware sits under id 2, and a replacement takes the same id.
        QVERIFY(canvas->GetCourseware(2));
        QCOMPARE(canvas->GetCourseware(2)->GetCoursewareInfo().net_path, QStringLiteral("first.pdf"));
        // Guarded because a replaced widget may be deleted. The pointer then reads as null instead
        // of dangling, and the later comparison stays valid.
        QPointer<CoursewareBaseWidget> first = canvas->GetCourseware(2);

        // The same file again keeps the widget.
        canvas->UpdateCourse(canvas->GetCourse());
        QCOMPARE(canvas->GetCourseware(2), first.data());

        PCourseManager *courses = PCourseManager::getInstance();
        m_service.setReply("/course/room/connect", connectWith(QStringLiteral("second.pdf")));
        // Connected before the request is sent, so its answer cannot be missed.
        QSignalSpy answered(courses, &PCourseManager::sigCourseRequestOk);
        // The returned id is matched with the first argument of the signal, which picks out the
        // answer to this request.
        const QUuid asked = courses->requestRoomConnect(QString::fromLatin1(kCourse), QString());
        // Other answers (the class's tools, the card) may come first: this request's counts.
        QTRY_VERIFY(std::any_of(answered.begin(), answered.end(),
                                [&](const QList<QVariant> &args) { return args.value(0).toUuid() == asked; }));
        // Called only after the answer has arrived, because the current course still names the
        // first file until then.
        canvas->UpdateCourse(courses->getCurrentCourse());
        QVERIFY(canvas->GetCourseware(2));
        QVERIFY(canvas->GetCourseware(2) != first.data());
        QCOMPARE(canvas->GetCourseware(2)->GetCoursewareInfo().net_path, QStringLiteral("second.pdf"));
        // The new widget must also be the one on display, not just stored under the id.
        QCOMPARE(canvas->GetCurrDisplayWidget(), canvas->GetCourseware(2));
    }
};

// Q_OBJECT is used inside a .cpp file, so the generated moc file has to be included after the
// class.
QTEST_MAIN(TestClassroomRoom)
#include "tst_classroomroom.moc"
