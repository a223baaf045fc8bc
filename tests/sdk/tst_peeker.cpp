// The SDK's peeker against a peek server in the test: TLS with the trusted authority, the watch
// list it sends, the pictures and stream ends it hands on from its own thread, and silence after
// destroy_peeker.
#include "peeker.h"
#include "peekwire.h"
#include "reliableframes.h"
#include "testcertificates.h"
#include "tlstestserver.h"

#include <QMutex>
#include <QPointer>
#include <QSslSocket>
#include <QThread>
#include <QtTest>

using namespace zedur;

namespace {
// One object serves as both event receiver and picture filter, so a single list keeps the order
// between the two kinds of call. The peeker's thread appends and the test's thread reads, hence
// the mutex.
class Recorder : public MultiSdk::IPeekEvent, public MultiSdk::IPeekerFilter
{
public:
    // Every nonzero result becomes 1, so a test can tell failure from success without depending on
    // a particular code.
    void on_connect_notify(unsigned int result) override { add(QStringLiteral("connect:%1").arg(result ? 1 : 0)); }
    void on_disconnect_notify() override { add(QStringLiteral("disconnect")); }
    void on_watch_list_notify() override { add(QStringLiteral("watch")); }
    void on_peek_stopped_notify(unsigned int uid, unsigned int room) override
    {
        add(QStringLiteral("stopped:%1:%2").arg(uid).arg(room));
    }
    // Copies what it needs into text within the call and keeps no pointer to the picture. One byte
    // per plane is enough because planes() fills each plane with a single value: 'a', 'b', 'c'
    // come out as 97:98:99.
    int on_video_frame(unsigned int uid, unsigned int room, const PeekVideoFrame *f) override
    {
        add(QStringLiteral("frame:%1:%2:%3x%4:%5:%6:%7").arg(uid).arg(room).arg(f->width).arg(f->height)
                .arg(f->y[0]).arg(f->u[0]).arg(f->v[0]));
        return 0;
    }
    // Hands out a copy made under the lock, so the caller can search it while further callbacks
    // append.
    QStringList events() const
    {
        QMutexLocker l(&m_mutex);
        return m_events;
    }
    bool onGuiThread() const { return m_onGui; }

private:
    void add(const QString &e)
    {
        QMutexLocker l(&m_mutex);
        m_events << e;
        // The flag is never cleared: a single callback on the application's thread is enough to
        // fail the check at the end of picturesAndStreamEnds.
        if (QThread::currentThread() == qApp->thread())
            m_onGui = true;
    }
    mutable QMutex m_mutex;
    QStringList m_events;
    bool m_onGui = false;
};

// The server's side of one connection: the messages it got, and a way to send.
struct PeekServer
{
    // The handlers hold this pointer, so the object must stay where it was built. They run in the
    // test's own event loop, which means nothing is accepted or read until the test waits, for
    // example in QTRY_COMPARE.
    explicit PeekServer(const TestCertificates &certs) : server(certs)
    {
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            socket = qobject_cast<QSslSocket *>(server.nextPendingConnection());
            QObject::connect(socket.data(), &QIODevice::readyRead, [this] {
                // A read may bring part of a frame or several at once. The reader keeps the bytes
                // between calls and the loop takes out each complete frame. Messages that do not
                // parse are left out of received, so the tests count parsed messages only.
                frames.append(socket->readAll());
                quint16 id = 0;
                QByteArray body;
                while (frames.next(id, body) == ReliableFrameReader::Frame) {
                    peekwire::Message m;
                    if (peekwire::parse(id, body, &m))
                        received << m;
                }
            });
        });
        // No port is given, so the system picks a free one; the tests ask serverPort() for it.
        server.listen(QHostAddress::LocalHost);
    }
    TlsTestServer server;
    // Becomes null when the socket is deleted, which silentAfterDestroy relies on before it writes
    // and while it waits.
    QPointer<QSslSocket> socket;
    ReliableFrameReader frames;
    QList<peekwire::Message> received;
};

// Builds one picture body: w * h bytes of y, then the two chroma planes, equal in size. For 5x3
// that is 15 bytes of y and twice chromaSide(5) * chromaSide(3).
QByteArray planes(int w, int h, char y, char u, char v)
{
    const int c = peekwire::chromaSide(w) * peekwire::chromaSide(h);
    return QByteArray(w * h, y) + QByteArray(c, u) + QByteArray(c, v);
}
} // namespace

class TestPeeker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(TestCertificates::trustInDefaultConfiguration()); }
    // Runs after each test, also when a check has ended it early, so the next create_peeker does
    // not get a peeker that is already started.
    void cleanup() { MultiSdk::destroy_peeker(); }

    void picturesAndStreamEnds()
    {
        PeekServer server(TestCertificates::get(TestCertificates::Trusted));
        Recorder rec;
        MultiSdk::IPeekFrameWork *peeker = MultiSdk::create_peeker();
        QCOMPARE(MultiSdk::create_peeker(), peeker); // one peeker
        peeker->set_event(&rec);
        int uids[] = {40001, 40002};
        QCOMPARE(peeker->start_peek(10001, "127.0.0.1", server.server.serverPort(), 2, uids, &rec), 0);
        // The same start again is refused while the first one runs. The counts of one and then two
        // messages below also show that the refused call sent no list of its own.
        QCOMPARE(peeker->start_peek(10001, "127.0.0.1", server.server.serverPort(), 2, uids, &rec), -1);
        QTRY_COMPARE(server.received.size(), 1);
        QCOMPARE(server.received.first().id, quint16(peekwire::Start));
        QCOMPARE(server.received.first().uid, 10001u);
        QCOMPARE(server.received.first().uids, (QVector<qint32>{40001, 40002}));
        QTRY_VERIFY(rec.events().contains(QStringLiteral("connect:0")));

        int next[] = {40003};
        QCOMPARE(peeker->update_peek(true, 1, next), 0);
        QTRY_COMPARE(server.received.size(), 2);
        QCOMPARE(server.received.last().flush, true);
        QCOMPARE(server.received.last().uids, QVector<qint32>{40003});

        // Both sides are odd, so the chroma sides cannot be exact halves.
        server.socket->write(peekwire::encodePicture(40003, 7, 5, 3, planes(5, 3, 'a', 'b', 'c')));
        // This stream gets no stop message. It is on neither list sent, yet its end must still be
        // reported when the connection closes.
        server.socket->write(peekwire::encodePicture(40004, 8, 2, 2, planes(2, 2, 'x', 'y', 'z')));
        server.socket->write(peekwire::encodeStopped(40003, 7));
        // The stop was written after the pictures, so once it is recorded the picture can be
        // checked without another wait.
        QTRY_VERIFY(rec.events().contains(QStringLiteral("stopped:40003:7")));
        QVERIFY(rec.events().contains(QStringLiteral("frame:40003:7:5x3:97:98:99")));
        // The end of the connection ends every stream still running.
        server.socket->disconnectFromHost();
        QTRY_VERIFY(rec.events().contains(QStringLiteral("disconnect")));
        const QStringList events = rec.events();
        QVERIFY(events.contains(QStringLiteral("stopped:40004:8")));
        // This stream had already ended by its own message; the closing connection must not end it
        // a second time.
        QCOMPARE(events.count(QStringLiteral("stopped:40003:7")), 1);
        QVERIFY(events.indexOf(QStringLiteral("stopped:40004:8")) < events.indexOf(QStringLiteral("disconnect")));
        QVERIFY(!rec.onGuiThread());
    }

    void refusedServers_data()
    {
        QTest::addColumn<bool>("untrusted");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("untrusted certificate") << true << QByteArray();
        QTest::newRow("unknown message") << false << ReliableFrameReader::encode(0x0999, "x");
        // The frame around it is well formed; it is the body that has to be refused.
        QTest::newRow("picture of the wrong size") << false
                                                   << ReliableFrameReader::encode(peekwire::Picture, QByteArray(20, '\1'));
        QTest::newRow("frame too large") << false << QByteArray::fromHex("0201ffffffff");
    }
    void refusedServers()
    {
        QFETCH(bool, untrusted);
        QFETCH(QByteArray, sent);
        PeekServer server(TestCertificates::get(untrusted ? TestCertificates::Untrusted : TestCertificates::Trusted));
        Recorder rec;
        MultiSdk::IPeekFrameWork *peeker = MultiSdk::create_peeker();
        peeker->set_event(&rec);
        int uids[] = {1};
        QCOMPARE(peeker->start_peek(10001, "127.0.0.1", server.server.serverPort(), 1, uids, &rec), 0);
        if (untrusted) {
            QTRY_VERIFY(rec.events().contains(QStringLiteral("connect:1")));
            QVERIFY(server.received.isEmpty()); // the watch list never went out
        } else {
            // The watch list's arrival proves that the connection is up and the socket is set, so
            // the test can write to it.
            QTRY_COMPARE(server.received.size(), 1);
            server.socket->write(sent);
            // A valid picture follows the bad bytes. A peeker that only skipped the bad part would
            // hand this one on, and the loop below would find its frame line.
            server.socket->write(peekwire::encodePicture(1, 1, 2, 2, planes(2, 2, 'a', 'b', 'c')));
            QTRY_VERIFY(rec.events().contains(QStringLiteral("disconnect")));
        }
        for (const QString &e : rec.events())
            QVERIFY2(!e.startsWith(QLatin1String("frame")), qPrintable(e));
    }

    void unusableArguments()
    {
        MultiSdk::IPeekFrameWork *peeker = MultiSdk::create_peeker();
        int uids[] = {1};
        QCOMPARE(peeker->update_peek(true, 1, uids), -1); // not started
        // Each of these starts has its own fault: an empty address, port 0, or a null list with a
        // count of 1. They are refused in the call itself, so no server is needed.
        QCOMPARE(peeker->start_peek(1, "", 6000, 1, uids, nullptr), -1);
        QCOMPARE(peeker->start_peek(1, "127.0.0.1", 0, 1, uids, nullptr), -1);
        QCOMPARE(peeker->start_peek(1, "127.0.0.1", 6000, 1, nullptr, nullptr), -1);
    }

    // After destroy_peeker nothing is called: the receiver may go at once.
    void silentAfterDestroy()
    {
        PeekServer server(TestCertificates::get(TestCertificates::Trusted));
        // On the heap, so that it can be deleted in the middle of the test while the server still
        // has pictures to send.
        auto *rec = new Recorder;
        MultiSdk::IPeekFrameWork *peeker = MultiSdk::create_peeker();
        peeker->set_event(rec);
        int uids[] = {5};
        peeker->start_peek(10001, "127.0.0.1", server.server.serverPort(), 1, uids, rec);
        QTRY_COMPARE(server.received.size(), 1);
        server.socket->write(peekwire::encodePicture(5, 5, 2, 2, planes(2, 2, 'a', 'b', 'c')));
        // Shows that pictures were reaching the receiver before the peeker is destroyed; otherwise
        // the silence afterwards would prove nothing.
        QTRY_VERIFY(rec->events().contains(QStringLiteral("frame:5:5:2x2:97:98:99")));
        // The order matters: the receiver may be deleted only after this call has returned, since
        // until then the peeker's thread may be calling it.
        MultiSdk::destroy_peeker();
        delete rec;
        if (server.socket) {
            for (int i = 0; i < 20; ++i)
                server.socket->write(peekwire::encodePicture(5, 5, 2, 2, planes(2, 2, 'a', 'b', 'c')));
        }
        QTRY_VERIFY(!server.socket || server.socket->state() != QAbstractSocket::ConnectedState);
    }
};

QTEST_MAIN(TestPeeker)
#include "tst_peeker.moc"
