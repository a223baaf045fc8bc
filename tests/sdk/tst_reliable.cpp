#include "pushtestserver.h"
#include "reliable.h"
#include "testcertificates.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QtTest>

namespace {
// Records every sink call, from whichever thread the channel makes it.
class RecordingSink : public IReliableEvent
{
public:
    void on_connected(unsigned int result) override { add(QStringLiteral("connected:%1").arg(result)); }
    void on_disconnected() override { add(QStringLiteral("disconnected")); }
    void on_reconnected(unsigned int n) override { add(QStringLiteral("reconnected:%1").arg(n)); }
    void on_error(unsigned int code) override { add(QStringLiteral("error:%1").arg(code)); }
    void on_message(unsigned short id, const char *data, unsigned int) override
    {
        add(QStringLiteral("message:%1:%2").arg(id).arg(QString::fromUtf8(data)));
    }
    void on_status_request(char *buffer, unsigned int size, unsigned short *length) override
    {
        const QByteArray text = "{\"status\":3}";
        const int n = qMin(int(size) - 1, text.size());
        memcpy(buffer, text.constData(), size_t(n));
        buffer[n] = 0;
        *length = ushort(n);
        add(QStringLiteral("status"));
    }
    QStringList events() const
    {
        QMutexLocker l(&m_mutex);
        return m_events;
    }
    int count(const QString &e) const { return events().count(e); }
    bool sawOtherThread() const { return m_otherThread; }

private:
    void add(const QString &e)
    {
        QMutexLocker l(&m_mutex);
        m_events << e;
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            m_otherThread = true;
    }
    mutable QMutex m_mutex;
    QStringList m_events;
    bool m_otherThread = false;
};

// The channel's log lines, from its own thread.
QMutex g_logMutex;
QStringList g_log;
void recordLog(int, const char *msg)
{
    QMutexLocker l(&g_logMutex);
    g_log << QString::fromUtf8(msg);
}
bool logged(const QString &line)
{
    QMutexLocker l(&g_logMutex);
    return g_log.contains(line);
}

// A message given to the channel after it has ended is dropped by its thread: whatever the
// end would have set going there has run by then.
bool laterMessageDropped()
{
    QByteArray body("{}");
    if (reliable_send_message(200, reinterpret_cast<unsigned char *>(body.data()), uint(body.size())) != 0)
        return false;
    return QTest::qWaitFor([] { return logged(QStringLiteral("message dropped, not connected:msgid=200")); }, 5000);
}
} // namespace

class TestReliable : public QObject
{
    Q_OBJECT
    RecordingSink *m_sink = nullptr;

private slots:
    void initTestCase() { QVERIFY(TestCertificates::trustInDefaultConfiguration()); }

    void init()
    {
        // The first test runs on the channel's own timings; the others shorten them.
        if (qstrcmp(QTest::currentTestFunction(), "defaultTimingsFiveAttemptsBackingOff") != 0)
            reliable_set_timing(50, 3, 30, 2000);
        m_sink = new RecordingSink;
        QMutexLocker l(&g_logMutex);
        g_log.clear();
    }
    // The channel stops before its sink goes.
    void cleanup()
    {
        QCOMPARE(reliable_destroy(), 0);
        delete m_sink;
        m_sink = nullptr;
    }

    // Once with the defaults: five connect attempts, the pauses between them doubling from a
    // second, then the channel gives up.
    void defaultTimingsFiveAttemptsBackingOff()
    {
        RecordingSink &sink = *m_sink;
        PushTestServer server(TestCertificates::Untrusted); // every handshake fails at once
        QVERIFY(server.listen());
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(reliable_init(&sink, nullptr, "127.0.0.1", server.port()), 0);
        QTRY_COMPARE_WITH_TIMEOUT(sink.count(QStringLiteral("error:1")), 1, 40000);
        QCOMPARE(sink.count(QStringLiteral("error:5")), 5);
        // Pauses of 1, 2, 4 and 8 s; a coarse timer may fire up to 5 % early.
        QVERIFY2(clock.elapsed() >= 15 * 950, qPrintable(QString::number(clock.elapsed())));
    }

    void argumentsAndDoubleStart()
    {
        RecordingSink &sink = *m_sink;
        QCOMPARE(reliable_init(nullptr, nullptr, "127.0.0.1", 1), -2);
        QCOMPARE(reliable_init(&sink, nullptr, "", 1), -2);
        QCOMPARE(reliable_init(&sink, nullptr, "127.0.0.1", 0), -2);
        QCOMPARE(reliable_send_message(100, nullptr, 0), -1);
        QCOMPARE(reliable_set_token(reinterpret_cast<const unsigned char *>("t"), 1), -1);
        PushTestServer server;
        QVERIFY(server.listen());
        QCOMPARE(reliable_init(&sink, nullptr, "127.0.0.1", server.port()), 0);
        QCOMPARE(reliable_init(&sink, nullptr, "127.0.0.1", server.port()), -1);
        QTRY_COMPARE(sink.count(QStringLiteral("connected:0")), 1);
        QVERIFY(sink.sawOtherThread());
    }

    void framesBothWays()
    {
        RecordingSink &sink = *m_sink;
        PushTestServer server;
        QVERIFY(server.listen());
        QCOMPARE(reliable_init(&sink, nullptr, "127.0.0.1", server.port()), 0);
        QTRY_COMPARE(sink.count(QStringLiteral("connected:0")), 1);
        QByteArray token("secret-token");
        QCOMPARE(reliable_set_token(reinterpret_cast<const unsigned char *>(token.constData()), uint(token.size())), 0);
        QByteArray body("{\"uid\":7}");
        QCOMPARE(reliable_send_message(100, reinterpret_cast<unsigned char *>(body.data()), uint(body.size())), 0);
        QTRY_COMPARE(server.framesWithId(100).size(), 1);
        QCOMPARE(server.framesWithId(100).first().body, body);
        QCOMPARE(server.framesWithId(0xFFF0).first().body, token);
        // Heartbeats carry the sink's status text.
        QTRY_VERIFY(!server.framesWithId(0xFFF1).isEmpty());
        QCOMPARE(server.framesWithId(0xFFF1).first().body, QByteArray("{\"status\":3}"));
        // A message cut into pieces and one whose body has bytes after a NUL.
        const QByteArray frame = PushTestServer::encode(164, QByteArray("{\"a\":1}\0tail", 12));
        server.sendRaw(frame.left(3));
        QTest::qWait(20);
        server.sendRaw(frame.mid(3));
        QTRY_COMPARE(sink.count(QStringLiteral("message:164:{\"a\":1}")), 1);
    }

    void reconnectAfterDropThenGiveUp()
    {
        RecordingSink &sink = *m_sink;
        PushTestServer server;
        QVERIFY(server.listen());
        QCOMPARE(reliable_init(&sink, recordLog, "127.0.0.1", server.port()), 0);
        QTRY_COMPARE(sink.count(QStringLiteral("connected:0")), 1);
        QByteArray token("tok");
        reliable_set_token(reinterpret_cast<const unsigned char *>(token.constData()), 3);
        QTRY_COMPARE(server.framesWithId(0xFFF0).size(), 1);

        server.dropClient();
        QTRY_COMPARE(sink.count(QStringLiteral("disconnected")), 1);
        QTRY_COMPARE(sink.count(QStringLiteral("connected:0")), 2);
        QVERIFY(sink.events().contains(QStringLiteral("reconnected:1")));
        // The token goes out again on the new connection.
        QTRY_COMPARE(server.framesWithId(0xFFF0).size(), 2);

        // Server gone: every failed attempt is reported, then the channel gives up once.
        server.close();
        QTRY_COMPARE(sink.count(QStringLiteral("error:1")), 1);
        QCOMPARE(sink.count(QStringLiteral("error:5")), 3);
        QVERIFY(laterMessageDropped());
        QCOMPARE(sink.count(QStringLiteral("error:1")), 1);
        QCOMPARE(sink.count(QStringLiteral("error:5")), 3);
    }

    // The token never goes to a server whose certificate is not trusted.
    void untrustedServerIsRefused()
    {
        RecordingSink &sink = *m_sink;
        PushTestServer server(TestCertificates::Untrusted);
        QVERIFY(server.listen());
        QCOMPARE(reliable_init(&sink, nullptr, "127.0.0.1", server.port()), 0);
        QByteArray token("secret");
        reliable_set_token(reinterpret_cast<const unsigned char *>(token.constData()), uint(token.size()));
        QTRY_COMPARE(sink.count(QStringLiteral("error:1")), 1);
        QCOMPARE(sink.count(QStringLiteral("error:5")), 3);
        QCOMPARE(sink.count(QStringLiteral("connected:0")), 0);
        QCOMPARE(sink.count(QStringLiteral("disconnected")), 0);
        QVERIFY(server.frames().isEmpty());
    }

    void serverEndsLoginOrRefusesProtocol_data()
    {
        QTest::addColumn<int>("frameId");
        QTest::addColumn<QString>("event");
        QTest::newRow("login ended") << 0xFFFE << QStringLiteral("error:2");
        QTest::newRow("protocol refused") << 0xFFFD << QStringLiteral("error:4");
    }
    void serverEndsLoginOrRefusesProtocol()
    {
        QFETCH(int, frameId);
        QFETCH(QString, event);
        RecordingSink &sink = *m_sink;
        PushTestServer server;
        QVERIFY(server.listen());
        QCOMPARE(reliable_init(&sink, recordLog, "127.0.0.1", server.port()), 0);
        QTRY_COMPARE(sink.count(QStringLiteral("connected:0")), 1);
        server.sendFrame(quint16(frameId), QByteArray());
        QTRY_COMPARE(sink.count(event), 1);
        QVERIFY(laterMessageDropped());
        QCOMPARE(server.connectionCount(), 1); // no reconnect after the server said no
        QCOMPARE(sink.count(QStringLiteral("disconnected")), 0);
    }
};

QTEST_GUILESS_MAIN(TestReliable)
#include "tst_reliable.moc"
