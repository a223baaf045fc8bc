/*
 * Runs the push channel against a test server and checks both directions: the frames the manager
 * sends on login, status change and logout, and the signals and log lines it makes of the server's
 * frames. Apart from two cases that build their own WebSocketListener, the cases go through the
 * one PWebSocketManager, whose listener is pointed at the test server at the start. Its connection
 * outlives a case, so the order counts: the reconnect case drops the client that the login case
 * left connected. The cases that change the endpoint or the back-off put usable values back.
 */
#include "classroomwindow.h"
#include "classroomwindownotifier.h"
#include "klocale.h"
#include "logcapture.h"
#include "ploginmanager.h"
#include "pushtestserver.h"
#include "pwebsocketmanager.h"
#include "reliable.h"
#include "testcertificates.h"
#include "websocketlistener.h"
#include "wyxlog.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QtTest>

using namespace KX;

class TestPush : public QObject
{
    Q_OBJECT
private:
    // Shared by the cases. Closing it and listening again on the same port() plays an outage,
    // since the manager's endpoint keeps naming that port.
    PushTestServer m_server;

    // Bodies are compared byte for byte: toJson() indents by default and QJsonObject sorts its
    // keys, so the order in which a case lists them does not matter.
    static QByteArray indented(const QJsonObject &o) { return QJsonDocument(o).toJson(); }

private slots:
    void initTestCase()
    {
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        QVERIFY(TestCertificates::trustInDefaultConfiguration());
        // Short delays keep the outage cases quick; failuresBackOffAndAreCounted relies on the 3
        // attempts a series and the first delay of 50 ms.
        reliable_set_timing(60000, 3, 50, 2000);
        reliable_set_backoff(400, 60000);
        QVERIFY(m_server.listen());
        // The uid and the token return in the frames compared below: both in 100, the token alone
        // in 0xFFF0, the uid alone in 103.
        PLoginManager::LoginInfo info;
        info.uid = 77;
        info.phone = QStringLiteral("13800000000");
        info.token = QStringLiteral("push-token");
        PLoginManager::getInstance()->setInfo(info);
        // The port is known only once the server listens, so the endpoint comes last.
        PWebSocketManager::getInstance()->listener()->setEndpoint(QStringLiteral("127.0.0.1:%1").arg(m_server.port()));
    }

    void endpoints_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::newRow("host:port") << "push.test:9669" << "push.test" << "9669";
        QTest::newRow("slash") << "push.test:9669/" << "push.test" << "9669";
        QTest::newRow("no colon") << "push.test" << "push.test" << "";
        // With nothing before the colon the text is not split: all of it stays the host and the
        // port is empty.
        QTest::newRow("leading colon") << ":9669" << ":9669" << "";
    }
    void endpoints()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, host);
        QFETCH(QString, port);
        WebSocketListener listener(endpoint);
        QCOMPARE(listener.host(), host);
        QCOMPARE(listener.port(), port);
    }

    // Calls the channel's callbacks directly on a listener that never connects, so buffer limits
    // and the state at each signal can be checked without a server.
    void statusTextAndErrors()
    {
        WebSocketListener listener(QStringLiteral("x:1"));
        char buffer[32];
        unsigned short length = 0;
        listener.on_status_request(buffer, sizeof buffer, &length);
        QCOMPARE(QByteArray(buffer), QByteArray("{\"status\":0}"));
        // The terminating zero is not counted: the text above is 12 characters.
        QCOMPARE(int(length), 12);
        // Never past the buffer the channel gives.
        char small[8];
        // The fill makes a write past the 5 bytes offered visible.
        memset(small, 'x', sizeof small);
        listener.setStatus(3);
        // One of the 5 bytes goes to the terminating zero, so 4 characters of text fit and 4 is
        // the length reported.
        listener.on_status_request(small, 5, &length);
        QCOMPARE(QByteArray(small, 5), QByteArray("{\"st\0", 5));
        QCOMPARE(small[5], 'x');
        QCOMPARE(int(length), 4);

        listener.setState(WebSocketListener::Connected);
        int stateAtSignal = -1;
        // The lambda runs while the signal is being emitted and sees the state any slot would see.
        // Code 5 leaves the listener Connected; for code 4 it must already be Idle by then.
        connect(&listener, &WebSocketListener::error, this, [&](uint) { stateAtSignal = listener.state(); });
        listener.on_error(5);
        QCOMPARE(stateAtSignal, int(WebSocketListener::Connected));
        listener.on_error(4);
        QCOMPARE(stateAtSignal, int(WebSocketListener::Idle));
        QSignalSpy messages(&listener, &WebSocketListener::messageReceived);
        // The 12 bytes are 7 of JSON, a zero and 4 of tail; the text handed on ends at the zero,
        // not at the given length.
        listener.on_message(164, "{\"a\":1}\0tail", 12);
        QCOMPARE(messages.first().at(1).toString(), QStringLiteral("{\"a\":1}"));
    }

    void loginThenMessages()
    {
        auto *manager = PWebSocketManager::getInstance();
        // A classroom already open: login, token, then status 3.
        auto *classroom = new ClassroomWindow;
        // Registered before the connection starts, so that the login finds a class open and is
        // followed by status 3.
        ClassroomWindowNotifier::getInstance()->watchWindow(classroom);
        m_server.clearFrames();
        manager->initConnection();
        // 105 is the last of the three login frames, so once it is here their order can be read.
        QTRY_COMPARE(m_server.framesWithId(105).size(), 1);
        const auto frames = m_server.frames();
        QStringList order;
        // Frames with other ids may lie in between and do not count for the order.
        for (const auto &f : frames)
            if (f.id == 100 || f.id == 0xFFF0 || f.id == 105)
                order << QString::number(f.id);
        QCOMPARE(order, (QStringList{"100", QString::number(0xFFF0), "105"}));
        QJsonObject login{{"client_type", 10}, {"reconnect", 2}, {"token", "push-token"}, {"uid", 77}};
        QCOMPARE(m_server.framesWithId(100).first().body, indented(login));
        QCOMPARE(m_server.framesWithId(0xFFF0).first().body, QByteArray("push-token"));
        QCOMPARE(m_server.framesWithId(105).first().body, indented(QJsonObject{{"status", 3}}));
        QVERIFY(manager->listener()->isState(WebSocketListener::Connected));

        // Leaving the class reports status 2.
        classroom->close();
        delete classroom;
        QTRY_COMPARE(m_server.framesWithId(105).size(), 2);
        QCOMPARE(m_server.framesWithId(105).last().body, indented(QJsonObject{{"status", 2}}));

        // Made after the login, so the spies count only what the frames below cause.
        QSignalSpy logout(manager, &PWebSocketManager::sigForceLogoutNotify);
        QSignalSpy update(manager, &PWebSocketManager::sigCourseUpdate);
        QSignalSpy reload(manager, &PWebSocketManager::sigCourseNeedReload);
        QSignalSpy file(manager, &PWebSocketManager::sigNetDiskFileUpdate);
        QSignalSpy counter(manager, &PWebSocketManager::sigPushCounterDataChanged);
        QSignalSpy login101(manager, &PWebSocketManager::sigLoginNotify);
        m_server.sendFrame(150, "{}");
        m_server.sendFrame(164, "{\"course_info\":{\"course_id\":\"c1\"}}");
        m_server.sendFrame(165, "{\"update_type\":1}");
        m_server.sendFrame(166, "{\"file\":{\"file_id\":\"a\"}}");
        m_server.sendFrame(167, "{\"file\":{\"file_id\":\"b\"}}");
        // A body that is not JSON must not stop the frames after it from being handled.
        m_server.sendFrame(163, "not json");
        WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
        LogCapture log;
        // Sent over the same connection after the frames above, so when its signal arrives those
        // have been handled and their counts need no waiting of their own.
        m_server.sendFrame(101, "{\"start_seq\":0,\"reconnect\":1,\"token\":\"push-secret\"}");
        m_server.sendFrame(999, "{}");
        QTRY_COMPARE(login101.count(), 1);
        // Every message is logged, a token in it never.
        QVERIFY(log.contains(QStringLiteral("\"reconnect\":1")));
        QVERIFY(!log.contains(QStringLiteral("push-secret")));
        QCOMPARE(logout.count(), 1);
        QCOMPARE(update.count(), 1);
        QCOMPARE(update.first().at(0).toInt(), 2);
        // The object handed on is the inner course_info, not the whole body.
        QCOMPARE(update.first().at(1).toJsonObject().value("course_id").toString(), QStringLiteral("c1"));
        QCOMPARE(reload.first().at(0).toInt(), 1);
        QCOMPARE(reload.first().at(1).toBool(), false);
        // 166 and 167 end in the same signal; the second entry carries the file of 167.
        QCOMPARE(file.count(), 2);
        QCOMPARE(file.at(1).first().value<WYXHttp::FileInfo>().file_id, QStringLiteral("b"));
        QCOMPARE(counter.count(), 1);
        QCOMPARE(login101.first().first().toJsonObject().value("reconnect").toInt(), 1);
    }

    void reconnectAndServerEndsLogin()
    {
        auto *manager = PWebSocketManager::getInstance();
        // Cleared before the drop, so a frame 100 seen afterwards can only be the new login.
        m_server.clearFrames();
        m_server.dropClient();
        // The channel reconnects by itself and the manager logs in again.
        QTRY_COMPARE(m_server.framesWithId(100).size(), 1);

        QSignalSpy logout(manager, &PWebSocketManager::sigForceLogoutNotify);
        // The id alone is enough for the forced logout; the body is empty.
        m_server.sendFrame(0xFFFE, QByteArray());
        QTRY_COMPARE(logout.count(), 1);
    }

    void logoutSendsAndStops()
    {
        auto *manager = PWebSocketManager::getInstance();
        m_server.clearFrames();
        manager->initConnection();
        QTRY_COMPARE(m_server.framesWithId(100).size(), 1);
        manager->logout();
        // The frame has to reach the server although logout() also leaves the listener idle.
        QTRY_COMPARE(m_server.framesWithId(103).size(), 1);
        QCOMPARE(m_server.framesWithId(103).first().body, indented(QJsonObject{{"uid", 77}}));
        QVERIFY(manager->listener()->isIdle());
    }

    void logoutEndsPendingRetries()
    {
        auto *manager = PWebSocketManager::getInstance();
        auto *listener = manager->listener();
        // Kept to be put back at the end, because the later cases reach the server through the
        // same listener.
        const QString endpoint = QStringLiteral("%1:%2").arg(listener->host(), listener->port());
        // No port: the start is refused and retried.
        listener->setEndpoint(QStringLiteral("127.0.0.1"));
        manager->initConnection();
        QVERIFY(manager->retryTimer()->isActive());
        // Called directly to start the second timer without waiting for a series of attempts to
        // fail. Both timers are now pending, and logout() has to end both, or one could start the
        // channel again after it.
        manager->onReconnectFailed();
        QVERIFY(manager->reconnectTimer()->isActive());
        manager->logout();
        QVERIFY(!manager->retryTimer()->isActive());
        QVERIFY(!manager->reconnectTimer()->isActive());
        listener->setEndpoint(endpoint);
    }

    void gaveUpRestartsThenTimerRetries()
    {
        auto *manager = PWebSocketManager::getInstance();
        m_server.close();
        // True here means that the channel was started, not that the server was reached: the
        // server is closed.
        QVERIFY(manager->listener()->Connect());
        // Attempts fail, the channel gives up, the manager stops and starts it again.
        QSignalSpy restarted(manager->listener(), &WebSocketListener::reconnectSucceed);
        QTRY_VERIFY(restarted.count() >= 1);
        QVERIFY(m_server.listen(m_server.port()));
        m_server.clearFrames();
        // The login arrives without another initConnection(): the manager's own restarts bring it
        // about.
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.framesWithId(100).isEmpty(), 10000);
        manager->logout();
    }

    // A server that stays away: attempts come further and further apart, across the manager's
    // stops and starts of the channel after each series; the program's log tells the first
    // failure, then nothing but a count, at most once per interval.
    void failuresBackOffAndAreCounted()
    {
        constexpr int kLogIntervalMs = 300;
        constexpr int kCapMs = 400;
        auto *manager = PWebSocketManager::getInstance();
        // The manager and the channel each limit their own lines, so the interval is set for both.
        manager->setFailureLogInterval(kLogIntervalMs);
        reliable_set_backoff(kCapMs, kLogIntervalMs);
        const int level = WYX::logMinLevel();
        WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG); // the channel's own lines as well
        m_server.close();
        QElapsedTimer clock;
        QList<qint64> failedAt;
        QSignalSpy restarts(manager->listener(), &WebSocketListener::reconnectSucceed);
        // Notes the time of each failed attempt; the gaps between them are the delays under test.
        QMetaObject::Connection noted = connect(manager->listener(), &WebSocketListener::error, this, [&](uint code) {
            if (code == RELIABLE_RECONNECT_FAILED)
                failedAt << clock.elapsed();
        });
        // Capturing begins before the first attempt, since the lines expected exactly once belong
        // to the start and the first failure.
        LogCapture log;
        clock.start();
        QVERIFY(manager->listener()->Connect());
        // Three attempts a series: delays of 50 and 100 ms, 200 across the first restart, then
        // the cap.
        QTRY_VERIFY_WITH_TIMEOUT(failedAt.size() >= 8, 10000);
        // Span and lines are taken together, before the checks, so the number of counted lines
        // allowed fits the time they cover.
        const qint64 span = clock.elapsed();
        const QStringList lines = log.lines();
        const QList<int> levels = log.levels();
        disconnect(noted);
        // Eight failures at three a series complete two series, after the third and the sixth,
        // hence at least two restarts.
        QVERIFY(restarts.count() >= 2);
        // The gaps run 50, 100, 200 and then 400 ms. This one is the 100, with 75 as its lower
        // bound; index 4 is the first capped one, where the loop asks for 400 * 3 / 4 = 300 ms.
        QVERIFY2(failedAt.at(2) - failedAt.at(1) >= 75, qPrintable(QString::number(failedAt.at(2) - failedAt.at(1))));
        // The failures reach this thread through its event loop, which a busy machine delays now
        // and then: a quarter of the cap apart still tells the cap from the 200 ms before it.
        for (int i = 4; i < 8; ++i)
            QVERIFY2(failedAt.at(i) - failedAt.at(i - 1) >= kCapMs * 3 / 4,
                     qPrintable(QStringLiteral("%1: %2 ms").arg(i).arg(failedAt.at(i) - failedAt.at(i - 1))));

        QStringList told; // what the program's log (information and above) says
        QStringList channel;
        for (int i = 0; i < lines.size(); ++i)
            (levels.at(i) >= WYX::LOG_LEVEL_INFO ? told : channel) << lines.at(i);
        QCOMPARE(told.filter(QStringLiteral("Connect():reliable_init")).size(), 1);
        QCOMPARE(told.filter(QStringLiteral("code=5")).size(), 1);
        QCOMPARE(told.filter(QStringLiteral("ReconnectFailed info=>")).size(), 1);
        const QStringList counted = told.filter(QStringLiteral("ReconnectFailed failures="));
        QVERIFY(!counted.isEmpty());
        // One line per full interval and one more for the interval begun: a span of 1950 ms allows
        // 1950 / 300 + 1 = 7.
        QVERIFY(counted.size() <= span / kLogIntervalMs + 1);
        QCOMPARE(told.size(), 3 + counted.size()); // nothing else: no line per attempt or restart
        // The channel's own lines, the same way.
        QCOMPARE(channel.filter(QStringLiteral("connecting:")).size(), 1);
        QCOMPARE(channel.filter(QStringLiteral("connect failed:")).size(), 1);
        const int channelCounted = channel.filter(QStringLiteral("connect still failing:")).size();
        QVERIFY(channelCounted >= 1);
        QVERIFY(channelCounted <= span / kLogIntervalMs + 1);

        // Back: the channel stands again and says after how many failures.
        QVERIFY(m_server.listen(m_server.port()));
        m_server.clearFrames();
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.framesWithId(100).isEmpty(), 10000);
        QVERIFY(log.contains(QStringLiteral("PWebSocketManager connect successful")));
        // Success is told once, however many attempts failed before it.
        QCOMPARE(log.lines().filter(QStringLiteral("connected:attempts=")).size(), 1);
        manager->logout();
        // These settings outlive the case, so the long intervals and the earlier log level are put
        // back.
        manager->setFailureLogInterval(60000);
        reliable_set_backoff(kCapMs, 60000);
        WYX::setLogMinLevel(level);
    }
};

QTEST_MAIN(TestPush)
#include "tst_push.moc"
