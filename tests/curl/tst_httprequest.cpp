/*
 * Checks requests and replies as plain objects, with no HTTP thread and no transfer: the header
 * lines a request ends up with, the parts of its address, the move to fallback hosts, the error
 * rules and what gets logged. The replies are filled by hand through their setters and write
 * calls. A fake session installed before each test feeds the code under test, and the expected
 * header lines are built from the same identity.
 */
#include "globalnetworkmanager.h"
#include "httphelperbase.h"
#include "httpreply.h"
#include "httprequest.h"
#include "psessionheaders.h"

#include <QtTest>

#include <curl/curl.h>

using namespace KX;

namespace {
// Copies the text of each node, so the result stays valid after the curl list is freed. A null
// list gives an empty result.
QList<QByteArray> listLines(curl_slist *list)
{
    QList<QByteArray> lines;
    for (; list; list = list->next)
        lines << QByteArray(list->data);
    return lines;
}

// Used by both the provider and sessionLines(), so a changed value moves both sides together. Only
// the literal checks for 42, tok and 9 have to be changed with it.
PSessionHeaders::Identity fakeIdentity()
{
    PSessionHeaders::Identity id;
    id.uid = 42;
    id.token = QStringLiteral("tok");
    id.org_id = 9;
    return id;
}

class FakeSession : public PSessionHeaders::Provider
{
public:
    PSessionHeaders::Identity identity() const override { return fakeIdentity(); }
    QString currentCourseId() const override { return QString(); }
};

// The ten lines the libcurl road sends, from the same source as the Qt road's headers.
QList<QByteArray> sessionLines()
{
    QList<QByteArray> lines;
    // These two headers belong to the Qt road only and are left out. Name and value are joined
    // without a blank after the colon, as the request stores its lines.
    for (const auto &p : PSessionHeaders::gather(fakeIdentity()).headerList())
        if (p.first != "kx-compatible" && p.first != "kx-courseid")
            lines << p.first + ':' + p.second.toLatin1();
    return lines;
}
// A Qt message handler is a plain function pointer and cannot capture anything, so the collected
// texts have to be global.
QStringList g_messages;
void collectMessage(QtMsgType, const QMessageLogContext &, const QString &text) { g_messages << text; }

class Helper : public HttpHelperBase
{
public:
    int handled = 0;

protected:
    void handleReply(HttpReply *) override { ++handled; }
    void handleNetError(HttpReply *) override {}
};
} // namespace

class TestHttpRequest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Static, because the provider is passed by address and has to outlive this call.
        static const FakeSession session;
        PSessionHeaders::installProvider(&session);
    }

    void defaultRequestLinesInOrder_data()
    {
        QTest::addColumn<bool>("addSessionFirst");
        QTest::newRow("plain") << false;
        QTest::newRow("session added before") << true;
    }
    // When the reply has taken over the request, the list must be complete and in this order,
    // whether or not the session lines were added before. A second set of them would make 22 lines
    // instead of 12.
    void defaultRequestLinesInOrder()
    {
        QFETCH(bool, addSessionFirst);
        HttpRequest request;
        request.setUrl(QStringLiteral("https://h.test/api/x"));
        if (addSessionFirst)
            request.addSessionHeaders();
        HttpReply reply;
        reply.setRequest(request);
        QList<QByteArray> expected{"Connection:close"};
        expected << sessionLines();
        expected << "Content-Type:application/json";
        // One Connection line, ten session lines and one Content-Type line.
        QCOMPARE(expected.size(), 12);
        QVERIFY(expected.contains("kx-uid:42"));
        QVERIFY(expected.contains("kx-token:tok"));
        QVERIFY(expected.contains("kx-orgid:9"));
        QCOMPARE(listLines(reply.request().header()), expected);
    }

    void copiesDoNotShareTheList()
    {
        // On the heap, so that the original can be destroyed while its copy lives on. If the two
        // shared nodes, the next addHeader() on the copy would work on freed memory.
        auto *first = new HttpRequest;
        first->addHeader(QStringLiteral("A:1"));
        curl_slist *list = first->header();
        HttpRequest copy(*first);
        delete first; // frees only its own list
        copy.addHeader(QStringLiteral("B:2"));
        QCOMPARE(listLines(copy.header()), (QList<QByteArray>{"Connection:close", "A:1", "B:2"}));
        Q_UNUSED(list);
        HttpRequest assigned;
        assigned = copy;
        // Header names match without regard to case: "a" removes the line A:1. The assigned
        // request keeps its three lines, which shows that assignment copies the list too.
        copy.removeHeader(QStringLiteral("a"));
        QCOMPARE(listLines(assigned.header()).size(), 3);
        QCOMPARE(listLines(copy.header()), (QList<QByteArray>{"Connection:close", "B:2"}));
    }

    void urlParts()
    {
        HttpRequest request;
        request.setUrl(QStringLiteral("https://h.test:8443/api/course/list?x=1"));
        request.setBody("{}");
        // The routing is the last part of the path without the query, and the base address keeps
        // the port and ends with a slash.
        QCOMPARE(request.routing(), QStringLiteral("list"));
        QCOMPARE(request.baseUrl(), QStringLiteral("https://h.test:8443/"));
        QCOMPARE(request.description(),
                 QStringLiteral("host=https://h.test:8443/,url=https://h.test:8443/api/course/list?x=1,"
                                "routing=list,content={}"));
        // The description is logged: secrets in the body are masked.
        request.setBody("{\"phone\":\"1\",\"pwd\":\"secret\",\"token\":\"t0k\"}");
        QVERIFY(!request.description().contains(QStringLiteral("secret")));
        QVERIFY(!request.description().contains(QStringLiteral("t0k")));
        QVERIFY(request.description().contains(QStringLiteral("\"phone\":\"1\"")));
        QCOMPARE(makeHeaderLine(5, QStringLiteral("v")), QString());
        QCOMPARE(makeHeaderLine(HeaderContentLength, QStringLiteral("3")), QStringLiteral("Content-Length:3"));
    }

    void fallback()
    {
        HttpReply reply;
        HttpRequest request;
        request.setUrl(QStringLiteral("http://a.test/x/y?z=1#frag"));
        reply.setRequest(request);
        // An attempt that failed halfway is set up by hand, with an error code, part of a body and
        // the stop flag, to see that the switch clears all of it.
        reply.setCurlCode(7);
        reply.m_resp = "partial";
        reply.setStopped(true);
        // Without fallback hosts there is nothing to switch to, and the call says so by returning
        // false.
        QVERIFY(!reply.switchToFallback());
        reply.fallbackHosts = QStringList{QStringLiteral("https://b.test:8443"), QStringLiteral("http://c.test")};
        QVERIFY(reply.switchToFallback());
        // Scheme, host and port come from the fallback entry, path and fragment stay, and the
        // query z=1 gives way to retry=1.
        QCOMPARE(reply.request().url(), QStringLiteral("https://b.test:8443/x/y?retry=1#frag"));
        QCOMPARE(reply.curlCode(), 0);
        QCOMPARE(reply.httpError(), 0);
        QVERIFY(reply.response().isEmpty());
        QVERIFY(!reply.isStopped());
        // Each switch uses up one host, so the second call takes the next entry and the third
        // finds none left.
        QVERIFY(reply.switchToFallback());
        QCOMPARE(reply.request().url(), QStringLiteral("http://c.test/x/y?retry=1#frag"));
        QVERIFY(!reply.switchToFallback());
    }

    void errorRules_data()
    {
        QTest::addColumn<int>("curl");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("error");
        QTest::newRow("ok") << 0 << 200 << false;
        // With curl code 0 the status decides, and 204 counts as an error although it is a success
        // in HTTP. A stopped transfer is judged by its status as well, while a failed connection
        // is an error even with 200.
        QTest::newRow("204") << 0 << 204 << true;
        QTest::newRow("stopped 200") << 42 << 200 << false;
        QTest::newRow("stopped 0") << 42 << 0 << true;
        QTest::newRow("connect") << 7 << 200 << true;
    }
    void errorRules()
    {
        QFETCH(int, curl);
        QFETCH(int, status);
        QFETCH(bool, error);
        HttpReply reply;
        reply.setCurlCode(curl);
        reply.setHttpError(status);
        QCOMPARE(reply.isError(), error);
    }

    void compressedHeader_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<bool>("compressed");
        QTest::newRow("exact") << QByteArray("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n") << true;
        QTest::newRow("case") << QByteArray("content-encoding: GZIP\r\n") << true;
        // Letter case does not matter, but the blank after the colon does: without it the header
        // is not recognised.
        QTest::newRow("no blank") << QByteArray("Content-Encoding:gzip\r\n") << false;
        QTest::newRow("none") << QByteArray("Content-Type: text/plain\r\n") << false;
    }
    void compressedHeader()
    {
        QFETCH(QByteArray, headers);
        QFETCH(bool, compressed);
        HttpReply reply;
        reply.writeHeader(headers.constData(), headers.size());
        QCOMPARE(GlobalNetworkManager::ifCompressedEncoding(&reply), compressed);
    }

    void responseLineMasksSecrets()
    {
        // On the heap, because replyFinished() disposes of the reply; the QPointer below turns
        // null once that has happened.
        auto *reply = new HttpReply;
        HttpRequest request;
        request.setUrl(QStringLiteral("https://h.test/api/login"));
        reply->setRequest(request);
        const QByteArray body = "{\"code\":0,\"data\":{\"token\":\"t-secret\",\"n\":1}}";
        reply->writeResponse(body.constData(), body.size());
        QPointer<HttpReply> alive(reply);
        Helper helper;
        g_messages.clear();
        // The handler is in place only around this one call, so exactly one message is expected.
        // It is put back before the comparisons, since a failing QCOMPARE leaves the function at
        // once.
        const QtMessageHandler previous = qInstallMessageHandler(&collectMessage);
        helper.replyFinished(reply);
        qInstallMessageHandler(previous);
        QCOMPARE(helper.handled, 1);
        QCOMPARE(g_messages.size(), 1);
        QVERIFY(g_messages.first().startsWith(QStringLiteral("HTTP RESPONSE (login) :")));
        QVERIFY(g_messages.first().contains(QStringLiteral("\"n\":1")));
        QVERIFY(!g_messages.first().contains(QStringLiteral("t-secret")));
        // The reply is deleted through a deferred delete, and no event loop runs here to carry it
        // out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
    }

    // A progress reply replaces its body with each write instead of appending: "abc" and then "de"
    // leaves "de".
    void progressReplyKeepsLastChunk()
    {
        HttpProgressReply reply;
        reply.writeResponse("abc", 3);
        reply.writeResponse("de", 2);
        QCOMPARE(reply.response(), QByteArray("de"));
    }
};

QTEST_GUILESS_MAIN(TestHttpRequest)
#include "tst_httprequest.moc"
