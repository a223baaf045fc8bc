// Schedule views and their manager: delayed reloads, push-driven reload-or-mark, codes, keep-alive.
#include "courselistbasewidget.h"
#include "tippanel.h"
#include "klocale.h"
#include "listfixture.h"
#include "pcoursemanager.h"
#include "programpush.h"
#include "pwebsocketmanager.h"
#include "scheduleviewmanager.h"
#include "scheduleviewv2.h"
#include "serverconfig.h"
#include "temphome.h"
#include "toastwidget.h"
#include "tokenkeeper.h"
#include "wyxlog.h"

#include <QJsonDocument>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace KX;
using namespace ListFixture;

// Runs the upcoming and finished schedule views with their manager against a local HTTPS service
// and a push server, and judges them by the requests that arrive, the dirty flags and the loading
// tip. The servers start once; init then builds new views for each test, lets the upcoming tab
// load and clears the request log, so a test counts only what it caused itself. Tests fire timers
// by hand or push a message and then compare. A view on show is expected to reload at once, a
// hidden one only to be marked dirty until it is shown.
class TestScheduleViews : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void delayedRefreshesCollapse();
    void needReload_data();
    void needReload();
    void courseOverMarksHiddenHistory_data();
    void courseOverMarksHiddenHistory();
    void reconnect_data();
    void reconnect();
    void codeBlanksRemoved();
    void tokenKeeperSendsKeepAlive();

private:
    // The list types of the first-page requests sent so far, in order.
    QList<int> listTypes() const
    {
        // The upcoming view asks for type 1 and the finished view for type 2. A body without a
        // number under "type" would appear here as 0.
        QList<int> types;
        for (const auto &r : m_service.requests("/course/list"))
            types << QJsonDocument::fromJson(r.body).object().value("type").toInt();
        return types;
    }
    // A reload shows the loading tip at once, before its request goes out.
    bool futureReloading() const
    {
        // Both conditions count: the same panel is also the current page for an empty list, where
        // its state is 2 instead of 1.
        TipPanel *tip = m_future->listWidget()->tipPanel();
        return m_future->listWidget()->pageStack()->currentWidget() == tip && tip->state() == 1;
    }
    // Emits timeout by name, without waiting for the interval. This does not stop the timer; only
    // a connected slot can do that.
    void fire(QTimer *timer) { QMetaObject::invokeMethod(timer, "timeout"); }

    TestService m_service;
    PushTestServer m_push;
    // A reload notice (message 165) through the push channel; back once the program has had it.
    bool pushReload(int type, bool autoReload)
    {
        return ProgramPush::send(m_push, 165, QJsonObject{{"update_type", type}, {"auto_reload", autoReload}},
                                 &PWebSocketManager::sigCourseNeedReload);
    }
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<QWidget> m_page;
    // The page owns both views and the manager, so these pointers dangle from cleanup until the
    // next init.
    ScheduleViewV2 *m_future = nullptr;
    ScheduleViewV2 *m_history = nullptr;
    ScheduleViewManager *m_manager = nullptr;
};

void TestScheduleViews::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    // The address is known only once the service runs, and it has to be set before the first view
    // sends a request.
    ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    WYX::setLogMinLevel(WYX::LOG_LEVEL_INFO);
    // Reload notices reach the schedule through the program's own push channel.
    QVERIFY(ProgramPush::connect(m_push));
}

void TestScheduleViews::init()
{
    // The old home goes first; assigning alone would create the new one while the old one still
    // exists.
    m_home.reset();
    m_home = std::make_unique<TempHome>();
    m_service.clear();
    m_service.setReply("/course/list", ok(page("A:1", -1)));
    // The course manager is a singleton that outlives each test, so it is reset before new views
    // are built.
    PCourseManager::getInstance()->uninitialize();
    m_page = std::make_unique<QWidget>();
    // The views are numbered 0 and 1, one less than the list type each sends.
    m_future = new ScheduleViewV2(0, m_page.get());
    m_history = new ScheduleViewV2(1, m_page.get());
    m_manager = new ScheduleViewManager(m_page.get());
    m_manager->setFutureView(m_future);
    m_manager->setHistoryView(m_history);
    QVERIFY(m_future->isDirty());
    QVERIFY(m_history->isDirty());
    // The page shows the upcoming tab first, which loads it at once.
    QSignalSpy shown(m_future, &ScheduleViewV2::sigTreeRefreshDone);
    m_manager->setCurrentView(m_future);
    // The flag falls when the load starts, not when its reply comes, hence the check before the
    // wait.
    QVERIFY(!m_future->isDirty());
    QVERIFY(m_history->isDirty());
    QVERIFY(shown.wait(10000));
    QCOMPARE(listTypes(), QList<int>{1});
    QVERIFY(!futureReloading());
    // Drops the first load, so that listTypes() starts empty in each test.
    m_service.clearRequests();
}

void TestScheduleViews::cleanup()
{
    m_page.reset();
    // Lets deferred deletions and posted events finish before the next test builds its page.
    QTest::qWait(0);
}

void TestScheduleViews::delayedRefreshesCollapse()
{
    QTimer *timer = m_future->refreshTimer();
    QCOMPARE(timer->interval(), 200);
    m_future->startDelayedRefresh();
    // The second call falls into the running delay and must not lead to a second reload: one
    // timeout, one request.
    m_future->startDelayedRefresh();
    QVERIFY(timer->isActive());
    QVERIFY(!futureReloading());
    QVERIFY(timer->remainingTime() > 100);
    fire(timer);
    // As the timeout was emitted by hand, an idle timer shows that the view stopped it itself;
    // otherwise it would fire once more.
    QVERIFY(!timer->isActive());
    QVERIFY(futureReloading());
    QTRY_COMPARE_WITH_TIMEOUT(listTypes(), QList<int>{1}, 10000);
}

void TestScheduleViews::needReload_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("autoReload");
    // The list types requested while the upcoming tab is on show.
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<bool>("historyDirty");
    QTest::newRow("0: upcoming") << 0 << true << QList<int>{1} << true;
    QTest::newRow("1: finished, hidden") << 1 << true << QList<int>{} << true;
    // Both lists are meant, yet only type 1 goes out, because the finished tab is hidden and just
    // stays dirty.
    QTest::newRow("2: both") << 2 << true << QList<int>{1} << true;
    QTest::newRow("3: nothing") << 3 << true << QList<int>{} << true;
    // Type 2 would reload with the flag set, so the missing request is due to auto_reload alone.
    QTest::newRow("auto_reload false") << 2 << false << QList<int>{} << true;
}

void TestScheduleViews::needReload()
{
    QFETCH(int, type);
    QFETCH(bool, autoReload);
    QFETCH(QList<int>, sent);
    QFETCH(bool, historyDirty);
    QVERIFY(pushReload(type, autoReload));
    QCOMPARE(m_history->isDirty(), historyDirty);
    QCOMPARE(futureReloading(), !sent.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(listTypes(), sent, 10000);

    // With the finished tab on show, type 1 reloads it at once.
    m_manager->setCurrentView(m_history);
    // The finished tab is still dirty and loads when shown: after the "both" row, {1} becomes {1,
    // 2}, and the push below makes it {1, 2, 2}.
    const QList<int> once = sent + QList<int>{2};
    QTRY_COMPARE_WITH_TIMEOUT(listTypes(), once, 10000);
    QVERIFY(pushReload(1, true));
    const QList<int> twice = sent + QList<int>{2, 2};
    QTRY_COMPARE_WITH_TIMEOUT(listTypes(), twice, 10000);
    QVERIFY(!m_history->isDirty());
}

void TestScheduleViews::courseOverMarksHiddenHistory_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("over");
    QTest::newRow("finished") << 3 << true;
    QTest::newRow("started, not over") << 2 << false;
}

void TestScheduleViews::courseOverMarksHiddenHistory()
{
    QFETCH(int, status);
    QFETCH(bool, over);
    // init leaves this view dirty, which would hide whether the push marks it.
    m_history->setDirty(false);
    // The server's course update (message 164) for the listed course 1.
    const QJsonObject info{{"course_base_info", QJsonObject{{"course_id", "1"}, {"course_status", status}}}};
    QVERIFY(ProgramPush::send(m_push, 164, QJsonObject{{"update_type", 2}, {"course_info", info}},
                              &PWebSocketManager::sigCourseUpdate));
    // Status 3 moves the course to the finished list, so that list is out of date; status 2 leaves
    // it as it was.
    QCOMPARE(m_history->isDirty(), over);
    // The upcoming list rebuilds from the model; nothing is asked of the server.
    QVERIFY(!futureReloading());
    if (!over)
        return;
    // Its one course is gone from it: the empty list's tip.
    QCOMPARE(m_future->listWidget()->pageStack()->currentWidget(),
             static_cast<QWidget *>(m_future->listWidget()->tipPanel()));
    QCOMPARE(m_future->listWidget()->tipPanel()->state(), 2);
    m_manager->setCurrentView(m_history);
    // The mark set by the push turns into one type 2 request as the tab is shown.
    QTRY_COMPARE_WITH_TIMEOUT(listTypes(), QList<int>{2}, 10000);
    // Going back to a clean upcoming tab asks for nothing.
    m_manager->setCurrentView(m_future);
    QVERIFY(!futureReloading());
}

void TestScheduleViews::reconnect_data()
{
    QTest::addColumn<QJsonObject>("push");
    QTest::addColumn<bool>("reloads");
    // A reload needs start_seq 0 and reconnect 1 together; the rows below each miss one of them.
    QTest::newRow("start_seq 0, reconnect 1") << QJsonObject{{"start_seq", 0}, {"reconnect", 1}} << true;
    QTest::newRow("start_seq 5") << QJsonObject{{"start_seq", 5}, {"reconnect", 1}} << false;
    QTest::newRow("reconnect 0") << QJsonObject{{"start_seq", 0}, {"reconnect", 0}} << false;
    QTest::newRow("no reconnect") << QJsonObject{{"start_seq", 0}} << false;
}

void TestScheduleViews::reconnect()
{
    QFETCH(QJsonObject, push);
    QFETCH(bool, reloads);
    m_history->setDirty(false);
    // The server's login notice (message 101), as after a reconnect.
    QVERIFY(ProgramPush::send(m_push, 101, push, &PWebSocketManager::sigLoginNotify));
    // Looks at direct children only, so a toast deeper in the view would not be counted.
    const auto toasts = m_future->findChildren<ToastWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(toasts.size(), reloads ? 1 : 0);
    if (reloads)
        QCOMPARE(toasts.first()->text(), Locale::GetInstance().GetStringFromID("IDS_SCHEDULE_REFRESH"));
    // The hidden tab is marked while the upcoming one on show reloads, as with a type 2 notice.
    QCOMPARE(m_history->isDirty(), reloads);
    QCOMPARE(futureReloading(), reloads);
    QTRY_COMPARE_WITH_TIMEOUT(listTypes(), reloads ? QList<int>{1} : QList<int>{}, 10000);
}

void TestScheduleViews::codeBlanksRemoved()
{
    // The refusal makes the request end in the error signal that the test waits for.
    m_service.setReply("/course/room/connect", refused());
    QSignalSpy errors(PCourseManager::getInstance(), &PCourseManager::sigCourseRequestError);
    // Blanks at both ends, one in the middle and a tab all have to go before sending.
    m_future->enterByCode(QStringLiteral(" 12 34\t567 "), false);
    QVERIFY(errors.wait(10000));
    const auto sent = m_service.requests("/course/room/connect");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(sent.first().body).object().value("invitation_code").toString(),
             QStringLiteral("1234567"));
}

void TestScheduleViews::tokenKeeperSendsKeepAlive()
{
    auto keeper = std::make_unique<TokenKeeper>();
    // 300000 ms are five minutes, so the test fires the timer itself.
    QCOMPARE(keeper->timer()->interval(), 300000);
    keeper->start();
    QVERIFY(keeper->isActive());
    fire(keeper->timer());
    // The log was cleared in init, so a request to whatever path proves that the timeout sent
    // something.
    QTRY_VERIFY_WITH_TIMEOUT(!m_service.requests().isEmpty(), 10000);
    keeper->stop();
    QVERIFY(!keeper->isActive());
}

QTEST_MAIN(TestScheduleViews)
#include "tst_scheduleviews.moc"
