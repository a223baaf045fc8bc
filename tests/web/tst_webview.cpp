/*
 * Drives real web views against a local test service and checks what passes between a page and the
 * program: bridge messages, windows opened and closed by command, session headers, permissions,
 * downloads and the script console. The set-up starts the service, publishes the bridge page and
 * makes one profile; makeView builds views on that profile, loadBridge brings a page up and runJs
 * acts in it or reads its state. Some tests send commands from a page's script, others call
 * slotRecvdMsg directly and need no page. The web manager, login manager and signal bus are shared
 * singletons, so cleanup restores the trusted host and closes leftover windows after each test.
 */
#include "klocale.h"
#include "logcapture.h"
#include "nsstrust.h"
#include "ploginmanager.h"
#include "psignalmiddleware.h"
#include "pwebengineview.h"
#include "ptinputtextwidget.h"
#include "pwebmanager.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"
#include "toastwidget.h"
#include "webenginejscontext.h"
#include "wyxlog.h"
#include "webengineexit.h"

#include <QApplication>
#include <QPushButton>
#include <QTextEdit>
#include <QWebChannel>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineDownloadItem>
#include <QWebEngineProfile>
#include <QtTest>

#include <functional>

namespace {
const QString kAppName = QStringLiteral("Orvane会议");

// A file that cannot be opened gives an empty array, which initTestCase turns into a failure for
// the channel script.
QByteArray resource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Finds views that are windows of their own. A view from makeView has no parent and is counted
// too, so tests compare the number before and after rather than expect zero.
QList<PWebEngineView *> topLevelViews()
{
    QList<PWebEngineView *> views;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *view = qobject_cast<PWebEngineView *>(widget))
            views << view;
    return views;
}

// Builds the text of command 1. Sizes go in as given, even 0 or negative, so a test can ask for
// the fallback size; an empty title is left out altogether.
QString openCommand(const QString &url, int width, int height, const QString &title = QString())
{
    QJsonObject object{{QStringLiteral("cmd"), 1}, {QStringLiteral("url"), url},
                       {QStringLiteral("width"), width}, {QStringLiteral("height"), height}};
    if (!title.isEmpty())
        object.insert(QStringLiteral("title"), title);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The text as a script string literal.
QString jsString(const QString &text)
{
    // The text is wrapped in an array because the JSON document class takes an array or object at
    // its top. Cutting the brackets leaves the literal: ["a"] has 5 characters, and the 3 from
    // index 1 are "a" with its quotes. Quotes inside the text come out escaped, so a whole JSON
    // command can be passed to a script.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Command 2 carries only the URL, which is all that selects the window to close.
QString closeCommand(const QString &url)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("cmd"), 2}, {QStringLiteral("url"), url}})
                                 .toJson(QJsonDocument::Compact));
}
} // namespace

class TestWebView : public QObject
{
    Q_OBJECT
public:
    explicit TestWebView(TempHome *home) : m_home(home) {}

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void userAgentMarkerOnce();
    void pageValuesReachTheOwner_data();
    void pageValuesReachTheOwner();
    void headersOnlyToTrustedHosts();
    void permissionsOnlyForTrustedHosts_data();
    void permissionsOnlyForTrustedHosts();
    void permissionRule_data();
    void permissionRule();
    void pageOpensWindowOfDefaultSize();
    void openRefusesOtherSchemes_data();
    void openRefusesOtherSchemes();
    void closeCommandAndUserClose();
    void sameUrlTwice();
    void uninitializeClosesAll();
    void countAndPassthrough();
    void downloadHandledOnceByItsView_data();
    void downloadHandledOnceByItsView();
    void downloadSuffix_data();
    void downloadSuffix();
    void consoleTogglesAudio();
    void consoleOpensOnCtrlShiftDoubleClick_data();
    void consoleOpensOnCtrlShiftDoubleClick();
    void oneBridgeForSeveralLoads();
    void logsLeaveOutSecrets();
    void trustedHostsFromServerConfig();

private:
    PWebEngineView *makeView();
    QString url(const QString &host, const QString &path = QStringLiteral("bridge.html")) const;
    bool loadBridge(PWebEngineView *view, const QString &url);
    QVariant runJs(PWebEngineView *view, const QString &code);

    // Not owned: main creates the home and keeps it until after this object is gone.
    TempHome *m_home = nullptr;
    TestService m_service;
    // Shared by the views from makeView, and deleted by hand in cleanupTestCase so that it
    // outlives their pages.
    QWebEngineProfile *m_profile = nullptr;
    // Set once in initTestCase. It picks the scheme and port in url(), and without it the test of
    // the session header is skipped.
    bool m_https = false;
};

void TestWebView::initTestCase()
{
    // Debug lines too: none of them may carry a secret.
    WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
    QVERIFY(m_home->isValid());
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    QCOMPARE(KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_APP_NAME")), kAppName);
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    // This comes before the first page is loaded, because the engine reads the authorities in the
    // home only once. A false result is no failure: the run goes on over plain HTTP.
    m_https = trustTestAuthority(m_home->path());
    if (!m_https)
        qWarning("certutil is missing: the pages are served over plain HTTP");
    const QByteArray channelScript = resource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QVERIFY(!channelScript.isEmpty());
    const TestService::HeaderList html{{"Content-Type", "text/html; charset=utf-8"}};
    const TestService::HeaderList js{{"Content-Type", "application/javascript"}};
    m_service.setFile("/qwebchannel.js", channelScript, js);
    m_service.setFile("/bridge.js", resource(QStringLiteral(":/webtest/bridge.js")), js);
    m_service.setFile("/bridge.html", resource(QStringLiteral(":/webtest/bridge.html")), html);
    // The attachment header makes the engine raise a download instead of showing the document.
    m_service.setFile("/report.pdf", QByteArray("%PDF-1.4 test report"),
                      {{"Content-Type", "application/pdf"},
                       {"Content-Disposition", "attachment; filename=\"report.pdf\""}});
    // Off the record: nothing of the tests' pages is kept on disk.
    m_profile = new QWebEngineProfile(this);
    // The signal spy in the download test keeps the argument in a variant, which needs the pointer
    // type to be registered.
    qRegisterMetaType<QWebEngineDownloadItem *>();
    QVERIFY(m_profile->isOffTheRecord());
    PWebManager::getInstance()->setTrustedHosts({QStringLiteral("127.0.0.1")});
}

void TestWebView::cleanup()
{
    // The header test points the API at the local service. Taking that back here also covers a
    // test that stopped early at a failed check.
    KX::ServerConfig::SetApiBaseUrlOverride(QString());
    // Registered windows are closed through the manager first, so its registry is empty before the
    // remaining views are deleted directly.
    PWebManager::getInstance()->uninitialize();
    PWebManager::getInstance()->setTrustedHosts({QStringLiteral("127.0.0.1")});
    qDeleteAll(topLevelViews());
    // Objects waiting for deleteLater go only when this event is delivered. Sending it now keeps a
    // closed window from lasting into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestWebView::cleanupTestCase()
{
    // Views left open would still have pages on the profile, which is deleted next.
    cleanup();
    // Pages go before their profile.
    delete m_profile;
    m_profile = nullptr;
}

// Gives a view without a parent, owned by the caller, with a page on the tests' own profile. The
// page is a child of the view and goes with it. A view built without this helper stays on the
// default profile.
PWebEngineView *TestWebView::makeView()
{
    auto *view = new PWebEngineView(nullptr);
    view->setPage(new QWebEnginePage(m_profile, view));
    view->resize(320, 240);
    return view;
}

QString TestWebView::url(const QString &host, const QString &path) const
{
    return QStringLiteral("%1://%2:%3/%4")
        .arg(m_https ? QStringLiteral("https") : QStringLiteral("http"), host)
        .arg(m_https ? m_service.httpsPort() : m_service.httpPort())
        .arg(path);
}

// Loads a page and waits in two steps: first for loadFinished with true, then for the title
// "ready". The second wait is needed because the page's script connects to the program
// asynchronously, and a message sent right after loadFinished could come too early. A failed load
// or a timeout gives false.
bool TestWebView::loadBridge(PWebEngineView *view, const QString &url)
{
    QSignalSpy loaded(view, &QWebEngineView::loadFinished);
    view->load(QUrl(url));
    if (!loaded.wait(15000) || !loaded.first().first().toBool())
        return false;
    return QTest::qWaitFor([view] { return view->title() == QLatin1String("ready"); }, 10000);
}

// Makes an asynchronous call look synchronous: runJavaScript returns at once, and the event loop
// runs until the callback has stored the value. The separate flag is needed because a script
// without a result also answers, with an invalid variant.
QVariant TestWebView::runJs(PWebEngineView *view, const QString &code)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(code, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    // A script that never answers gives an invalid result.
    if (!QTest::qWaitFor([&done] { return done; }, 10000))
        return QVariant();
    return result;
}

void TestWebView::userAgentMarkerOnce()
{
    QScopedPointer<PWebEngineView> first(makeView());
    QScopedPointer<PWebEngineView> second(makeView());
    // The first two views share the tests' profile, while this one stays on the default profile.
    // If each new view appended the marker without looking, the count on the shared profile would
    // be more than 1.
    QScopedPointer<PWebEngineView> third(new PWebEngineView);
    const QString marker = QStringLiteral(" quorvexPC");
    const QString agent = QWebEngineProfile::defaultProfile()->httpUserAgent();
    QCOMPARE(agent.count(marker), 1);
    QVERIFY(agent.endsWith(marker));

    m_service.clearRequests();
    QVERIFY(loadBridge(first.data(), url(QStringLiteral("127.0.0.1"))));
    QVERIFY(loadBridge(second.data(), url(QStringLiteral("127.0.0.1"))));
    const QList<TestService::Request> requests = m_service.requests("/bridge.html");
    QVERIFY(!requests.isEmpty());
    for (const TestService::Request &request : requests) {
        // The scheme is checked along with the header, so a silent fall back to plain HTTP would
        // show up here.
        QCOMPARE(request.tls, m_https);
        QCOMPARE(QString::fromUtf8(request.header("User-Agent")).count(marker), 1);
    }
    // The script's view of the agent is checked as well as the header, since a page can read
    // either.
    QCOMPARE(runJs(first.data(), QStringLiteral("navigator.userAgent")).toString().count(marker), 1);
    QCOMPARE(m_profile->httpUserAgent().count(marker), 1);
}

void TestWebView::pageValuesReachTheOwner_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("cmd");     // -1: the value comes as JSON instead
    QTest::addColumn<QString>("msg");

    QTest::newRow("owner's command") << R"(send('{"cmd":3,"a":1}'))" << 3 << R"({"cmd":3,"a":1})";
    QTest::newRow("empty object") << R"(send('{}'))" << 0 << "{}";
    // Only a JSON number counts as the command: the text "9" gives 0, like a missing cmd or a
    // message that is no JSON object. The message itself is handed over unchanged in each of these
    // rows.
    QTest::newRow("cmd as text") << R"(send('{"cmd":"9"}'))" << 0 << R"({"cmd":"9"})";
    QTest::newRow("negative cmd") << R"(send('{"cmd":-2}'))" << -2 << R"({"cmd":-2})";
    QTest::newRow("not json") << R"(send('hello'))" << 0 << "hello";
    QTest::newRow("json array") << R"(send('[1,2]'))" << 0 << "[1,2]";
    QTest::newRow("a number is text") << "send(42)" << 0 << "42";
    // Without quotes the script sends an object, not text, and it arrives through the other
    // signal.
    QTest::newRow("an object is json") << "send({a: 1})" << -1 << R"({"a":1})";
}

void TestWebView::pageValuesReachTheOwner()
{
    QFETCH(QString, script);
    QFETCH(int, cmd);
    QFETCH(QString, msg);
    QScopedPointer<PWebEngineView> view(makeView());
    QVERIFY(loadBridge(view.data(), url(QStringLiteral("127.0.0.1"))));
    QSignalSpy h5(view.data(), &PWebEngineView::recvdH5Msg);
    QSignalSpy json(view.data(), &PWebEngineView::recvdJsonObject);
    // The script has run when this returns, but its message travels through the web channel on its
    // own. That is why the signals below are waited for.
    runJs(view.data(), script);
    // The value -1 is the table's mark for JSON, while -2 is a real command in one row. So 3, 0
    // and -2 take this branch and -1 takes the other.
    if (cmd >= -2 && cmd != -1) {
        QTRY_COMPARE_WITH_TIMEOUT(h5.size(), 1, 5000);
        QCOMPARE(h5.first().at(0).toInt(), cmd);
        QCOMPARE(h5.first().at(1).toString(), msg);
        QCOMPARE(json.size(), 0);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(json.size(), 1, 5000);
        const QJsonValue value = json.first().first().value<QJsonValue>();
        QCOMPARE(QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)), msg);
        // The other signal has to stay silent: one value from the page is delivered once, in one
        // form.
        QCOMPARE(h5.size(), 0);
    }
}

void TestWebView::headersOnlyToTrustedHosts()
{
    // This first token is replaced during the test. Both it and the renewed one are searched for
    // in the log at the end.
    PLoginManager::LoginInfo info;
    info.uid = 77;
    info.token = QStringLiteral("secret-session-token");
    info.org_id = 5;
    PLoginManager::getInstance()->setInfo(info);

    if (!m_https)
        QSKIP("the session header goes only to a trusted page over HTTPS");
    // Four cases: the trusted host over HTTPS, another host over HTTPS, the trusted host over
    // plain HTTP, and a view that has loaded nothing. The last has no bridge when the events
    // arrive and only has to get through them.
    QScopedPointer<PWebEngineView> trusted(makeView());
    QScopedPointer<PWebEngineView> other(makeView());
    QScopedPointer<PWebEngineView> plain(makeView());
    QScopedPointer<PWebEngineView> unloaded(makeView());
    QVERIFY(loadBridge(trusted.data(), url(QStringLiteral("127.0.0.1"))));
    QVERIFY(loadBridge(other.data(), url(QStringLiteral("localhost"))));
    // The trusted host, over plain http.
    QVERIFY(loadBridge(plain.data(), QStringLiteral("http://127.0.0.1:%1/bridge.html").arg(m_service.httpPort())));

    // The session's own answers raise the three bus events: a keep-alive that renews the token,
    // a change of organisation, and a request the service refuses for an invalid session.
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    const QString renewed = QStringLiteral("renewed-session-token");
    // A reply with code 0 and a token in its data is what makes the login manager take over the
    // new token and raise the first event.
    m_service.setReply("/user/auth/keepalive",
                       TestService::Reply::json(QJsonDocument(QJsonObject{{"code", 0}, {"data", QJsonObject{{"token", renewed}}}}).toJson()));
    m_service.setReply("/user/org/update", TestService::Reply::json(R"({"code":0,"data":{}})"));
    m_service.setReply("/user/org/list", TestService::Reply::json(R"({"code":7,"msg":"session invalid"})"));
    QSignalSpy bus(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal);
    // Reads the event ids from the spy in the order they were raised. The spy is held by
    // reference, so each call sees the events up to that moment.
    auto raised = [&bus] {
        QList<int> ids;
        for (const QList<QVariant> &args : bus)
            ids << args.first().toInt();
        return ids;
    };
    LogCapture log;
    PLoginManager *login = PLoginManager::getInstance();
    login->requestKeepAlive();
    // Each request is awaited before the next is sent. Running them together would leave the order
    // of the events to the network, and the comparison of the whole list below depends on it.
    QTRY_COMPARE_WITH_TIMEOUT(raised(), QList<int>{PSignalMiddleware::SIG_TOKEN_RENEWED}, 10000);
    login->requestChangeOrg(6);
    QTRY_COMPARE_WITH_TIMEOUT(raised().size(), 2, 10000);
    login->requestOrgList();
    QTRY_COMPARE_WITH_TIMEOUT(raised().size(), 3, 10000);
    QCOMPARE(raised(), (QList<int>{PSignalMiddleware::SIG_TOKEN_RENEWED, PSignalMiddleware::SIG_ORGANIZATION_CHANGED,
                                   PSignalMiddleware::SIG_SESSION_INVALID}));
    // A later message to the other page proves the earlier ones never reached it.
    for (PWebEngineView *view : {other.data(), plain.data()})
        view->sendMsgToH5(QStringLiteral("ping"));
    // Three events were raised, but two messages are expected, so one of the events sends the page
    // nothing.
    QTRY_COMPARE_WITH_TIMEOUT(runJs(trusted.data(), QStringLiteral("received.length")).toInt(), 2, 5000);
    for (PWebEngineView *view : {other.data(), plain.data()}) {
        // With the ping as the only entry, no header came before it, as messages to a page keep
        // their order.
        QTRY_COMPARE_WITH_TIMEOUT(runJs(view, QStringLiteral("received.length")).toInt(), 1, 5000);
        QCOMPARE(runJs(view, QStringLiteral("received[0]")).toString(), QStringLiteral("ping"));
    }

    // The first message follows the renewal, so its header has to hold the new token and not the
    // one from the login. The user id 77 is sent as the text "77".
    const QJsonObject message =
        QJsonDocument::fromJson(runJs(trusted.data(), QStringLiteral("received[0]")).toString().toUtf8()).object();
    QCOMPARE(message.value(QStringLiteral("cmd")).toInt(), 5);
    const QJsonObject header = message.value(QStringLiteral("header")).toObject();
    QCOMPARE(header.size(), 12);
    QCOMPARE(header.value(QStringLiteral("kx-token")).toString(), renewed);
    QCOMPARE(header.value(QStringLiteral("kx-uid")).toString(), QStringLiteral("77"));
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(info.token) && !line.contains(renewed), qPrintable(line));
    // The login manager is shared by the whole run, so the made-up session is removed again.
    PLoginManager::getInstance()->setInfo(PLoginManager::LoginInfo());
}

// Both rows load the same page from the same service and differ only in the host name, so the host
// alone decides the result.
void TestWebView::permissionsOnlyForTrustedHosts_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("ask");
    QTest::addColumn<QString>("result");

    QTest::newRow("notifications, trusted") << "127.0.0.1" << "askNotifications()" << "granted";
    QTest::newRow("notifications, other host") << "localhost" << "askNotifications()" << "denied";
}

void TestWebView::permissionsOnlyForTrustedHosts()
{
    QFETCH(QString, host);
    QFETCH(QString, ask);
    QFETCH(QString, result);
    QScopedPointer<PWebEngineView> view(makeView());
    QVERIFY(loadBridge(view.data(), url(host)));
    runJs(view.data(), ask);
    // The answer reaches the page's script later than the request, so the variable is read again
    // and again until it holds the expected word.
    QTRY_COMPARE_WITH_TIMEOUT(runJs(view.data(), QStringLiteral("permResult")).toString(), result, 8000);
}

void TestWebView::permissionRule_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("granted");

    // The page address has a path and a query on purpose: only its scheme, host and port may count
    // when it is compared with the origin.
    const QString page = QStringLiteral("https://127.0.0.1:8443/course/index.html?token=x");
    QTest::newRow("page's own origin") << "https://127.0.0.1:8443" << page << true;
    QTest::newRow("other port") << "https://127.0.0.1:9443" << page << false;
    QTest::newRow("other scheme") << "http://127.0.0.1:8443" << page << false;
    QTest::newRow("other host") << "https://localhost:8443" << page << false;
    // Matching the page's own origin is not enough, as the host has to be trusted too.
    QTest::newRow("own origin, host not trusted") << "https://localhost:8443" << "https://localhost:8443/a" << false;
    // Port 443 is the default for https, so an origin that names it equals a page address that
    // leaves it out.
    QTest::newRow("default port spelled out") << "https://127.0.0.1:443" << "https://127.0.0.1/a" << true;
    QTest::newRow("nothing loaded") << "https://127.0.0.1:8443" << "" << false;
    // Origin and host both fit here, and the plain scheme alone is the reason for the refusal.
    QTest::newRow("own origin, trusted host, plain http") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080/a"
                                                          << false;
    QTest::newRow("file page") << "file:///tmp" << "file:///tmp/a.html" << false;
}

void TestWebView::permissionRule()
{
    QFETCH(QString, origin);
    QFETCH(QString, page);
    QFETCH(bool, granted);
    // The rule is tested without a page. The trusted hosts are not an argument: they come from the
    // web manager, where the set-up and cleanup leave 127.0.0.1.
    QCOMPARE(PWebEngineView::grantsPermission(QUrl(origin), QUrl(page)), granted);
}

void TestWebView::pageOpensWindowOfDefaultSize()
{
    QScopedPointer<PWebEngineView> opener(makeView());
    QVERIFY(loadBridge(opener.data(), url(QStringLiteral("127.0.0.1"))));
    const QString target = url(QStringLiteral("127.0.0.1"), QStringLiteral("bridge.html?popup=1"));
    // Neither 0 nor -5 is a usable size, so both sides are expected to fall back to 600. The
    // command goes through the page's script here, which covers the whole path from the bridge to
    // the new window.
    runJs(opener.data(), QStringLiteral("send(%1)").arg(jsString(openCommand(target, 0, -5))));
    // The registry is keyed by the URL as it was sent, so the same text finds the window again.
    QTRY_VERIFY_WITH_TIMEOUT(PWebManager::getInstance()->webView(target), 5000);
    PWebEngineView *window = qobject_cast<PWebEngineView *>(PWebManager::getInstance()->webView(target));
    QVERIFY(window->isWindow());
    QVERIFY(window->isVisible());
    // The tests that close windows rely on this attribute, as it makes a closed window delete
    // itself.
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(window->size(), QSize(600, 600));
    QCOMPARE(window->windowTitle(), kAppName);
    QVERIFY(!window->windowIcon().isNull());
    // The window has to join the opener's profile; on the default one it would not share the
    // session of the page that opened it.
    QCOMPARE(window->page()->profile(), m_profile);
    // The new window is a full web view: its own page reaches the bridge too.
    QTRY_COMPARE_WITH_TIMEOUT(window->title(), QStringLiteral("ready"), 10000);
    QVERIFY(window->jsContext());
    QVERIFY(window->jsContext() != opener->jsContext());
}

// Only web addresses may be opened by a page. The rows cover local files, script, inline data,
// built-in resources, another network scheme and no address.
void TestWebView::openRefusesOtherSchemes_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("javascript") << "javascript:alert(1)";
    QTest::newRow("data") << "data:text/html,<b>x</b>";
    QTest::newRow("qrc") << "qrc:/webtest/bridge.html";
    QTest::newRow("ftp") << "ftp://127.0.0.1/x";
    QTest::newRow("empty") << "";
}

void TestWebView::openRefusesOtherSchemes()
{
    QFETCH(QString, target);
    QScopedPointer<PWebEngineView> opener(makeView());
    // The opener is a window without a parent and already counts, so the number has to stay the
    // same, not be zero.
    const int before = topLevelViews().size();
    opener->slotRecvdMsg(openCommand(target, 300, 300));
    // Gives queued work a chance to run before the count is taken, so a window opened with a delay
    // would be noticed.
    QCoreApplication::processEvents();
    QCOMPARE(topLevelViews().size(), before);
    QVERIFY(PWebManager::getInstance()->registeredUrls().isEmpty());
}

void TestWebView::closeCommandAndUserClose()
{
    QScopedPointer<PWebEngineView> opener(makeView());
    // The two addresses differ only in the query, which is enough for two separate entries in the
    // registry.
    const QString first = url(QStringLiteral("127.0.0.1"), QStringLiteral("bridge.html?a"));
    const QString second = url(QStringLiteral("127.0.0.1"), QStringLiteral("bridge.html?b"));
    opener->slotRecvdMsg(openCommand(first, 800, 450, QStringLiteral("T")));
    opener->slotRecvdMsg(openCommand(second, 0, 0));
    // A QPointer turns null when its window is deleted, which is how the test sees that a window
    // is really gone and not just hidden.
    QPointer<PWebEngineView> a = qobject_cast<PWebEngineView *>(PWebManager::getInstance()->webView(first));
    QPointer<PWebEngineView> b = qobject_cast<PWebEngineView *>(PWebManager::getInstance()->webView(second));
    QVERIFY(a && b);
    QCOMPARE(a->size(), QSize(800, 450));
    QCOMPARE(a->windowTitle(), QStringLiteral("T"));

    // A URL that differs in one character closes nothing.
    opener->slotRecvdMsg(closeCommand(second + QLatin1Char('x')));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(b && b->isVisible());

    opener->slotRecvdMsg(closeCommand(second));
    // Closing only schedules the deletion. Without this call the pointer would still be set on the
    // next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!b);
    QCOMPARE(PWebManager::getInstance()->registeredUrls(), QStringList{first});

    // Closed by the user: the entry goes, and a later close command finds nothing.
    a->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!a);
    QVERIFY(PWebManager::getInstance()->registeredUrls().isEmpty());
    // The entry is already gone, so this command has nothing to act on and must pass without harm.
    opener->slotRecvdMsg(closeCommand(first));
}

void TestWebView::sameUrlTwice()
{
    QScopedPointer<PWebEngineView> opener(makeView());
    const QString target = url(QStringLiteral("127.0.0.1"), QStringLiteral("bridge.html?same"));
    opener->slotRecvdMsg(openCommand(target, 0, 0));
    QPointer<PWebEngineView> first = qobject_cast<PWebEngineView *>(PWebManager::getInstance()->webView(target));
    opener->slotRecvdMsg(openCommand(target, 0, 0));
    // The second open makes a new window and does not reuse the first. The registry holds one view
    // per URL, so the entry now refers to the second window.
    QPointer<PWebEngineView> second = qobject_cast<PWebEngineView *>(PWebManager::getInstance()->webView(target));
    QVERIFY(first && second && first != second);

    // The user closes the first window: the entry of the second one stays.
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QCOMPARE(PWebManager::getInstance()->webView(target), second.data());

    // A view that was never registered, closed on the same URL, leaves the entry alone too.
    QScopedPointer<PWebEngineView> courseware(makeView());
    courseware->load(QUrl(target));
    courseware->close();
    QCOMPARE(PWebManager::getInstance()->webView(target), second.data());

    // The command closes the window the registry refers to, which is the second one.
    opener->slotRecvdMsg(closeCommand(target));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!second);
    QVERIFY(PWebManager::getInstance()->registeredUrls().isEmpty());
}

void TestWebView::uninitializeClosesAll()
{
    QScopedPointer<PWebEngineView> opener(makeView());
    QList<QPointer<PWebEngineView>> windows;
    for (const char *query : {"one", "two", "three"}) {
        const QString target = url(QStringLiteral("127.0.0.1"), QStringLiteral("bridge.html?") + QLatin1String(query));
        opener->slotRecvdMsg(openCommand(target, 0, 0));
        // Held as guarded pointers, since the test itself deletes one window and the manager
        // closes the others.
        windows << qobject_cast<PWebEngineView *>(PWebManager::getInstance()->webView(target));
    }
    QVERIFY(windows.at(0) && windows.at(1) && windows.at(2));
    delete windows.at(1).data();  // already gone: a null reference stays in the registry
    PWebManager::getInstance()->uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window at index 1 was deleted by the test itself, so only the other two say anything
    // about uninitialize().
    QVERIFY(!windows.at(0) && !windows.at(2));
    QVERIFY(PWebManager::getInstance()->registeredUrls().isEmpty());
    QVERIFY(opener->isWindow());  // not registered, not closed
}

void TestWebView::countAndPassthrough()
{
    QScopedPointer<PWebEngineView> opener(makeView());
    QSignalSpy bus(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal);
    // Command 4 puts its own number and the count on the bus. The second message has no count and
    // is reported with 0.
    opener->slotRecvdMsg(QStringLiteral(R"({"cmd":4,"count":3})"));
    opener->slotRecvdMsg(QStringLiteral(R"({"cmd":4})"));
    QCOMPARE(bus.size(), 2);
    QCOMPARE(bus.at(0).at(0).toInt(), 4);
    QCOMPARE(bus.at(0).at(1).toInt(), 3);
    QCOMPARE(bus.at(1).at(1).toInt(), 0);

    const QString target = url(QStringLiteral("127.0.0.1"), QStringLiteral("bridge.html?pass"));
    opener->slotRecvdMsg(openCommand(target, 0, 0));
    PWebEngineView *window = qobject_cast<PWebEngineView *>(PWebManager::getInstance()->webView(target));
    QVERIFY(window);
    QSignalSpy passed(PWebManager::getInstance(), &PWebManager::sigPassthroughMsg);
    QSignalSpy owner(window, &PWebEngineView::recvdH5Msg);
    // The markup in this text shows whether the message is relayed exactly as it came, without
    // being escaped or written out anew.
    const QString text = QStringLiteral(R"({"cmd":7,"html":"<img src=x onerror=alert(1)>"})");
    window->slotRecvdMsg(text);
    QCOMPARE(passed.size(), 1);
    QCOMPARE(passed.first().first().toString(), text);
    // A registered window hands a command it does not handle itself to the manager. Its own signal
    // stays silent, unlike in pageValuesReachTheOwner, where the view is not registered and
    // reports such a command to its owner.
    QCOMPARE(owner.size(), 0);
    // Registering the same window again adds no second relay.
    PWebManager::getInstance()->registerWebView(target, window);
    window->slotRecvdMsg(text);
    // One more message gives one more signal. A second connection from the repeated registration
    // would have made the total 3.
    QCOMPARE(passed.size(), 2);
}

void TestWebView::downloadHandledOnceByItsView_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("saved") << true;
    QTest::newRow("cancelled") << false;
}

void TestWebView::downloadHandledOnceByItsView()
{
    QFETCH(bool, save);
    QScopedPointer<PWebEngineView> asking(makeView());
    // Downloads are announced by the profile, which both views share. This second view could
    // therefore react to the same download, and the test shows that it keeps out of it.
    QScopedPointer<PWebEngineView> bystander(makeView());
    QVERIFY(loadBridge(asking.data(), url(QStringLiteral("127.0.0.1"))));
    QVERIFY(loadBridge(bystander.data(), url(QStringLiteral("127.0.0.1"))));
    asking->show();
    QTemporaryDir target;
    const QString savePath = target.filePath(QStringLiteral("saved.pdf"));

    QList<QFileDialog *> dialogs;
    QList<QWidget *> parents;
    // The file dialog is modal, so the test cannot simply call it and carry on. The timer looks
    // for an active dialog every 20 ms and answers it from within the event loop.
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // A dialog can still be there at the next tick. Remembering those already answered keeps
        // one from being answered twice and makes the list a count of separate dialogs.
        if (!dialog || dialogs.contains(dialog))
            return;
        dialogs << dialog;
        parents << dialog->parentWidget();
        QVERIFY(dialog->nameFilters().contains(QStringLiteral("Protocol File(.pdf)")));
        if (save) {
            dialog->selectFile(savePath);
            // The accept slot of the dialog is protected, so it is called by its name through the
            // meta object.
            QMetaObject::invokeMethod(dialog, "accept");
        } else {
            dialog->reject();
        }
    });
    answer.start();
    QSignalSpy requested(m_profile, &QWebEngineProfile::downloadRequested);
    runJs(asking.data(), QStringLiteral("download('/report.pdf')"));
    QTRY_COMPARE_WITH_TIMEOUT(requested.size(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.size(), 1, 5000);
    // The dialog has to belong to the view whose page asked for the download, not to the other one
    // on the same profile.
    QCOMPARE(parents.first(), asking.data());
    if (save) {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(savePath), 10000);
        // A file can exist before all of it is written, so the content is read only after the
        // toast has appeared as well.
        QTRY_COMPARE_WITH_TIMEOUT(asking->findChildren<KX::ToastWidget *>().size(), 1, 5000);
        QFile saved(savePath);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("%PDF-1.4 test report"));
    } else {
        // Nothing is saved: the refused download has ended.
        QPointer<QWebEngineDownloadItem> item = requested.first().first().value<QWebEngineDownloadItem *>();
        // The item may already have been deleted by the time it is looked at. A null pointer
        // counts as ended, just like the cancelled state.
        QTRY_VERIFY_WITH_TIMEOUT(!item || item->state() == QWebEngineDownloadItem::DownloadCancelled, 10000);
        QVERIFY(QDir(target.path()).isEmpty());
        QCOMPARE(asking->findChildren<KX::ToastWidget *>().size(), 0);
    }
    QCOMPARE(bystander->findChildren<KX::ToastWidget *>().size(), 0);
    // Checked at the very end as well, to catch a second dialog opened while the test waited for
    // the outcome.
    QCOMPARE(dialogs.size(), 1);
}

// The suffix is what follows the last dot, cut to ten characters: "report.final.pdf" gives "pdf"
// and the twelve letters of "abcdefghijkl" lose two. Without a dot the cut starts at the beginning
// of the path, and "/home/user" is exactly its first ten characters.
void TestWebView::downloadSuffix_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("pdf") << "/home/u/Downloads/report.final.pdf" << "pdf";
    QTest::newRow("long suffix cut to ten") << "/tmp/a.abcdefghijkl" << "abcdefghij";
    QTest::newRow("no dot: start of the path") << "/home/user/Downloads/report" << "/home/user";
    QTest::newRow("ends in a dot") << "/tmp/name." << "";
}

void TestWebView::downloadSuffix()
{
    QFETCH(QString, path);
    QFETCH(QString, suffix);
    QCOMPARE(PWebEngineView::downloadSuffix(path), suffix);
}

void TestWebView::consoleTogglesAudio()
{
    QScopedPointer<PWebEngineView> view(makeView());
    QVERIFY(loadBridge(view.data(), url(QStringLiteral("127.0.0.1"))));
    QVERIFY(!view->page()->isAudioMuted());
    // The slot is called by name, as the console would trigger it. Caller and view live in the
    // same thread, so it has run when the call returns and the mute state can be checked at once.
    QMetaObject::invokeMethod(view.data(), "onJSChanged", Q_ARG(QString, QStringLiteral("audio")));
    QVERIFY(view->page()->isAudioMuted());
    QMetaObject::invokeMethod(view.data(), "onJSChanged", Q_ARG(QString, QStringLiteral("audio")));
    QVERIFY(!view->page()->isAudioMuted());
    // Any other text, "Audio" too, runs as script.
    QMetaObject::invokeMethod(view.data(), "onJSChanged", Q_ARG(QString, QStringLiteral("document.title = 'Audio'")));
    // A script runs asynchronously, so its effect is waited for, unlike the switch of the sound
    // above.
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Audio"), 5000);
    QVERIFY(!view->page()->isAudioMuted());
}

// The console opens only with both keys held; either key alone is covered, so a check for just one
// of them would fail a row.
void TestWebView::consoleOpensOnCtrlShiftDoubleClick_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("opens");
    QTest::newRow("ctrl+shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
    QTest::newRow("plain") << int(Qt::NoModifier) << false;
    QTest::newRow("ctrl only") << int(Qt::ControlModifier) << false;
    QTest::newRow("shift only") << int(Qt::ShiftModifier) << false;
}

void TestWebView::consoleOpensOnCtrlShiftDoubleClick()
{
    QFETCH(int, modifiers);
    QFETCH(bool, opens);
    QScopedPointer<PWebEngineView> view(makeView());
    QVERIFY(loadBridge(view.data(), url(QStringLiteral("127.0.0.1"))));
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.data()));
    // The engine takes its input through a child widget, which the view names as its focus proxy.
    // Mouse events sent to the view itself would not test the path a user's click takes.
    QWidget *input = view->focusProxy();
    QVERIFY(input);
    // The console is a window of its own, so it is searched among the top-level widgets. A fresh
    // list is built at each call.
    auto consoles = [] {
        QList<PTInputTextWidget *> found;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *console = qobject_cast<PTInputTextWidget *>(widget))
                found << console;
        return found;
    };
    QTest::mouseDClick(input, Qt::LeftButton, Qt::KeyboardModifiers(modifiers), QPoint(20, 20));
    // The second double click must not open another console, as one is expected after both.
    QTest::mouseDClick(input, Qt::LeftButton, Qt::KeyboardModifiers(modifiers), QPoint(20, 20));
    QCOMPARE(consoles().size(), opens ? 1 : 0);
    if (!opens)
        return;
    PTInputTextWidget *console = consoles().first();
    QVERIFY(console->isVisible());
    console->textEdit()->setPlainText(QStringLiteral("document.title = 'from console'"));
    // Uses the console as a user would, by text and button, which covers its connection to the
    // view.
    console->runButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("from console"), 5000);
    // The console goes with its view.
    QPointer<PTInputTextWidget> guard(console);
    // Deleting the view is enough to delete the console at once, without waiting for the event
    // loop.
    view.reset();
    QVERIFY(!guard);
}

void TestWebView::oneBridgeForSeveralLoads()
{
    QScopedPointer<PWebEngineView> view(makeView());
    // The bridge is made by the first load, not by the constructor.
    QVERIFY(!view->jsContext());
    QVERIFY(loadBridge(view.data(), url(QStringLiteral("127.0.0.1"), QStringLiteral("bridge.html?1"))));
    KX::WebEngineJsContext *context = view->jsContext();
    QVERIFY(context);
    QVERIFY(loadBridge(view.data(), url(QStringLiteral("127.0.0.1"), QStringLiteral("bridge.html?2"))));
    // The third load goes to a host that is not trusted. The same bridge has to serve it, so trust
    // plays no part in whether a page can send messages.
    QVERIFY(loadBridge(view.data(), url(QStringLiteral("localhost"), QStringLiteral("bridge.html?3"))));
    QCOMPARE(view->jsContext(), context);
    QCOMPARE(view->findChildren<KX::WebEngineJsContext *>().size(), 1);
    QCOMPARE(view->findChildren<QWebChannel *>().size(), 1);
    QCOMPARE(view->loadedUrl(), QUrl(url(QStringLiteral("localhost"), QStringLiteral("bridge.html?3"))));
    // One permission connection: a request after three loads is answered once.
    {
        LogCapture log;
        runJs(view.data(), QStringLiteral("askNotifications()"));
        QTRY_COMPARE_WITH_TIMEOUT(runJs(view.data(), QStringLiteral("permResult")).toString(), QStringLiteral("denied"), 5000);
        // Each handled request logs one line with this text, so the number of lines is the number
        // of times the request was handled. The answer is a refusal because the last page came
        // from localhost.
        QCOMPARE(log.lines().filter(QStringLiteral("securityOrigin=")).size(), 1);
    }
    // Every page finds the object again: the last one still talks to the owner.
    QSignalSpy h5(view.data(), &PWebEngineView::recvdH5Msg);
    runJs(view.data(), QStringLiteral("send('{\"cmd\":12}')"));
    QTRY_COMPARE_WITH_TIMEOUT(h5.size(), 1, 5000);
    // The object has to be usable in the page loaded last, not only to exist in the program.
    QCOMPARE(h5.first().first().toInt(), 12);
}

void TestWebView::logsLeaveOutSecrets()
{
    LogCapture log;
    QScopedPointer<PWebEngineView> view(makeView());
    // Without a load there is no bridge to send over. The message is still logged, and sending it
    // must not create a bridge.
    view->sendMsgToH5(QStringLiteral("before any load"));
    QVERIFY(log.contains(QStringLiteral("msg=before any load")));
    QVERIFY(!view->jsContext());

    // There is no wait for the page, as the test is only about the lines written by the calls
    // themselves. The secret appears once in the query and once inside a JSON header, two forms
    // that need separate masking.
    view->load(QUrl(url(QStringLiteral("127.0.0.1"), QStringLiteral("bridge.html?a=1&token=very-secret"))));
    view->sendMsgToH5(QStringLiteral(R"({"cmd":5,"header":{"kx-token":"very-secret","kx-uid":"9"}})"));
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(QStringLiteral("very-secret")), qPrintable(line));
    // The harmless neighbours of the secrets have to remain, so dropping the whole line or the
    // whole message would not pass.
    QVERIFY(log.contains(QStringLiteral("a=1")));
    QVERIFY(log.contains(QStringLiteral("kx-uid")));
}

void TestWebView::trustedHostsFromServerConfig()
{
    PWebManager *manager = PWebManager::getInstance();
    // Replaces the host set by the tests with those taken from the server configuration. The next
    // cleanup puts the test host back.
    manager->resetTrustedHosts();
    const KX::ServerConfig &config = KX::ServerConfig::GetInstance();
    const QString api = QUrl(config.GetApiBaseUrl()).host();
    const QString cdn = QUrl(config.GetUrl(55)).host();
    QVERIFY(!api.isEmpty() && !cdn.isEmpty());
    QVERIFY(manager->trustedHosts().contains(api));
    QVERIFY(manager->trustedHosts().contains(cdn));
    QVERIFY(!manager->trustedHosts().contains(QStringLiteral("127.0.0.1")));
    // Host names do not depend on case, so the address in capitals has to match the configured
    // one.
    QVERIFY(manager->isTrustedUrl(QUrl(QStringLiteral("https://%1/page?x=1").arg(api.toUpper()))));
    // The whole host is compared: a longer name that merely starts with a trusted one belongs to
    // somebody else.
    QVERIFY(!manager->isTrustedUrl(QUrl(QStringLiteral("https://%1.evil.example/").arg(api))));
    QVERIFY(!manager->isTrustedUrl(QUrl(QStringLiteral("ftp://%1/").arg(api))));
    // The host is trusted, yet the plain scheme is refused, which is the rule the header and
    // permission tests build on.
    QVERIFY(!manager->isTrustedUrl(QUrl(QStringLiteral("http://%1/page").arg(api))));
    QVERIFY(!manager->isTrustedUrl(QUrl(QStringLiteral("https://127.0.0.1/"))));
}

int main(int argc, char **argv)
{
    // One home for the whole run: the engine keeps its default profile until the application
    // object goes, and reads the trusted authorities from this home once.
    TempHome home;
    // Qt reads this attribute when the application object is created, so setting it later would
    // have no effect.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int result = 0;
    {
        QApplication app(argc, argv);
        TestWebView test(&home);
        result = QTest::qExec(&test, argc, argv);
        // Runs while the application object still exists, because pages scheduled for deletion
        // need it to go in an orderly way. The block then ends the application before the home
        // directory is removed.
        letClosedPagesGo();
    }
    return result;
}

#include "tst_webview.moc"
