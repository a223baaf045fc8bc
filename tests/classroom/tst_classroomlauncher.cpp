// The road into a classroom against course replies of a local HTTPS service: what each launch
// returns, how long a launch stays pending, the replay refusals and the entry event.
#include "classroomfixture.h"
#include "classroomlauncher.h"
#include "classroomwindow.h"
#include "classroomwindownotifier.h"
#include "klocale.h"
#include "paccountsessionprovider.h"
#include "pclientmanager.h"
#include "psignalmiddleware.h"
#include "ploginmanager.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"
#include "wyxlog.h"

#include <QJsonDocument>
#include <QtTest>

// QFETCH and addColumn() only take types Qt's meta-type system knows, and replayRefusals_data()
// carries whole replies in a column.
Q_DECLARE_METATYPE(TestService::Reply)

using namespace KX;
using namespace classroomfixture;

namespace {
QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// Body of a room-connect answer. Everything in it follows from the id, so c-1 gives the name
// "Course c-1" and the room data "room-c-1", and a window's course id tells which request opened
// it.
QJsonObject roomAnswer(const QString &id)
{
    return QJsonObject{{"course_info", courseInfo(id, QStringLiteral("Course ") + id)},
                       {"room_info", QJsonObject{{"room_data", "room-" + id}}},
                       {"user_info", QJsonObject{}}};
}

// Body of a record-info answer. The replay tests vary just the status and the URL: status 0 is
// refused even with a URL, status 1 without a URL is not ready, and status 1 with a URL opens the
// replay.
QJsonObject recordAnswer(const QString &id, int status, const QString &url)
{
    return QJsonObject{{"course_info", courseInfo(id, QString(), QString(), {},
                                                  QJsonObject{{"record_status", status}, {"record_url", url}})}};
}
} // namespace

// Each test sets the service's replies first, then launches and waits, because a launch returns
// before the service has answered. What it checks afterwards is mostly global: the current
// classroom window and the requests the service has recorded. init() and cleanup() therefore reset
// the singletons around every test.
class TestClassroomLauncher : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every data function, so the locale is loaded by the time text() fills their
    // rows. The service has to be started before its URL is read for the override, and its
    // certificate trusted before the first HTTPS request.
    void initTestCase()
    {
        PAccountSessionProvider::install();
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        QVERIFY(TestCertificates::trustInDefaultConfiguration());
        ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
    }

    // Clears the recorded requests as well as the replies, since the tests compare absolute
    // request counts and would otherwise count those of the test before.
    void init()
    {
        m_home.reset(new TempHome);
        m_service.clear();
        m_service.clearRequests();
        // Set after clear() so that it is in place for every test: an entry into a room sends an
        // event report whether or not the test looks at it.
        m_service.setReply("/event/report", ok({}));
        PLoginManager::LoginInfo login;
        login.uid = 500;
        // This name has to pass the nick name rule, because launchResults() turns the check on for
        // all its rows and only the badnick row replaces it.
        login.nick_name = QStringLiteral("老师");
        PLoginManager::getInstance()->setInfo(login);
        PUserManager::getInstance()->uninitialize();
        PCourseManager::getInstance()->uninitialize();
    }

    // The window goes first, while the user manager and the home folder it may still use at its
    // close are there.
    void cleanup()
    {
        closeOpenWindow();
        PUserManager::getInstance()->uninitialize();
        m_home.reset();
    }

    // The result column is launch()'s return value as a number: 0 when the room is asked for, 1
    // when an open window is raised, 2 while an earlier launch waits, 3 when the nick name is
    // refused.
    void launchResults_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("roomRequests");
        QTest::newRow("nothing open: asks for the room") << "" << 0 << 1;
        QTest::newRow("the course open live: raised") << "live" << 1 << 0;
        QTest::newRow("the course open as a replay: raised") << "replay" << 1 << 0;
        // The one request counted here is that of the setup's own launch into c-0; the launch
        // under test must add none.
        QTest::newRow("a launch in flight") << "pending" << 2 << 1;
        QTest::newRow("a nick name against the rule") << "badnick" << 3 << 0;
    }
    void launchResults()
    {
        QFETCH(QString, setup);
        QFETCH(int, result);
        QFETCH(int, roomRequests);
        m_service.setReply("/course/room/connect", ok(roomAnswer(QStringLiteral("c-1"))));
        ClassroomLauncher launcher;
        // The badnick row needs the check; the other tests of this class launch without turning it
        // on.
        launcher.enableNameCheck();
        QSignalSpy nameRejected(&launcher, &ClassroomLauncher::sigCheckNameRejected);
        const auto target = makeCurrent(courseInfo(QStringLiteral("c-1")));
        QPointer<ClassroomWindow> open;
        if (setup == QLatin1String("live") || setup == QLatin1String("replay")) {
            open = new ClassroomWindow(setup == QLatin1String("live") ? ClassModeLive : ClassModeReplay);
            // closeOpenWindow() further down then also deletes the window, which turns the
            // QPointer null and lets the test see that it is really gone.
            open->setAttribute(Qt::WA_DeleteOnClose);
            open->SetCourse(target);
            // Hidden before the launch, so that a visible window afterwards is the work of
            // launch().
            open->hide();
        } else if (setup == QLatin1String("pending")) {
            // The 400 ms keep the answer for c-0 away while the launch under test is made. The
            // lambda is called on the spot; it is there just to set the delay on a reply before
            // handing it over.
            m_service.setReply("/course/room/connect", [] {
                auto r = ok(roomAnswer(QStringLiteral("c-0")));
                r.delayMs = 400;
                return r;
            }());
            QCOMPARE(launcher.launch(course(courseInfo(QStringLiteral("c-0"))), WYXHttp::ENTER_ROOM_COURSE_CARD),
                     ClassroomLauncher::LAUNCH_STARTED);
        } else if (setup == QLatin1String("badnick")) {
            PLoginManager::LoginInfo login = PLoginManager::getInstance()->getInfo();
            login.nick_name = QStringLiteral("Tom_1");
            PLoginManager::getInstance()->setInfo(login);
        }

        QCOMPARE(int(launcher.launch(target, WYXHttp::ENTER_ROOM_COURSE_CARD)), result);
        // The signal belongs to result 3 alone; a launch turned away for another reason must not
        // blame the name.
        QCOMPARE(nameRejected.size(), result == 3 ? 1 : 0);
        if (open) {
            QVERIFY(open->isVisible());
            QCOMPARE(ClassroomWindow::currentWindow(), open.data());
        }
        // The request reaches the service some time after launch() returns, so its count is
        // polled. Rows that expect none have nothing to wait for and are settled by the block
        // below.
        if (roomRequests)
            QTRY_COMPARE_WITH_TIMEOUT(m_service.requests("/course/room/connect").size(), roomRequests, 5000);
        if (!roomRequests) {
            // A later launch that does ask: a request of the first would have come before its answer.
            if (open) {
                // With the window still open the second launch would raise it and return 1 instead
                // of asking for the room.
                closeOpenWindow();
                QVERIFY(open.isNull());
            }
            // The valid name is put back for the same reason: otherwise the second launch would be
            // refused too.
            if (setup == QLatin1String("badnick")) {
                PLoginManager::LoginInfo login = PLoginManager::getInstance()->getInfo();
                login.nick_name = QStringLiteral("老师");
                PLoginManager::getInstance()->setInfo(login);
            }
            QCOMPARE(launcher.launch(target, WYXHttp::ENTER_ROOM_COURSE_CARD), ClassroomLauncher::LAUNCH_STARTED);
        }
        // The window opens on the answer of the one request asked for.
        QTRY_VERIFY_WITH_TIMEOUT(ClassroomWindow::currentWindow(), 5000);
        // In the rows with 0 the control launch accounts for one request, so a total of 2 would
        // mean that the first launch had asked as well. In the other rows the expected count is 1
        // already.
        QCOMPARE(m_service.requests("/course/room/connect").size(), qMax(roomRequests, 1));
    }

    // Only the answer of the launcher's own room-connect request ends the pending state.
    void pendingSurvivesAnotherAnswer()
    {
        auto slow = ok(roomAnswer(QStringLiteral("c-1")));
        // Long enough for the class tool request below to be answered while the room request is
        // still open.
        slow.delayMs = 700;
        m_service.setReply("/course/room/connect", slow);
        m_service.setReply("/course/tool", ok({}));
        ClassroomLauncher launcher;
        makeCurrent(courseInfo(QStringLiteral("c-1")));
        QCOMPARE(launcher.launch(PCourseManager::getInstance()->getCurrentCourse(), WYXHttp::ENTER_ROOM_COURSE_CARD),
                 ClassroomLauncher::LAUNCH_STARTED);

        // Made after the launch and read before the room answer is due, so the one signal it
        // counts is the class tool's answer.
        QSignalSpy answers(PCourseManager::getInstance(), &PCourseManager::sigCourseRequestOk);
        PCourseManager::getInstance()->requestClassTool(QStringLiteral("c-1"));
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, 5000);
        QVERIFY(launcher.isPending());
        // A different course is turned away as well: the pending state belongs to the launcher,
        // not to a course.
        QCOMPARE(launcher.launch(course(courseInfo(QStringLiteral("c-2"))), WYXHttp::ENTER_ROOM_COURSE_CARD),
                 ClassroomLauncher::LAUNCH_PENDING);

        QTRY_VERIFY_WITH_TIMEOUT(ClassroomWindow::currentWindow(), 5000);
        QVERIFY(!launcher.isPending());
        // The window is that of the first launch; the refused launch into c-2 has left no trace,
        // neither here nor in the request count.
        QCOMPARE(ClassroomWindow::currentWindow()->GetCourse()->getBaseInfo().course_id, QStringLiteral("c-1"));
        QVERIFY(!ClassroomWindow::currentWindow()->isReplay());
        QCOMPARE(m_service.requests("/course/room/connect").size(), 1);
    }

    // A refusal by the service comes back as a signal after LAUNCH_STARTED has been returned, with
    // the service's own message as its first argument. The launcher must then be free for another
    // launch and no window may be left behind.
    void roomRefusalEndsPending()
    {
        m_service.setReply("/course/room/connect", refused(3002, QStringLiteral("会议已结束")));
        ClassroomLauncher launcher;
        QSignalSpy rejected(&launcher, &ClassroomLauncher::enterRoomRejected);
        const auto target = makeCurrent(courseInfo(QStringLiteral("c-1")));
        QCOMPARE(launcher.launch(target, WYXHttp::ENTER_ROOM_COURSE_CARD), ClassroomLauncher::LAUNCH_STARTED);
        QTRY_COMPARE_WITH_TIMEOUT(rejected.size(), 1, 5000);
        QCOMPARE(rejected.first().at(0).toString(), QStringLiteral("会议已结束"));
        QVERIFY(!launcher.isPending());
        QVERIFY(!ClassroomWindow::currentWindow());
    }

    // The first row has a file URL and is refused all the same, so the status is looked at before
    // the URL. The first two texts come from the locale, the third is the service's message passed
    // on as it is.
    void replayRefusals_data()
    {
        QTest::addColumn<TestService::Reply>("reply");
        QTest::addColumn<QString>("detail");
        QTest::newRow("replay not allowed") << ok(recordAnswer("c-1", 0, "https://files/c-1.rec"))
                                            << text("IDS_COURSE_REPLAY_NOT_SET");
        QTest::newRow("replay not ready") << ok(recordAnswer("c-1", 1, "")) << text("IDS_COURSE_REPLAY_NOT_READY");
        QTest::newRow("server refusal") << refused(3001, QStringLiteral("会议不存在")) << QStringLiteral("会议不存在");
    }
    void replayRefusals()
    {
        QFETCH(TestService::Reply, reply);
        QFETCH(QString, detail);
        // An empty expected text would match a rejection that carries no reason at all.
        QVERIFY(!detail.isEmpty());
        m_service.setReply("/course/record/info", reply);
        ClassroomLauncher launcher;
        QSignalSpy rejected(&launcher, &ClassroomLauncher::enterReplayRejected);
        QCOMPARE(launcher.launchReplay(makeCurrent(courseInfo(QStringLiteral("c-1")))),
                 ClassroomLauncher::LAUNCH_STARTED);
        QTRY_COMPARE_WITH_TIMEOUT(rejected.size(), 1, 5000);
        QCOMPARE(rejected.first().at(0).toString(), detail);
        QVERIFY(!ClassroomWindow::currentWindow());
        QVERIFY(!launcher.isPending());
    }

    void replayOpens()
    {
        m_service.setReply("/course/record/info", ok(recordAnswer("c-1", 1, "https://files/c-1.rec")));
        ClassroomLauncher launcher;
        // Made before the launch so that it counts every public signal up to the open window;
        // exactly one is expected, with 3 and an empty string as its arguments.
        QSignalSpy publicSignals(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal);
        QCOMPARE(launcher.launchReplay(makeCurrent(courseInfo(QStringLiteral("c-1")))),
                 ClassroomLauncher::LAUNCH_STARTED);
        QTRY_VERIFY_WITH_TIMEOUT(ClassroomWindow::currentWindow(), 5000);
        QVERIFY(ClassroomWindow::currentWindow()->isReplay());
        QVERIFY(ClassroomWindow::currentWindow()->isVisible());
        QCOMPARE(publicSignals.size(), 1);
        QCOMPARE(publicSignals.first().at(0).toInt(), 3);
        QCOMPARE(publicSignals.first().at(1).toString(), QString());
    }

    // A record answer that arrives while the same course is open live brings that window back;
    // for another course it refuses.
    void recordAnswerWhileLive_data()
    {
        // An empty detail stands for "no rejection expected" and steers both the wait and the
        // checks in the test.
        QTest::addColumn<QString>("liveCourse");
        QTest::addColumn<QString>("detail");
        QTest::newRow("the same course") << "c-1" << QString();
        QTest::newRow("another course") << "c-2" << text("IDS_PLEASE_LEAVE_CLASS");
    }
    void recordAnswerWhileLive()
    {
        QFETCH(QString, liveCourse);
        QFETCH(QString, detail);
        auto slow = ok(recordAnswer("c-1", 1, "https://files/c-1.rec"));
        // The delay leaves time to create the live window below before the record answer comes in.
        slow.delayMs = 300;
        m_service.setReply("/course/record/info", slow);
        ClassroomLauncher launcher;
        QSignalSpy rejected(&launcher, &ClassroomLauncher::enterReplayRejected);
        QCOMPARE(launcher.launchReplay(makeCurrent(courseInfo(QStringLiteral("c-1")))),
                 ClassroomLauncher::LAUNCH_STARTED);
        // A live class opens before the record answer is in.
        QPointer<ClassroomWindow> live = new ClassroomWindow(ClassModeLive);
        live->setAttribute(Qt::WA_DeleteOnClose);
        live->SetCourse(course(courseInfo(liveCourse)));
        // Minimized, so that the window coming back to normal shows that the launcher acted on it.
        // A window that was simply visible would prove nothing.
        live->showMinimized();
        // A launch that is no longer pending does not yet show what came of it, so the wait also
        // asks for the row's own outcome: the window restored for the same course, one rejection
        // for another.
        QTRY_VERIFY_WITH_TIMEOUT(m_service.requests("/course/record/info").size() == 1 && !launcher.isPending()
                                     && (detail.isEmpty() ? !live->isMinimized() : rejected.size() == 1),
                                 5000);
        QCOMPARE(ClassroomWindow::currentWindow(), live.data());
        QVERIFY(!live->isReplay());
        QVERIFY(live->isVisible());
        QCOMPARE(rejected.size(), detail.isEmpty() ? 0 : 1);
        if (!detail.isEmpty())
            QCOMPARE(rejected.first().at(0).toString(), detail);
    }

    // Unlike launch(), which raises the open window, launchReplay() closes a live window of the
    // same course and still reports a started launch. Status 0 in the record answer means that no
    // replay opens in its place.
    void replayOfTheOpenLiveCourseClosesIt()
    {
        m_service.setReply("/course/record/info", ok(recordAnswer("c-1", 0, "")));
        const auto target = makeCurrent(courseInfo(QStringLiteral("c-1")));
        QPointer<ClassroomWindow> live = new ClassroomWindow(ClassModeLive);
        live->setAttribute(Qt::WA_DeleteOnClose);
        live->SetCourse(target);
        live->show();
        ClassroomLauncher launcher;
        QCOMPARE(launcher.launchReplay(target), ClassroomLauncher::LAUNCH_STARTED);
        // The pointer turns null because of WA_DeleteOnClose: closing the window is what deletes
        // it.
        QTRY_VERIFY(live.isNull());
    }

    // The entry event carries the enter type as one character; an entry by course id has type 0
    // and reports none.
    void entryEvent_data()
    {
        // The type serves as a flag too: 0 marks the row in which no entry report is expected.
        QTest::addColumn<bool>("byCourseId");
        QTest::addColumn<int>("type");
        QTest::newRow("course card") << false << int(WYXHttp::ENTER_ROOM_COURSE_CARD);
        QTest::newRow("invitation code") << false << int(WYXHttp::ENTER_ROOM_INVITATION_CODE);
        QTest::newRow("by course id") << true << 0;
    }
    void entryEvent()
    {
        QFETCH(bool, byCourseId);
        QFETCH(int, type);
        // A course of the row's own: a report of an earlier row that arrives late is not this one's.
        const QString id = QStringLiteral("c-entry-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
        m_service.setReply("/course/room/connect", ok(roomAnswer(id)));
        // Used by the row that enters by course id, which fetches the course first and asks for
        // the room afterwards.
        m_service.setReply("/course/info", ok(QJsonObject{{"course_info", courseInfo(id)}}));
        ClassroomLauncher launcher;
        const auto target = makeCurrent(courseInfo(id));
        const auto result = byCourseId ? launcher.launchByCourseId(id) : launcher.launch(target, WYXHttp::EnterRoomType(type));
        QCOMPARE(result, ClassroomLauncher::LAUNCH_STARTED);
        QTRY_VERIFY_WITH_TIMEOUT(ClassroomWindow::currentWindow(), 5000);
        if (byCourseId)
            QCOMPARE(m_service.requests("/course/info").size(), 1);
        // A report sent after the window opened: the entry's own report, if any, was sent before
        // it (the two may still arrive in either order).
        WYXHttp::EventData marker;
        // The marker sets nothing but its event id. reported() also compares the course id, so the
        // reporting code has to fill in the course that was entered.
        marker.event_id = 1;
        PClientManager::getInstance()->reportEvent(marker);
        // Goes through the service's requests anew at each call, which lets the waits below poll
        // it.
        const auto reported = [this, &id](int eventId) {
            QList<QJsonObject> found;
            for (const auto &request : m_service.requests("/event/report")) {
                const QJsonObject body = QJsonDocument::fromJson(request.body).object();
                if (body.value(QStringLiteral("event_id")).toInt() == eventId
                    && body.value(QStringLiteral("course_id")).toString() == id)
                    found << body;
            }
            return found;
        };
        QTRY_COMPARE_WITH_TIMEOUT(reported(1).size(), 1, 5000);
        // The entry report may come in after the marker, so it gets a wait of its own. For type 0
        // the checks go ahead once the marker is in.
        if (type)
            QTRY_COMPARE_WITH_TIMEOUT(reported(10057).size(), 1, 5000);
        const QList<QJsonObject> entries = reported(10057);
        QCOMPARE(entries.size(), type ? 1 : 0);
        if (type) {
            // The expected text is the character whose code is the type, not its digits: a type of
            // 2 would be U+0002 and not "2".
            QCOMPARE(entries.first().value(QStringLiteral("param1")).toString(), QString(QChar(type)));
            QCOMPARE(entries.first().value(QStringLiteral("param2")).toString(), QString());
        }
    }

    // The launch counts as started because the failure is known only later, through
    // fetchCourseInfoNetError. Without course information the room must not be asked for.
    void courseInfoFailure()
    {
        m_service.setReply("/course/info", refused(1, QStringLiteral("x")));
        ClassroomLauncher launcher;
        QSignalSpy failed(&launcher, &ClassroomLauncher::fetchCourseInfoNetError);
        QCOMPARE(launcher.launchByCourseId(QStringLiteral("c-1")), ClassroomLauncher::LAUNCH_STARTED);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 5000);
        QVERIFY(m_service.requests("/course/room/connect").isEmpty());
    }

    void courseMatchesLocalUser_data()
    {
        QTest::addColumn<int>("mode"); // -1: no window
        QTest::addColumn<int>("identity");
        QTest::addColumn<bool>("matches");
        // This row and the replay row use identity 9, which matches in a live window. The window
        // alone, missing or in replay mode, makes them fail.
        QTest::newRow("no window") << -1 << 9 << false;
        QTest::newRow("live teacher") << 0 << 9 << true;
        QTest::newRow("live assistant") << 0 << 12 << true;
        QTest::newRow("live student") << 0 << 6 << true;
        QTest::newRow("live observer") << 0 << 3 << false;
        QTest::newRow("replay") << 1 << 9 << false;
    }
    void courseMatchesLocalUser()
    {
        QFETCH(int, mode);
        QFETCH(int, identity);
        QFETCH(bool, matches);
        const auto target = makeCurrent(courseInfo(QStringLiteral("c-1")));
        if (mode >= 0) {
            // The mode column is cast straight to ClassMode, so its 0 and 1 have to stay the
            // values of the live and the replay mode.
            auto *window = new ClassroomWindow(ClassMode(mode));
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->SetCourse(target);
        }
        joinAs(identity);
        QCOMPARE(ClassroomLauncher::currentCourseMatchesLocalUser(), matches);
    }

private:
    TestService m_service;
    // cleanup() empties the pointer, so the old home is gone before init() makes the next. With
    // reset(new TempHome) alone the new one would be constructed while the old one still exists.
    QScopedPointer<TempHome> m_home;
};

QTEST_MAIN(TestClassroomLauncher)
#include "tst_classroomlauncher.moc"
