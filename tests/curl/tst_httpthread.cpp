/*
 * Sends real requests through the global network manager and its HTTP thread to local HTTPS
 * services, one whose certificate is trusted and one whose is not. The session provider and the CA
 * file are set before the thread starts, and the tests then share that thread, the services and
 * the manager's connected or disconnected state. Most tests start a request, let waitEnd() run the
 * event loop until the reply ends, and compare the recorded signals, the reply and what the
 * service saw.
 */
#include "globalnetworkmanager.h"
#include "httphelperbase.h"
#include "httpreply.h"
#include "httprequest.h"
#include "httpthread.h"
#include "psessionheaders.h"
#include "testservice.h"

#include <QTemporaryFile>
#include <QtTest>

#include <curl/curl.h>
#include <zlib.h>

using namespace KX;

namespace {
// The signed-in user every request of these tests carries.
class FixedSession : public PSessionHeaders::Provider
{
public:
    PSessionHeaders::Identity identity() const override
    {
        PSessionHeaders::Identity id;
        id.uid = 5;
        id.token = QStringLiteral("session-token");
        return id;
    }
    QString currentCourseId() const override { return QString(); }
};

// Packs the data in one go into a buffer that is large enough from the start, so no loop over
// partial output is needed.
QByteArray gzip(const QByteArray &plain)
{
    z_stream zs{};
    // The 31 is 15 for the largest window plus 16, which makes zlib write a gzip header and
    // trailer instead of its own format.
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() gives the largest size the packed data can reach; with that much room a
    // single deflate() call with Z_FINISH can complete.
    QByteArray out(int(deflateBound(&zs, uLong(plain.size()))) + 32, '\0');
    // The input pointer may not be const in zlib's interface, but deflate() only reads from it.
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    zs.avail_in = uInt(plain.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    // Cuts the buffer down to the bytes really written, or the zero bytes after them would be sent
    // as part of the body.
    out.resize(int(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// Records what a convenience request hands its receiver.
class Receiver : public HttpHelperBase
{
public:
    QByteArray body;
    int replies = 0;
    int netErrors = 0;

protected:
    void handleReply(HttpReply *reply) override
    {
        ++replies;
        // The test holds no reply pointer for the convenience requests, so the body has to be kept
        // here while the reply is at hand.
        body = reply->response();
    }
    void handleNetError(HttpReply *) override { ++netErrors; }
};
} // namespace

class TestHttpThread : public QObject
{
    Q_OBJECT
private:
    TestService m_service;
    TestService m_untrusted{TestCertificates::Untrusted};
    // A member, because a QTemporaryFile removes its file when destroyed and the transfers need
    // the file under its name during all tests.
    QTemporaryFile m_ca;
    GlobalNetworkManager *m_manager = nullptr;

    HttpRequest request(const QString &url)
    {
        HttpRequest r;
        r.setUrl(url);
        return r;
    }
    // Waits for the reply's end signal (finished or progressStopped) and returns its end reason.
    QString waitEnd(HttpReply *reply)
    {
        // Collects the signals in the order they come, so one string comparison checks which ones
        // arrived and in what order. A failed request, for example, gives "netError;finished;".
        QString end;
        connect(reply, &HttpReply::finished, this, [&end] { end += QStringLiteral("finished;"); });
        connect(reply, &HttpReply::netError, this, [&end] { end += QStringLiteral("netError;"); });
        connect(reply, &HttpReply::progressStopped, this, [&end] { end += QStringLiteral("stopped;"); });
        // netError does not end the wait, because finished still follows it. If neither end signal
        // comes within 15 seconds, "timeout;" is added to whatever was recorded.
        const bool ended = QTest::qWaitFor([&end] { return end.contains(QLatin1String("finished")) || end.contains(QLatin1String("stopped")); },
                        15000);
        return ended ? end : end + QStringLiteral("timeout;");
    }

private slots:
    void initTestCase()
    {
        static const FixedSession session;
        PSessionHeaders::installProvider(&session);
        QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
        QVERIFY2(m_untrusted.start(), qPrintable(m_untrusted.errorString()));
        QVERIFY(m_ca.open());
        m_ca.write(TestCertificates::get(TestCertificates::Trusted).caCertificate().toPem());
        // The CA file is read by name, so the text must leave QFile's buffer before the path is
        // handed on.
        m_ca.flush();
        HttpThread::setCaBundle(m_ca.fileName());
        m_manager = GlobalNetworkManager::instance();
        m_manager->startThread();
        QVERIFY(m_manager->isThreadRunning());
    }

    void statusAndReasons_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("isError");
        QTest::newRow("200") << 200 << false;
        QTest::newRow("204") << 204 << true;
        QTest::newRow("404") << 404 << true;
        QTest::newRow("500") << 500 << true;
    }
    void statusAndReasons()
    {
        QFETCH(int, status);
        QFETCH(bool, isError);
        m_service.setReply("/status", TestService::Reply::json("{\"ok\":1}", status));
        QSignalSpy state(m_manager, &GlobalNetworkManager::netWorkStateChanged);
        HttpReply *reply = m_manager->get(request(m_service.httpsUrl() + QStringLiteral("status")));
        QCOMPARE(waitEnd(reply), QStringLiteral("finished;"));
        // Whatever the status, the transfer itself succeeded: the curl code stays 0 and netError
        // is not sent. Only isError() tells 204, 404 and 500 from 200.
        QCOMPARE(reply->curlCode(), 0);
        QCOMPARE(reply->httpError(), status);
        QCOMPARE(reply->isError(), isError);
        // A 204 answer carries no body in HTTP, so there is nothing to compare.
        if (status != 204)
            QCOMPARE(reply->response(), QByteArray("{\"ok\":1}"));
        QCOMPARE(state.count(), 0); // a status is not a network failure
        delete reply;
    }

    void sendsSessionLinesAndBody()
    {
        // The service is shared and its log keeps the requests of earlier tests; without this the
        // count of one below would not be reliable.
        m_service.clearRequests();
        m_service.setReply("/post", TestService::Reply::json("{}"));
        HttpRequest r = request(m_service.httpsUrl() + QStringLiteral("post"));
        r.setBody("{\"a\": 1}");
        HttpReply *reply = m_manager->post(r);
        waitEnd(reply);
        const auto seen = m_service.requests("/post");
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().method, QByteArray("POST"));
        QCOMPARE(seen.first().body, QByteArray("{\"a\": 1}"));
        QCOMPARE(seen.first().header("kx-token"), QByteArray("session-token"));
        QCOMPARE(seen.first().header("kx-uid"), QByteArray("5"));
        QCOMPARE(seen.first().header("Content-Type"), QByteArray("application/json"));
        // The header must be missing altogether; isEmpty() would also accept one that was sent
        // without a value.
        QVERIFY(seen.first().header("kx-courseid").isNull());
        delete reply;
    }

    void transportFailures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("refused") << QStringLiteral("https://127.0.0.1:1/x");
        QTest::newRow("untrusted certificate") << QString();
    }
    void transportFailures()
    {
        QFETCH(QString, url);
        // The row leaves the address open, and the service whose certificate the CA file does not
        // cover is filled in here. Its connection is accepted, but the certificate check has to
        // fail.
        if (url.isEmpty())
            url = m_untrusted.httpsUrl() + QStringLiteral("x");
        QSignalSpy state(m_manager, &GlobalNetworkManager::netWorkStateChanged);
        // The HTTP thread is a child object of the manager and is found that way to watch its own
        // signal.
        QSignalSpy done(m_manager->findChild<HttpThread *>(), &HttpThread::taskDone);
        HttpReply *reply = m_manager->get(request(url));
        QCOMPARE(waitEnd(reply), QStringLiteral("netError;finished;"));
        QVERIFY(reply->curlCode() != 0);
        QVERIFY(reply->isError());
        QVERIFY(!reply->errorText().isEmpty());
        // taskDone may arrive after finished, so it is waited for and not just compared.
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(done.first().first().toInt(), 0);
        // Only the change of state is signalled. The test therefore needs the manager to be
        // connected when it starts.
        QCOMPARE(state.count(), 1);
        QCOMPARE(state.first().first().value<GlobalNetworkManager::HttpState>(), GlobalNetworkManager::Disconnected);
        delete reply;

        // A second failure does not repeat the state; the next success restores it once.
        HttpReply *again = m_manager->get(request(url));
        waitEnd(again);
        QCOMPARE(state.count(), 1);
        m_service.setReply("/ok", TestService::Reply::json("{}"));
        // This success also leaves the manager connected, so the next row can see the change to
        // Disconnected again.
        HttpReply *ok = m_manager->get(request(m_service.httpsUrl() + QStringLiteral("ok")));
        waitEnd(ok);
        QCOMPARE(state.count(), 2);
        QCOMPARE(state.last().first().value<GlobalNetworkManager::HttpState>(), GlobalNetworkManager::Connected);
        delete again;
        delete ok;
    }

    // Nothing listens on port 1, so the first attempt is refused and the thread goes on to the
    // fallback host. The receiver sees a plain finished: netError is held back as long as another
    // host takes over.
    void fallbackAfterNetworkError()
    {
        m_service.clearRequests();
        m_service.setReply("/x/y", TestService::Reply::json("{\"served\":true}"));
        HttpReply *reply = m_manager->get(request(QStringLiteral("https://127.0.0.1:1/x/y?z=1")));
        reply->fallbackHosts = QStringList{QStringLiteral("https://127.0.0.1:%1").arg(m_service.httpsPort())};
        QCOMPARE(waitEnd(reply), QStringLiteral("finished;"));
        QCOMPARE(reply->response(), QByteArray("{\"served\":true}"));
        // retry=1 in place of z=1 shows that the service got the rewritten address.
        QCOMPARE(m_service.requests("/x/y").first().query, QByteArray("retry=1"));
        delete reply;
    }

    void unauthorizedIsFatal()
    {
        m_service.setReply("/auth", TestService::Reply::json("{}", 401));
        QSignalSpy fatal(m_manager, &GlobalNetworkManager::httpFatalErrorOccurred);
        HttpReply *reply = m_manager->get(request(m_service.httpsUrl() + QStringLiteral("auth")));
        waitEnd(reply);
        // The fatal signal comes from the manager and not from the reply, so it may still be on
        // its way when the reply has ended.
        QTRY_COMPARE(fatal.count(), 1);
        delete reply;
    }

    void gzipBodyIsInflatedForReceivers()
    {
        // 50 times 16 bytes make 800 bytes of repeated text, so the packed body is clearly
        // different from the plain one.
        const QByteArray plain = QByteArray("{\"list\":[1,2,3]}").repeated(50);
        TestService::Reply zipped = TestService::Reply::json(gzip(plain));
        zipped.headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip"));
        m_service.setReply("/zipped", zipped);
        Receiver receiver;
        GlobalNetworkManager::getUrlRequest(m_service.httpsUrl() + QStringLiteral("zipped"), &receiver);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.replies, 1, 10000);
        QCOMPARE(receiver.body, plain);

        // Bytes that claim gzip but are not stay as they were; a failure reaches handleNetError.
        TestService::Reply fake = TestService::Reply::json("not gzip");
        fake.headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip"));
        m_service.setReply("/fake", fake);
        GlobalNetworkManager::postJsonRequest(m_service.httpsUrl() + QStringLiteral("fake"), "{}", &receiver);
        // The receiver is used again and its counter runs on, so the second reply brings it to 2.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.replies, 2, 10000);
        QCOMPARE(receiver.body, QByteArray("not gzip"));
        GlobalNetworkManager::getUrlRequest(QStringLiteral("https://127.0.0.1:1/none"), &receiver);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.netErrors, 1, 10000);
    }

    void progressAndStop()
    {
        // Three MiB are far more than libcurl delivers in one write, so the body is sure to arrive
        // in several chunks.
        const QByteArray file(3 * 1024 * 1024, 'p');
        m_service.setFile("/big.bin", file);
        HttpProgressReply *reply = m_manager->getWithProgress(request(m_service.httpsUrl() + QStringLiteral("big.bin")));
        QByteArray body;
        int progress = 0;
        // The reply keeps no full body, so the chunks are put together here; their sum has to
        // equal the file.
        connect(reply, &HttpReply::modify, this, [&body](const QByteArray &chunk) { body += chunk; });
        connect(reply, &HttpProgressReply::progressChanged, this, [&progress] { ++progress; });
        QCOMPARE(waitEnd(reply), QStringLiteral("finished;"));
        QCOMPARE(body, file);
        QVERIFY(progress > 0);
        QCOMPARE(reply->totalBytes(), qint64(file.size()));
        QVERIFY(reply->response().size() < file.size()); // only the last chunk stays
        delete reply;

        // A stopped download ends at the next progress call and leaves the network state alone.
        TestService::Reply slow = TestService::Reply::json(QByteArray(1024, 's'));
        // The delay keeps the answer back long enough for the stop flag to be set while the
        // request is still running.
        slow.delayMs = 300;
        m_service.setReply("/slow", slow);
        QSignalSpy state(m_manager, &GlobalNetworkManager::netWorkStateChanged);
        HttpProgressReply *stopped = m_manager->getWithProgress(request(m_service.httpsUrl() + QStringLiteral("slow")));
        stopped->setStopped(true);
        // A fallback host is offered on purpose: a stopped reply must end as stopped and not be
        // tried again elsewhere.
        stopped->fallbackHosts = QStringList{m_service.httpsUrl()};
        QCOMPARE(waitEnd(stopped), QStringLiteral("stopped;"));
        QCOMPARE(stopped->curlCode(), int(CURLE_ABORTED_BY_CALLBACK));
        QCOMPARE(state.count(), 0);
        delete stopped;
    }

    void redirects()
    {
        // Same host: followed with every line. Another host: followed without the session token.
        m_service.clearRequests();
        // localhost leads to the same service and port under another host name, which is enough to
        // count as another host.
        const QByteArray other = "https://localhost:" + QByteArray::number(m_service.httpsPort()) + "/final";
        TestService::Reply hop = TestService::Reply::json("", 302);
        hop.headers << qMakePair(QByteArray("Location"), QByteArray("/second"));
        m_service.setReply("/first", hop);
        TestService::Reply away = TestService::Reply::json("", 307);
        away.headers << qMakePair(QByteArray("Location"), other);
        m_service.setReply("/second", away);
        m_service.setReply("/final", TestService::Reply::json("{\"end\":1}"));
        // The path is /first, then /second on the same host by a 302, then /final on localhost by
        // a 307, which answers 200.
        HttpReply *reply = m_manager->get(request(m_service.httpsUrl() + QStringLiteral("first")));
        QCOMPARE(waitEnd(reply), QStringLiteral("finished;"));
        QCOMPARE(reply->httpError(), 200);
        QCOMPARE(reply->response(), QByteArray("{\"end\":1}"));
        // The header text keeps the blocks of the hops, not just that of the last answer.
        QVERIFY(reply->responseHeader().contains("302"));
        QVERIFY(reply->responseHeader().contains("307"));
        QCOMPARE(m_service.requests("/second").first().header("kx-token"), QByteArray("session-token"));
        // Only the token is held back from the other host; the uid line still goes along.
        QVERIFY(m_service.requests("/final").first().header("kx-token").isNull());
        QCOMPARE(m_service.requests("/final").first().header("kx-uid"), QByteArray("5"));
        delete reply;

        // From https to http is refused; a loop ends at the hop limit.
        TestService::Reply down = TestService::Reply::json("", 302);
        down.headers << qMakePair(QByteArray("Location"), (m_service.httpUrl() + QStringLiteral("final")).toLatin1());
        m_service.setReply("/down", down);
        HttpReply *refused = m_manager->get(request(m_service.httpsUrl() + QStringLiteral("down")));
        QCOMPARE(waitEnd(refused), QStringLiteral("netError;finished;"));
        // libcurl reports a redirect to a protocol that is not allowed with this code, so the http
        // address is never requested.
        QCOMPARE(refused->curlCode(), int(CURLE_UNSUPPORTED_PROTOCOL));
        delete refused;
        TestService::Reply loop = TestService::Reply::json("", 302);
        loop.headers << qMakePair(QByteArray("Location"), QByteArray("/loop"));
        m_service.setReply("/loop", loop);
        m_service.clearRequests();
        HttpReply *looping = m_manager->get(request(m_service.httpsUrl() + QStringLiteral("loop")));
        QCOMPARE(waitEnd(looping), QStringLiteral("netError;finished;"));
        QCOMPARE(looping->curlCode(), int(CURLE_TOO_MANY_REDIRECTS));
        // The first request is not a redirect, hence the one on top: with a limit of 5, for
        // example, the service would see 6 requests.
        QCOMPARE(m_service.requests("/loop").size(), HttpThread::kMaxRedirects + 1);
        delete looping;
    }

    // Last: the thread does not come back after it has been stopped.
    // With a wait far longer than the test may take, only the wake-up of a queued request lets
    // it through.
    void queuedRequestWakesTheThread()
    {
        m_service.setReply("/wake", TestService::Reply::json("{}"));
        // Ten minutes, against the 15 seconds waitEnd() allows.
        HttpThread::setPollInterval(600000);
        // This request may still meet a wait begun with the old interval. After it the thread
        // waits with the long one, so the second request is the one that really depends on the
        // wake-up.
        HttpReply *first = m_manager->get(request(m_service.httpsUrl() + QStringLiteral("wake")));
        QCOMPARE(waitEnd(first), QStringLiteral("finished;"));
        delete first;
        HttpReply *second = m_manager->get(request(m_service.httpsUrl() + QStringLiteral("wake")));
        QCOMPARE(waitEnd(second), QStringLiteral("finished;"));
        delete second;
        // The interval is static and would otherwise stay in force for the tests that follow.
        HttpThread::setPollInterval(100);
    }

    // Ends the thread all tests share, so a test that sends requests has to stand before this one.
    void shutdownEndsRunningTransfers()
    {
        TestService::Reply stall = TestService::Reply::json("{}");
        // The answer is held back for 20 seconds, so a stop that waited for it would miss the 5
        // second limit below.
        stall.delayMs = 20000;
        m_service.setReply("/stall", stall);
        m_service.clearRequests();
        // Only the stop's own wake-up can end the wait in time.
        HttpThread::setPollInterval(600000);
        HttpReply *reply = m_manager->get(request(m_service.httpsUrl() + QStringLiteral("stall")));
        // Offered to show that shutting down does not start another attempt at a fallback host.
        reply->fallbackHosts = QStringList{m_service.httpsUrl()};
        // The stop must hit a transfer in progress, so the test first waits until the service has
        // received the request.
        QTRY_COMPARE_WITH_TIMEOUT(m_service.requests("/stall").size(), 1, 10000);
        QString end;
        // Connected by hand, because waitEnd() would wait for the end before exitThread() could be
        // called.
        connect(reply, &HttpReply::finished, this, [&end] { end += QStringLiteral("finished;"); });
        connect(reply, &HttpReply::netError, this, [&end] { end += QStringLiteral("netError;"); });
        QElapsedTimer timer;
        timer.start();
        m_manager->exitThread();
        QVERIFY(timer.elapsed() < 5000);
        // No event loop runs between the stop and this check, so the reply's signals must have
        // been delivered by the time exitThread() returns.
        QCOMPARE(end, QStringLiteral("netError;finished;")); // no retry at shut-down
        QVERIFY(reply->isError());
        QVERIFY(!m_manager->isThreadRunning());
        m_manager->exitThread(); // a second call does nothing
        // The reply outlives the thread and is still the test's to delete.
        delete reply;
        HttpThread::setPollInterval(100);
    }
};

QTEST_GUILESS_MAIN(TestHttpThread)
#include "tst_httpthread.moc"
