// The classroom window in a room with two participants: the local program and a puppet of the
// room stand-in. Course replies come from the test service; their room data carries the identity.
#include "canvasview.h"
#include "classroomfixture.h"
#include "classroomwindow.h"
#include "classroomwindownotifier.h"
#include "classroomwndtitlebar.h"
#include "coursewarebasewidget.h"
#include "custommsgbox.h"
#include "klocale.h"
#include "ploginmanager.h"
#include "ppeerlistviewh.h"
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

#include <memory>
#include <vector>

using namespace KX;
using namespace classroomfixture;

namespace {
const quint32 kLocal = 100;
const quint32 kStudent = 300;
const quint32 kRoom = 7100;
const char kCourse[] = "c-room";

QString ids(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// The answer of "course/room/connect" for the local user in the test room.
TestService::Reply roomConnect(int identity, const QString &mainFile = QString())
{
    QJsonObject base{{"course_id", kCourse}, {"course_name", "Room"}, {"room_id", int(kRoom)}, {"host_uid", int(kLocal)}};
    QJsonObject info{{"course_base_info", base}};
    if (!mainFile.isEmpty())
        info.insert("course_ware_info", QJsonObject{{"file_path", mainFile}, {"file_url", "https://files/" + mainFile}});
    return ok({{"course_info", info},
               {"room_info", QJsonObject{{"data", QString::fromUtf8(RoomPuppet::roomData(kRoom, kLocal, identity))}}},
               {"user_info", QJsonObject{{"group_id", 3}, {"group_name", "G3"}}}});
}

// Saved where the build keeps its screenshots, when the test runs under a display.
void screenshot(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAVRIN_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QCoreApplication::processEvents();
    QVERIFY(window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

QList<CustomMsgBox *> boxes(QWidget *window)
{
    QList<CustomMsgBox *> found;
    for (CustomMsgBox *box : window->findChildren<CustomMsgBox *>()) {
        if (box->isVisible())
            found << box;
    }
    return found;
}

// A plain courseware widget, so the canvas tests need no document or player.
CoursewareBaseWidget *plainView(ClassMode mode, const CoursewareInfo &info, QWidget *parent)
{
    return new CoursewareBaseWidget(mode, info, parent);
}
} // namespace

class TestClassroomRoom : public QObject
{
    Q_OBJECT
private:
    MultiSdk::IZoneFrame *frame() const { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

    void settle()
    {
        if (m_puppet)
            m_puppet->settle();
        zedur::drain_callbacks(frame());
        QCoreApplication::processEvents();
    }

    void signIn(const QString &nick, const QString &phone = QStringLiteral("13800000000"))
    {
        PLoginManager::LoginInfo login;
        login.uid = int(kLocal);
        login.nick_name = nick;
        login.phone = phone;
        PLoginManager::getInstance()->setInfo(login);
    }

    // The course as the launcher has it: answered by the service, then opened.
    ClassroomWindow *openLive()
    {
        PCourseManager *courses = PCourseManager::getInstance();
        courses->uninitialize();
        QSignalSpy answered(courses, &PCourseManager::sigCourseRequestOk);
        courses->requestRoomConnect(QString::fromLatin1(kCourse), QString());
        if (!answered.wait(5000))
            return nullptr;
        ClassroomWindow::OpenForCourse(courses->getCurrentCourse(), ClassModeLive);
        return ClassroomWindow::currentWindow();
    }

    // Waits with the event loop running: the window's rejoin goes through the service first.
    std::optional<RoomRecord> puppetSees(const QString &name, int after = 0)
    {
        std::optional<RoomRecord> found;
        (void)QTest::qWaitFor(
            [&] {
                for (const RoomRecord &r : m_puppet->records(name)) {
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
    std::optional<RoomRecord> puppetSeesJoin(int after = 0) { return puppetSees(QStringLiteral("on_add_user"), after); }

    // The steps of the classroom events the service received, in arrival order.
    QList<int> steps()
    {
        QList<int> found;
        for (const TestService::Request &r : m_service.requests("/event/report")) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            if (body.value(QStringLiteral("event_id")).toInt() == 10058)
                found << body.value(QStringLiteral("param1")).toString().toInt();
        }
        return found;
    }

    void clickOk(CustomMsgBox *box) { QTest::mouseClick(box->okButton(), Qt::LeftButton); }

    TestService m_service;
    QScopedPointer<TempHome> m_home;
    QTemporaryDir m_folder;
    std::unique_ptr<RoomPuppet> m_puppet;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        QVERIFY(TestCertificates::trustInDefaultConfiguration());
        ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
        QVERIFY(ZoneFrameWrapper::instance()->Init(m_folder.path()));
    }

    void init()
    {
        m_home.reset(new TempHome);
        m_service.clear();
        m_service.clearRequests();
        m_service.setReply("/event/report", ok({}));
        m_service.setReply("/course/room/connect", roomConnect(9));
        signIn(QStringLiteral("teacher"));
        m_puppet = std::make_unique<RoomPuppet>(kRoom, kStudent, 6, QStringLiteral("student"));
        QVERIFY(m_puppet->join());
    }

    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<CustomMsgBox *>(w))
                box->deleteLater();
        }
        closeOpenWindow();
        frame()->leave_room();
        m_puppet.reset();
        settle();
        PUserManager::getInstance()->uninitialize();
        m_home.reset();
    }

    void joinCarriesTheRecord_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("shown");
        QTest::newRow("nickname") << QStringLiteral("<b>teacher</b>") << QStringLiteral("<b>teacher</b>");
        QTest::newRow("no nickname: the phone") << QString() << QStringLiteral("13800000000");
    }

    void joinCarriesTheRecord()
    {
        QFETCH(QString, nick);
        QFETCH(QString, shown);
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
        QTRY_COMPARE(window->connectRetryCount(), 0);
        QVERIFY(boxes(window).isEmpty());

        if (nick.isEmpty())
            return;
        // The room's full state decides when the default whiteboard opens; here it is opened as
        // a class without courseware keys would get it.
        window->GetCanvasView()->CreateBlankBoard();
        QVERIFY(window->GetCanvasView()->GetCourseware(1));
        QCOMPARE(window->GetCanvasView()->GetCurrDisplayWidget(), window->GetCanvasView()->GetCourseware(1));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        screenshot(window, QStringLiteral("joined-teacher"));
    }

    void roomNotReadyIsRetriedOnce()
    {
        zedur::fail_next_join(kLocal, 107);
        ClassroomWindow *window = openLive();
        QVERIFY(window);
        QTRY_VERIFY(window->connectRetryTimer()->isActive());
        QCOMPARE(window->connectRetryTimer()->interval(), 1000);
        QVERIFY(m_service.requests("/course/room/connect").size() == 1);
        m_puppet->clear();

        // The test fires the retry: a new room-connect, then the same window joins.
        window->connectRetryTimer()->stop();
        QVERIFY(QMetaObject::invokeMethod(window->connectRetryTimer(), "timeout"));
        QVERIFY(puppetSeesJoin());
        QCOMPARE(m_service.requests("/course/room/connect").size(), 2);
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
        zedur::fail_next_join(kLocal, 105);
        window->connectRetryTimer()->stop();
        QVERIFY(QMetaObject::invokeMethod(window->connectRetryTimer(), "timeout"));
        QTRY_COMPARE(boxes(window).size(), 1);
        CustomMsgBox *box = boxes(window).first();
        QCOMPARE(box->text(), ids("IDS_ENTER_CLASSROOM_FAILED") + QStringLiteral(", ")
                                  + ZoneFrameWrapper::GetErrorString(105));
        QVERIFY(!ZoneFrameWrapper::GetErrorString(105).isEmpty());
        screenshot(window, QStringLiteral("join-failure-box"));
        QTRY_VERIFY(steps().contains(11));
        clickOk(box);
        QTRY_VERIFY(window.isNull() || !window->isVisible());
    }

    void failingJoinCallShowsTheBox()
    {
        // The room object is already seated, so the window's own join call is refused.
        MultiSdk::JoinParameters params = RoomPuppet::joinParameters(kRoom, kLocal, 9, QStringLiteral("x"), 0);
        QCOMPARE(frame()->join_room(&params), 0);
        settle();
        QPointer<ClassroomWindow> window = openLive();
        QVERIFY(window);
        QTRY_COMPARE(boxes(window).size(), 1);
        QCOMPARE(boxes(window).first()->text(), ids("IDS_ENTER_CLASSROOM_FAILED"));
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
        QVERIFY(zedur::drop_connection(kRoom, kLocal));
        QTRY_COMPARE(boxes(window).size(), 1);
        QCOMPARE(boxes(window).first()->text(), QStringLiteral("course closed"));
        QTRY_VERIFY(steps().contains(11));
        clickOk(boxes(window).first());
        QTRY_VERIFY(window.isNull() || !window->isVisible());
    }

    void endsOfTheClass_data()
    {
        QTest::addColumn<int>("what");
        QTest::addColumn<QString>("box");   // empty: no box
        QTest::addColumn<QString>("toast"); // empty: no toast
        QTest::addColumn<int>("step");      // -1: none reported
        QTest::newRow("kick-out of another uid") << 0 << QString() << QString() << -1;
        QTest::newRow("kick-out of the local user") << 1 << ids("IDS_KICKED_OUT_ROOM") << QString() << 6;
        QTest::newRow("lock") << 2 << ids("IDS_ROOM_LOCKED") << QString() << 8;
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
        case 0: QVERIFY(zedur::notify_kickout(kRoom, kLocal, kStudent)); break;
        case 1: QVERIFY(zedur::notify_kickout(kRoom, kLocal, kLocal)); break;
        case 2: QVERIFY(zedur::lock_room(kRoom)); break;
        case 3: QVERIFY(zedur::raise_error(kRoom, kLocal, 105)); break;
        case 4: QVERIFY(zedur::raise_error(kRoom, kLocal, 200)); break;
        case 5: QVERIFY(zedur::notify_reconnect(kRoom, kLocal, 0)); break;
        case 6: QVERIFY(zedur::notify_reconnect(kRoom, kLocal, 7)); break;
        }
        settle();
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
        if (what == 0 || what >= 4) {
            // Still in the room: the puppet saw nobody leave.
            m_puppet->settle();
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
        QSignalSpy over(ClassroomWindowNotifier::getInstance(), &ClassroomWindowNotifier::classroomCourseOver);

        m_service.setReply("/course/finish", refused(4001, QStringLiteral("not yet")));
        emit window->titleBar()->signal_finishClass();
        QTRY_VERIFY(!window->findChildren<ToastWidget *>().isEmpty());
        QCOMPARE(window->findChildren<ToastWidget *>().last()->text(), QStringLiteral("not yet"));
        QVERIFY(boxes(window).isEmpty());
        QVERIFY(window->peerViewList());
        QCOMPARE(over.size(), 0);

        m_service.setReply("/course/finish", ok({}));
        emit window->titleBar()->signal_finishClass();
        QTRY_COMPARE(boxes(window).size(), 1);
        QCOMPARE(boxes(window).first()->text(), ids("IDS_CLASS_END"));
        QCOMPARE(over.size(), 1);

        // The room ends the class too: a second box, no second step 3.
        window->OnRoomClassOver();
        QTRY_COMPARE(boxes(window).size(), 2);
        QCOMPARE(over.size(), 2);
        QTRY_VERIFY(steps().contains(3));
        QCOMPARE(steps().count(3), 1);

        // A replay window reports no step.
        const int reported = m_service.requests("/event/report").size();
        {
            ClassroomWindow replay(ClassModeReplay);
            replay.reportClassroomEvent(1, QStringLiteral("c-replay"));
        }
        QTest::qWait(50);
        QCOMPARE(m_service.requests("/event/report").size(), reported);
    }

    void teacherCourseUpdateReplacesTheMainCourseware()
    {
        CanvasView::SetViewFactory(CoursewarePdf, plainView);
        m_service.setReply("/course/room/connect", roomConnect(9, QStringLiteral("first.pdf")));
        QPointer<ClassroomWindow> window = openLive();
        QVERIFY(window);
        QVERIFY(puppetSeesJoin());
        CanvasView *canvas = window->GetCanvasView();
        QVERIFY(canvas);
        QTRY_VERIFY(ZoneFrameWrapper::instance()->IsLocalTeacher());
        // The first join ran before the identity was known; the next course update counts.
        canvas->UpdateCourse(PCourseManager::getInstance()->getCurrentCourse());
        QVERIFY(canvas->GetCourseware(2));
        QCOMPARE(canvas->GetCourseware(2)->GetCoursewareInfo().net_path, QStringLiteral("first.pdf"));
        QPointer<CoursewareBaseWidget> first = canvas->GetCourseware(2);

        // The same file again keeps the widget.
        canvas->UpdateCourse(canvas->GetCourse());
        QCOMPARE(canvas->GetCourseware(2), first.data());

        PCourseManager *courses = PCourseManager::getInstance();
        m_service.setReply("/course/room/connect", roomConnect(9, QStringLiteral("second.pdf")));
        QSignalSpy answered(courses, &PCourseManager::sigCourseRequestOk);
        courses->requestRoomConnect(QString::fromLatin1(kCourse), QString());
        QVERIFY(answered.wait(5000));
        canvas->UpdateCourse(courses->getCurrentCourse());
        QVERIFY(canvas->GetCourseware(2));
        QVERIFY(canvas->GetCourseware(2) != first.data());
        QCOMPARE(canvas->GetCourseware(2)->GetCoursewareInfo().net_path, QStringLiteral("second.pdf"));
        QCOMPARE(canvas->GetCurrDisplayWidget(), canvas->GetCourseware(2));
        CanvasView::SetViewFactory(CoursewarePdf, {});
    }
};

QTEST_MAIN(TestClassroomRoom)
#include "tst_classroomroom.moc"
