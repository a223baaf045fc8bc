/*
 * Runs requests over real sockets against local services and checks how an action lives: how often
 * it is resent, when its owner hears the result, how stops and time-outs end it, and what is
 * recorded and logged. A test sets replies by path, starts an action through a TestRequester or
 * TestOwner, lets the event loop run until a result arrives, and compares it with the requests the
 * service saw. The main service and a second one with an untrusted certificate are shared by all
 * tests. The API base URL is global too, so a test that redirects it has to point it back at the
 * main service once its requests have ended.
 */
#include "klocale.h"
#include "logcapture.h"
#include "pnetworkaccessmanager.h"
#include "roadtestactions.h"
#include "serverconfig.h"
#include "testservice.h"
#include "wyxlog.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using Reply = TestService::Reply;

// The outcome rows hold a whole list of replies in one column, so the list type itself has to be
// known to QVariant.
Q_DECLARE_METATYPE(QList<TestService::Reply>)

namespace {
// Resend pause of the tests that are not about its length.
constexpr int kShortPause = 50;
}

class TestRequestRoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void outcomes_data();
    void outcomes();
    void refusedConnection_data();
    void refusedConnection();
    void timeoutEndsWithoutResend();
    void stopInFlight();
    void stopOtherUuidLeavesActionAlone();
    void stopDuringResendPauseLetsScheduledAttemptRun();
    void nullActionGivesUnsetId();
    void untrustedCertificateIsTransportError();
    void plainHttpStillWorks();
    void exchangeRecordsWhatWasSent();
    void logMasksSecrets();
    void failedRequestNamesUrlAndStatus();
    void byteStreamLogsLengthOnly();
    void unknownMethodStillEndsOnce();
    void serviceServesRanges_data();
    void serviceServesRanges();

private:
    TestService m_service;
    // A second server with its own certificate, so the main service can stay trusted for all other
    // tests.
    TestService m_untrusted{TestCertificates::Untrusted};
};

void TestRequestRoad::initTestCase()
{
    // Both servers must be up before a test asks for their URLs; a failure here keeps the test
    // functions from running.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY2(m_untrusted.start(), qPrintable(m_untrusted.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    // Several tests read captured log lines, so the minimum level is set to debug before any of
    // them runs.
    WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
}

// Runs before every test function and data row. Request counts therefore start at zero, which the
// exact comparisons of requests().size() depend on. Only the main service is cleared.
void TestRequestRoad::init() { m_service.clear(); }

void TestRequestRoad::outcomes_data()
{
    // True runs the row with a TestApiAction, false with a TestGetAction that keeps its default
    // resend limits.
    QTest::addColumn<bool>("api");
    QTest::addColumn<QList<Reply>>("replies");
    // Counts requests that reach the service, the first one included, so one resend means 2.
    QTest::addColumn<int>("attempts");
    QTest::addColumn<bool>("ok");
    // The QNetworkReply error as an int; 0 is NoError.
    QTest::addColumn<int>("netCode");
    QTest::addColumn<int>("status");

    const Reply fine = Reply::json(R"({"code":0})");
    Reply noContent;
    noContent.status = 204;
    const Reply serverError = Reply::json(R"({"code":1})", 500);
    // The lambda is called on the spot, so the reply can be filled in and still be const.
    const Reply redirect = [] {
        Reply r;
        r.status = 304;
        return r;
    }();

    QTest::newRow("200") << true << QList<Reply>{fine} << 1 << true << 0 << 200;
    QTest::newRow("204 without body") << true << QList<Reply>{noContent} << 1 << true << 0 << 204;
    QTest::newRow("304 is within 200..399") << true << QList<Reply>{redirect} << 1 << true << 0 << 304;
    // One reply in the list answers both attempts. The owner gets only the last outcome, with the
    // status and error of the second 500.
    QTest::newRow("500 resent once, then delivered")
        << true << QList<Reply>{serverError} << 2 << false << int(QNetworkReply::InternalServerError) << 500;
    QTest::newRow("404 resent once") << true << QList<Reply>{Reply::json("{}", 404)} << 2 << false
                                     << int(QNetworkReply::ContentNotFoundError) << 404;
    // The replies are used in order: the first attempt is cut, the second gets the good one, and
    // the owner sees only the success.
    QTest::newRow("cut, resend succeeds") << true << QList<Reply>{Reply::cut(), fine} << 2 << true << 0 << 200;
    // The status line arrived, the body did not: 200 with a network error is not ok.
    QTest::newRow("cut twice: API gives up after one resend")
        << true << QList<Reply>{Reply::cut()} << 2 << false << int(QNetworkReply::RemoteHostClosedError) << 200;
    // One first attempt and five resends make the 6; all of them meet the same cut.
    QTest::newRow("cut: default limits give six attempts")
        << false << QList<Reply>{Reply::cut()} << 6 << false << int(QNetworkReply::RemoteHostClosedError) << 200;
}

void TestRequestRoad::outcomes()
{
    QFETCH(bool, api);
    QFETCH(QList<Reply>, replies);
    QFETCH(int, attempts);
    QFETCH(bool, ok);
    QFETCH(int, netCode);
    QFETCH(int, status);

    m_service.setReplies("/road/outcome", replies);
    TestRequester requester;
    PRequesAction *action = nullptr;
    if (api) {
        // An API action takes a path relative to the base URL, while the GET action below needs
        // the full address. Both lead to the path set above.
        auto *apiAction = new TestApiAction(QStringLiteral("road/outcome"));
        // The pause is set before the start so that it already applies to the first resend.
        apiAction->setRetryDelay(kShortPause);
        action = apiAction;
    } else {
        auto *getAction = new TestGetAction(m_service.httpsUrl() + QStringLiteral("road/outcome"));
        getAction->setRetryDelay(kShortPause);
        action = getAction;
    }
    // The action is destroyed after it ends, so the raw pointer must not be used later. The
    // QPointer turns null at that moment and lets the test wait for it.
    QPointer<PRequesAction> alive(action);
    const PRequesDefines::Id id = requester.startRequest(action);
    QVERIFY(!id.uuid.isNull());

    // A result is due only after the last attempt, so even a row with six requests waits for a
    // single entry.
    QTRY_COMPARE_WITH_TIMEOUT(requester.results.size(), 1, 8000);
    QCOMPARE(m_service.requests().size(), attempts);
    QCOMPARE(requester.verdicts.first(), ok);
    const PRequesDefines::Data &data = requester.results.first();
    // Resends keep the uuid given at the start, so a caller can match the result however many
    // attempts it took.
    QCOMPARE(data.requestInfo.id.uuid, id.uuid);
    QCOMPARE(data.netCode, netCode);
    QCOMPARE(data.statusCode, status);

    // Every resend waits its pause after the failed attempt (a coarse timer may fire up to 5 %
    // early).
    const QList<qint64> times = m_service.arrivalTimes();
    // Starts at 1 because each step compares an arrival with the one before; a single attempt has
    // no gap to check. Integer division puts the lower limit at 50 * 95 / 100 = 47 ms.
    for (int i = 1; i < times.size(); ++i)
        QVERIFY2(times.at(i) - times.at(i - 1) >= kShortPause * 95 / 100,
                 qPrintable(QStringLiteral("gap %1").arg(times.at(i) - times.at(i - 1))));

    // The action is gone, and its resend timers with it: nothing more can arrive.
    QTRY_VERIFY(alive.isNull());
    // Checked again once the action is destroyed, since a late resend or a second delivery would
    // change these counts.
    QCOMPARE(requester.results.size(), 1);
    QCOMPARE(m_service.requests().size(), attempts);
}

void TestRequestRoad::refusedConnection_data()
{
    QTest::addColumn<bool>("api");
    QTest::addColumn<int>("attempts");
    // Milliseconds between attempts. For the API row it is the expected default, for the other row
    // it is the value to set.
    QTest::addColumn<int>("pause");
    // The API action keeps the default pause, so its length is proven once as it is.
    QTest::newRow("API action: one resend, default pause") << true << 2 << 500;
    QTest::newRow("default limits: five resends") << false << 6 << kShortPause;
}

void TestRequestRoad::refusedConnection()
{
    QFETCH(bool, api);
    QFETCH(int, attempts);
    QFETCH(int, pause);

    // A port bound here and never listened on: connections to it are refused, and no server of a
    // test running beside this one can take it meanwhile (a port only just freed could be).
    const int held = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(held >= 0);
    // Closes the socket on every way out, including the early return of a failed check. It stands
    // after the check on held, so it never closes an invalid descriptor.
    const auto release = qScopeGuard([held] { ::close(held); });
    // Zero initialisation leaves the port at 0, which asks the system to choose a free one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QVERIFY(::bind(held, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0);
    socklen_t length = sizeof address;
    // Reads back the port the system chose. The length is passed in as the buffer size and comes
    // back as the size of the address.
    QVERIFY(::getsockname(held, reinterpret_cast<sockaddr *>(&address), &length) == 0);
    // The port is stored in network byte order and has to be converted before it goes into a URL.
    const quint16 port = ntohs(address.sin_port);
    const QString url = QStringLiteral("https://127.0.0.1:%1/").arg(port);
    // This changes the base URL for the whole process, not just for this action, so it is set back
    // further down.
    KX::ServerConfig::SetApiBaseUrlOverride(url);
    LogCapture log;
    TestRequester requester;
    QElapsedTimer clock;
    // Started before the request, so the measured time covers every pause.
    clock.start();
    PRequesAction *action = nullptr;
    if (api) {
        action = new TestApiAction(QStringLiteral("refused"));
        // Proves that the action really has the default pause the row expects, as nothing here
        // sets it.
        QCOMPARE(action->retryDelay(), pause);
    } else {
        auto *getAction = new TestGetAction(url + QStringLiteral("refused"));
        getAction->setRetryDelay(pause);
        action = getAction;
    }
    const QUuid uuid = requester.startRequest(action).uuid;
    // Every attempt builds its request again, so the seam stays until the end.
    QTRY_COMPARE_WITH_TIMEOUT(requester.results.size(), 1, 8000);
    KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    // Only the pauses between attempts count: two attempts give 1 * 500 * 95 / 100 = 475 ms, six
    // give 5 * 50 * 95 / 100 = 237 ms.
    QVERIFY(clock.elapsed() >= (attempts - 1) * pause * 95 / 100); // coarse timers: 5 % early at most
    QCOMPARE(requester.verdicts.first(), false);
    QCOMPARE(requester.results.first().netCode, int(QNetworkReply::ConnectionRefusedError));
    QCOMPARE(requester.results.first().requestInfo.id.uuid, uuid);
    // One finished line per attempt, each counting the resends made so far.
    QStringList finished;
    for (const QString &line : log.lines())
        if (line.contains(QLatin1String("http is finished::")))
            finished << line;
    // No service sees these attempts because the connections are refused, so they are counted from
    // the log.
    QCOMPARE(finished.size(), attempts);
    // The counter starts at 0 for the first attempt and ends at attempts - 1. The comma in the
    // pattern closes the number, so 1 could not match 10.
    for (int i = 0; i < attempts; ++i)
        QVERIFY(finished.at(i).contains(QStringLiteral("m_curRetryTime=%1,").arg(i)));
}

void TestRequestRoad::timeoutEndsWithoutResend()
{
    Reply slow = Reply::json(R"({"code":0})");
    // The reply would come after 1500 ms, ten times the time-out set below, so the time-out is
    // sure to end the request first.
    slow.delayMs = 1500;
    m_service.setReply("/road/slow", slow);
    TestRequester requester;
    auto *action = new TestApiAction(QStringLiteral("road/slow"));
    action->setTimeout(150);
    // Keeps the pause short, so that a resend, if one were scheduled, would be due soon after the
    // time-out.
    action->setRetryDelay(kShortPause);
    QPointer<PRequesAction> alive(action);
    requester.startRequest(action);

    QTRY_COMPARE_WITH_TIMEOUT(requester.results.size(), 1, 3000);
    QCOMPARE(requester.verdicts.first(), false);
    // A time-out is reported with the same code as a stopped request. Unlike a cut connection, it
    // is not resent, although an API action has one resend.
    QCOMPARE(requester.results.first().netCode, int(QNetworkReply::OperationCanceledError));
    QTRY_VERIFY(alive.isNull()); // gone with its resend timers: no resend follows
    QCOMPARE(m_service.requests().size(), 1);
    QCOMPARE(requester.results.size(), 1);
}

void TestRequestRoad::stopInFlight()
{
    Reply slow = Reply::json(R"({"code":0})");
    // Longer than the 2000 ms the test waits for the result, so that result can only come from the
    // stop and not from the reply.
    slow.delayMs = 3000;
    m_service.setReply("/road/stop", slow);
    TestRequester requester;
    auto *action = new TestApiAction(QStringLiteral("road/stop"));
    action->setRetryDelay(kShortPause);
    QPointer<PRequesAction> alive(action);
    const QUuid uuid = requester.startRequest(action).uuid;
    // Waits until the service holds the request; without this the stop could hit an attempt that
    // is still connecting.
    QTRY_COMPARE(m_service.requests().size(), 1);

    // Capturing begins only now, so the uuid found in the log below was written during or after
    // the stop, not at the start.
    LogCapture log;
    requester.stopReqeust(uuid);
    QTRY_COMPARE_WITH_TIMEOUT(requester.results.size(), 1, 2000);
    QVERIFY(log.contains(QStringLiteral("uuid=%1").arg(uuid.toString())));
    QCOMPARE(requester.verdicts.first(), false);
    QCOMPARE(requester.results.first().netCode, int(QNetworkReply::OperationCanceledError));
    // A stopped request still reports to its owner, once and under its own uuid.
    QCOMPARE(requester.results.first().requestInfo.id.uuid, uuid);
    QTRY_VERIFY(alive.isNull()); // gone with its resend timers: no resend follows
    QCOMPARE(m_service.requests().size(), 1);
    QCOMPARE(requester.results.size(), 1);
}

void TestRequestRoad::stopOtherUuidLeavesActionAlone()
{
    Reply slow = Reply::json(R"({"code":0})");
    // Long enough for both requests to be waiting at the service when one is stopped, short enough
    // for the other to be answered in time.
    slow.delayMs = 300;
    m_service.setReply("/road/other", slow);
    TestRequester requester;
    const QUuid first = requester.startRequest(new TestApiAction(QStringLiteral("road/other"))).uuid;
    const QUuid second = requester.startRequest(new TestApiAction(QStringLiteral("road/other"))).uuid;
    // Both have to be in flight, or the stop would not show that it picks the right one of two
    // running actions.
    QTRY_COMPARE(m_service.requests().size(), 2);
    requester.stopReqeust(second);

    QTRY_COMPARE_WITH_TIMEOUT(requester.results.size(), 2, 3000);
    // The results may come in either order, so each is matched by uuid: the verdict must be true
    // for the first request and false for the stopped one.
    for (int i = 0; i < 2; ++i) {
        const bool isFirst = requester.results.at(i).requestInfo.id.uuid == first;
        QCOMPARE(requester.verdicts.at(i), isFirst);
    }
}

void TestRequestRoad::stopDuringResendPauseLetsScheduledAttemptRun()
{
    // The cut causes the resend pause, and the good reply waits for the attempt that is already
    // scheduled.
    m_service.setReplies("/road/pause", {Reply::cut(), Reply::json(R"({"code":0})")});
    TestRequester requester;
    // Default limits: without the stop there would be up to five resends. The default pause
    // leaves time to stop once the dropped attempt has finished.
    LogCapture log;
    auto *action = new TestGetAction(m_service.httpsUrl() + QStringLiteral("road/pause"));
    // Read before the start, while the action surely exists; the value is needed again after it
    // may be gone.
    const int pause = action->retryDelay();
    const QUuid uuid = requester.startRequest(action).uuid;
    // The line with counter 0 marks the end of the first attempt. With no result delivered yet,
    // the action must now be in its pause.
    QTRY_VERIFY(log.contains(QStringLiteral("m_curRetryTime=0,")));
    QVERIFY(requester.results.isEmpty());
    // No request is in flight at this point. The stop does not cancel the scheduled attempt, which
    // still runs and brings a successful result.
    requester.stopReqeust(uuid);

    QTRY_COMPARE_WITH_TIMEOUT(requester.results.size(), 1, 3000);
    // The cut attempt and the one scheduled before the stop.
    QCOMPARE(m_service.requests().size(), 2);
    QCOMPARE(requester.verdicts.first(), true);
    // Nothing more arrives: a later request, answered only after another pause would have run
    // out, is the next result and the only new request the service sees.
    Reply late = Reply::json(R"({"code":0})");
    late.delayMs = pause + 100;
    m_service.setReply("/road/after", late);
    const QUuid after = requester.startRequest(new TestGetAction(m_service.httpsUrl() + QStringLiteral("road/after"))).uuid;
    QTRY_COMPARE_WITH_TIMEOUT(requester.results.size(), 2, 5000);
    QCOMPARE(requester.results.last().requestInfo.id.uuid, after);
    // Counting by path leaves out the later request and shows that the stopped action sent nothing
    // further.
    QCOMPARE(m_service.requests("/road/pause").size(), 2);
}

void TestRequestRoad::nullActionGivesUnsetId()
{
    TestRequester requester;
    // A null action is accepted. The id has funType -1 but still a fresh uuid, so a null check on
    // the uuid does not tell a caller that nothing was started.
    const PRequesDefines::Id id = requester.startRequest(nullptr);
    QCOMPARE(id.funType, -1);
    QVERIFY(!id.uuid.isNull());
    // A request started after it is the first and only one its owner hears of.
    m_service.setReply("/road/after", Reply::json(R"({"code":0})"));
    const QUuid after = requester.startRequest(new TestGetAction(m_service.httpsUrl() + QStringLiteral("road/after"))).uuid;
    QTRY_COMPARE(requester.results.size(), 1);
    // If the null start had reported anything, an additional or different result would show up
    // here.
    QCOMPARE(requester.results.first().requestInfo.id.uuid, after);
}

void TestRequestRoad::untrustedCertificateIsTransportError()
{
    m_untrusted.setReply("/road/untrusted", Reply::json(R"({"code":0})"));
    LogCapture log;
    TestOwner owner;
    QSignalSpy spy(&owner, &PWyxBaseRequest::sigRequestFinished);
    TestRequester requester;
    // This action carries its full URL, so the change of base URL below does not affect it.
    requester.startRequest(new TestGetAction(m_untrusted.httpsUrl() + QStringLiteral("road/untrusted")));
    // The same through the API road, which resends once.
    auto *api = new TestApiAction(QStringLiteral("road/untrusted"));
    // The API action takes its address from the base URL whenever an attempt builds its request.
    // The override therefore has to be in place before the start and last through the resend.
    KX::ServerConfig::SetApiBaseUrlOverride(m_untrusted.httpsUrl());
    const QUuid uuid = owner.startRequest(api).uuid;

    QTRY_COMPARE_WITH_TIMEOUT(requester.results.size(), 1, 8000);
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 8000);
    // Set back only after both waits, because an earlier change would send the API resend to the
    // trusted service.
    KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    QCOMPARE(requester.verdicts.first(), false);
    // The requester gets the plain network error, while the owner's envelope result below turns
    // the same failure into -999 and the general message.
    QCOMPARE(requester.results.first().netCode, int(QNetworkReply::SslHandshakeFailedError));
    const auto finish = spy.first().first().value<WYXHttp::FinishData>();
    QCOMPARE(finish.uuid, uuid);
    QCOMPARE(finish.success, false);
    QCOMPARE(finish.requestOk, false);
    QCOMPARE(finish.code, -999);
    QCOMPARE(finish.msg, QStringLiteral("网络错误，请检查网络"));
    // The handshake failed before any request reached the server.
    QVERIFY(m_untrusted.requests().isEmpty());
    QVERIFY(log.contains(QStringLiteral("Get ssl error [")));
}

void TestRequestRoad::plainHttpStillWorks()
{
    m_service.setReply("/road/plain", Reply::json(R"({"code":0})"));
    TestRequester requester;
    // Uses the plain address of the same service; the tls flag checked below proves that the
    // request did not go over the encrypted port.
    requester.startRequest(new TestGetAction(m_service.httpUrl() + QStringLiteral("road/plain")));
    QTRY_COMPARE(requester.results.size(), 1);
    QCOMPARE(requester.verdicts.first(), true);
    QVERIFY(!m_service.requests().first().tls);
}

void TestRequestRoad::exchangeRecordsWhatWasSent()
{
    Reply reply = Reply::json(R"({"code":0,"msg":"hi"})");
    // A header of its own, to show that reply headers reach the recorded data.
    reply.headers << qMakePair(QByteArray("X-Trace"), QByteArray("abc"));
    m_service.setReply("/road/record", reply);
    TestRequester requester;
    // Line breaks and spaces are part of the check: the body is compared byte for byte in the
    // record and at the service, so any reformatting on the way would fail.
    const QByteArray body = "{\n    \"a\": 1\n}\n";
    requester.startRequest(new TestApiAction(QStringLiteral("road/record"), body, 42));
    QTRY_COMPARE(requester.results.size(), 1);
    const PRequesDefines::Data &data = requester.results.first();
    // The 42 given to the action comes back in the id, so an owner can tell its kinds of request
    // apart.
    QCOMPARE(data.requestInfo.id.funType, 42);
    QCOMPARE(data.requestInfo.httpType, int(PRequesDefines::HTTP_POST));
    QCOMPARE(data.requestInfo.url, m_service.httpsUrl() + QStringLiteral("road/record"));
    QCOMPARE(data.requestInfo.post_array, body);
    // The test sets no such header; it belongs to the request as built and must show up in the
    // record.
    QCOMPARE(data.requestInfo.rawHeaderMap.value("Connection"), QByteArray("close"));
    QCOMPARE(data.reply_array, QByteArray(R"({"code":0,"msg":"hi"})"));
    QCOMPARE(data.rawHeaderMap.value("X-Trace"), QByteArray("abc"));
    QCOMPARE(data.actionName, QStringLiteral("TestApiAction"));
    // Equal times are allowed, as a local exchange may be shorter than the clock's resolution.
    QVERIFY(data.startTime <= data.endTime);
    // The service's own view confirms that the record describes what was really sent.
    QCOMPARE(m_service.requests().first().body, body);
    QCOMPARE(m_service.requests().first().method, QByteArray("POST"));
}

void TestRequestRoad::logMasksSecrets()
{
    // The secret in the reply sits inside the nested data object, so masking has to reach below
    // the top level.
    m_service.setReply("/road/secret", Reply::json(R"({"code":0,"data":{"token":"reply-token-77","n":1}})"));
    LogCapture log;
    TestRequester requester;
    const QByteArray body =
        "{\n    \"code\": \"864209\",\n    \"phone\": \"123\",\n    \"pwd\": \"hunter2\",\n    \"token\": \"tok-secret\"\n}\n";
    requester.startRequest(new TestApiAction(QStringLiteral("road/secret"), body));
    QTRY_COMPARE(requester.results.size(), 1);
    // All lines are joined, so the search for secrets covers the whole log and not just one
    // message.
    const QString all = log.lines().join(QLatin1Char('\n'));
    // Shows that the exchange was logged at all; with an empty log the search for secrets would
    // pass without proving anything.
    QVERIFY(all.contains(QStringLiteral("http is finished::m_replayStatusData=")));
    // An ordinary field must stay readable, so replacing the whole body would not pass.
    QVERIFY(all.contains(QStringLiteral("\"phone\": \"123\"")));
    QVERIFY(all.contains(QStringLiteral("\"pwd\": \"***\"")));
    // The SMS code of a sign-in body too; the reply's numeric result code stays readable.
    QVERIFY(all.contains(QStringLiteral("\"code\": \"***\"")));
    // There is no space after the colon, unlike in the request body, so this can match only the
    // reply.
    QVERIFY(all.contains(QStringLiteral("\"code\":0")));
    for (const char *secret : {"hunter2", "tok-secret", "reply-token-77", "864209"})
        QVERIFY2(!all.contains(QLatin1String(secret)), secret);
}

void TestRequestRoad::failedRequestNamesUrlAndStatus()
{
    m_service.setReply("/road/missing", Reply::json("{}", 404));
    LogCapture log;
    TestRequester requester;
    // The query carries a signature-like value, which gives the check on the warning something to
    // find.
    auto *action = new TestGetAction(m_service.httpsUrl() + QStringLiteral("road/missing?sig=sekrit-sig&uid=5"));
    action->setRetryDelay(kShortPause);
    requester.startRequest(action);
    QTRY_COMPARE_WITH_TIMEOUT(requester.results.size(), 1, 8000);
    QStringList failures;
    for (const QString &line : log.lines())
        if (line.contains(QStringLiteral("request failed:")))
            failures << line;
    QVERIFY(!failures.isEmpty());
    // The 404 is resent, so there may be several such lines; the first is enough to check the
    // format.
    const QString line = failures.first();
    // The comma straight after the path shows that the address ends there and the query was
    // dropped.
    QVERIFY2(line.contains(QStringLiteral("url=") + m_service.httpsUrl() + QStringLiteral("road/missing,")), qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral("status=404")), qPrintable(line));
    QVERIFY2(line.contains(QStringLiteral("ContentNotFoundError")), qPrintable(line));
    // The query can carry signatures and ids: never in the warning.
    QVERIFY2(!line.contains(QStringLiteral("sekrit")) && !line.contains(QLatin1Char('?')), qPrintable(line));
}

void TestRequestRoad::byteStreamLogsLengthOnly()
{
    m_service.setReply("/road/bytes", Reply::json("0123456789"));
    LogCapture log;
    TestRequester requester;
    auto *action = new TestApiAction(QStringLiteral("road/bytes"));
    // Marks the reply as raw bytes before the start, so the log gives its size instead of its
    // content.
    action->setByteStream(true);
    requester.startRequest(action);
    QTRY_COMPARE(requester.results.size(), 1);
    QVERIFY(requester.results.first().isByteStream);
    // The body has ten characters. The size must be in the log and the digits must not.
    QVERIFY(log.contains(QStringLiteral("replyArray.size()=10")));
    QVERIFY(!log.contains(QStringLiteral("0123456789")));
}

void TestRequestRoad::unknownMethodStillEndsOnce()
{
    LogCapture log;
    TestRequester requester;
    // The 9 is a method number the action does not know, so the start fails and no network reply
    // comes that could end it.
    auto *action = new TestGetAction(m_service.httpsUrl() + QStringLiteral("road/never"), 9);
    // With nothing sent, the time-out is the only thing that ends this action; a short one keeps
    // the test quick.
    action->setTimeout(50);
    requester.startRequest(action);
    // Checked without waiting: both lines are written before startRequest returns.
    QVERIFY(log.contains(QStringLiteral("httpType is unknow:httpType=9")));
    QVERIFY(log.contains(QStringLiteral("start action is error,className=TestGetAction,getActionName=TestGetAction")));
    // Nothing was sent, yet the owner hears once, when the time-out ends the action.
    QTRY_COMPARE(requester.results.size(), 1);
    QCOMPARE(requester.verdicts.first(), false);
    // Differs from the OperationCanceledError of a request that was really sent and then timed
    // out.
    QCOMPARE(requester.results.first().netCode, int(QNetworkReply::ProtocolUnknownError));
    QVERIFY(m_service.requests().isEmpty());
    // A request started after it is heard next; the ended action has nothing more to say.
    m_service.setReply("/road/after", Reply::json(R"({"code":0})"));
    const QUuid after = requester.startRequest(new TestGetAction(m_service.httpsUrl() + QStringLiteral("road/after"))).uuid;
    QTRY_COMPARE(requester.results.size(), 2);
    QCOMPARE(requester.results.last().requestInfo.id.uuid, after);
    QCOMPARE(requester.verdicts.last(), true);
}

void TestRequestRoad::serviceServesRanges_data()
{
    QTest::addColumn<int>("method");
    // An empty value stands for a request without a range.
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<QByteArray>("body");

    const int get = PRequesDefines::HTTP_GET;
    QTest::newRow("whole") << get << QByteArray() << 200 << QByteArray() << QByteArray("0123456789");
    // Both ends of a range are included, so 0-3 is four bytes. The 10 after the slash is the full
    // size of the file.
    QTest::newRow("first four") << get << QByteArray("bytes=0-3") << 206 << QByteArray("bytes 0-3/10")
                                << QByteArray("0123");
    // Without an end the range runs to the last byte, which is offset 9 in a file of ten.
    QTest::newRow("from five") << get << QByteArray("bytes=5-") << 206 << QByteArray("bytes 5-9/10")
                               << QByteArray("56789");
    // A number after a bare minus counts from the end: 10 - 3 = 7, so bytes 7 to 9 are sent.
    QTest::newRow("last three") << get << QByteArray("bytes=-3") << 206 << QByteArray("bytes 7-9/10")
                                << QByteArray("789");
    // An end beyond the file is cut back to the last byte, 9, and is not an error.
    QTest::newRow("end past the size") << get << QByteArray("bytes=8-99") << 206 << QByteArray("bytes 8-9/10")
                                       << QByteArray("89");
    // Offset 10 is the first one outside the file. A start there cannot be served, so the answer
    // is 416 with only the size in the header.
    QTest::newRow("start past the size") << get << QByteArray("bytes=10-") << 416 << QByteArray("bytes */10")
                                         << QByteArray();
    QTest::newRow("head") << int(PRequesDefines::HTTP_HEAD) << QByteArray() << 200 << QByteArray() << QByteArray();
}

void TestRequestRoad::serviceServesRanges()
{
    QFETCH(int, method);
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(QByteArray, body);

    // Stored as a file and not as a fixed reply, so the service works out the status,
    // Content-Range and body from the requested range.
    m_service.setFile("/files/ten.bin", "0123456789");
    TestRequester requester;
    auto *action = new TestGetAction(m_service.httpsUrl() + QStringLiteral("files/ten.bin"), method);
    // The whole and head rows pass an empty range and must get a plain 200.
    action->setRange(range);
    requester.startRequest(action);
    QTRY_COMPARE_WITH_TIMEOUT(requester.results.size(), 1, 5000);
    const PRequesDefines::Data &data = requester.results.first();
    QCOMPARE(data.statusCode, status);
    // A missing header reads as an empty array, which is equal to the empty value in the rows
    // without a range.
    QCOMPARE(data.rawHeaderMap.value("Content-Range"), contentRange);
    QCOMPARE(data.reply_array, body);
    // A HEAD reply has no body, yet its length header must still give the size of the file, which
    // a caller can read without fetching it.
    if (method == PRequesDefines::HTTP_HEAD)
        QCOMPARE(data.rawHeaderMap.value("Content-Length"), QByteArray("10"));
}

// Runs with a QCoreApplication, which gives the network code its event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestRequestRoad)
#include "tst_requestroad.moc"
