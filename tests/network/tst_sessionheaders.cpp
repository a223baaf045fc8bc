/*
 * Sends requests to a local HTTPS test service and compares the session headers that arrive with
 * the login record, the course manager and the machine's own data. initTestCase() sets up what the
 * run shares: a temporary home, the service, trust in its certificates and the base URL override.
 * init() then puts a known login and course into the two singletons before each test, so a test
 * may change them without undoing it. The network tests register a reply, start a request, wait
 * for its result and read the first request the service recorded. Two tests ask the course manager
 * directly and need no request.
 */
#include "http_wyx/wyxhttpaccount.h"
#include "logcapture.h"
#include "paccountsessionprovider.h"
#include "pbaserequestaction.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "ploginmanager.h"
#include "pplatformutils.h"
#include "pversion.h"
#include "roadtestactions.h"
#include "serverconfig.h"
#include "systeminfo.h"
#include "temphome.h"
#include "testservice.h"
#include "wyxlog.h"

#include <QCoreApplication>
#include <QtTest>

namespace {
// The order matters. frameOfAnApiRequest() compares the whole sequence and pairs it by index with
// its list of values, and the simple frame test takes the first ten names, so the two course
// headers have to stay last.
const QList<QByteArray> kSessionHeaders{"kx-version", "kx-appid",  "kx-uid",     "kx-token",
                                        "kx-brand",   "kx-model",  "kx-type",    "kx-nettype",
                                        "kx-sysver",  "kx-orgid",  "kx-compatible", "kx-courseid"};

// What the update check's action looks like: the simple frame and a URL of its own.
class SimpleFrameAction : public PBaseRequestAction
{
public:
    explicit SimpleFrameAction(const QString &url) : PBaseRequestAction(0), m_url(url) {}
    int httpType() const override { return PRequesDefines::HTTP_POST; }
    QByteArray postData() override { return "{}"; }
    // The base class leaves the URL empty, so the override fills in that one part and keeps the
    // headers the base has set.
    QNetworkRequest buildRequest() override
    {
        QNetworkRequest request = PBaseRequestAction::buildRequest();
        request.setUrl(QUrl(m_url));
        return request;
    }

private:
    QString m_url;
};

// Arrival order is kept, so comparing the result with kSessionHeaders checks the order as well as
// the presence of the names.
QList<QByteArray> sessionNames(const TestService::Request &request)
{
    QList<QByteArray> names;
    for (const QByteArray &name : request.headerNames())
        if (name.startsWith("kx-"))
            names << name;
    return names;
}

// The course's own end empties the current-course slot, as the server's push does.
void clearCurrentCourse()
{
    PCourseManager *manager = PCourseManager::getInstance();
    const QString id = manager->getCurrentCourseId();
    // The update has to name the current course. With the slot already empty a temporary id is put
    // in first, and the id is read back from the manager below, so it matches in both cases.
    if (id.isEmpty())
        manager->setCurrentCourseId(QStringLiteral("to-clear"));
    const QJsonObject base{{QStringLiteral("course_id"), manager->getCurrentCourseId()},
                           {QStringLiteral("course_status"), 3}};
    manager->onCourseUpdate(2, QJsonObject{{QStringLiteral("course_base_info"), base}});
}
} // namespace

class TestSessionHeaders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void frameOfAnApiRequest();
    void noCurrentCourseSendsEmptyCourseId();
    void compatibleFollowsSoftwareOpenGl_data();
    void compatibleFollowsSoftwareOpenGl();
    void headerObjectForPages();
    void simpleFrameLeavesOutCourseHeaders();
    void keepAliveRenewsToken();

private:
    TestService m_service;
    // The keep-alive stores the renewed token in the user settings.
    QScopedPointer<TempHome> m_home;
};

void TestSessionHeaders::initTestCase()
{
    // The temporary home comes before the singletons that read or write user settings are used.
    m_home.reset(new TempHome);
    // A failure here ends initTestCase(), and Qt Test then runs none of the test functions.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    // The service is reached over https, so its certificates must be trusted before the first
    // request goes out.
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    PAccountSessionProvider::install();
    // frameOfAnApiRequest() expects the Base64 form of exactly this string in kx-sysver; change
    // both together.
    PPlatformUtils::setSysVersion(QStringLiteral("Debian GNU/Linux 12"));
}

void TestSessionHeaders::init()
{
    // The tests take requests().first() as their own request, so nothing recorded by an earlier
    // test may remain.
    m_service.clear();
    PLoginManager::LoginInfo info;
    // 4000000001 is above the largest int, 2147483647, and is stored as -294967295. Read as
    // unsigned it is 4000000001 again, which is what the tests expect in kx-uid.
    info.uid = static_cast<int>(4000000001u); // the header reads it unsigned
    info.phone = QStringLiteral("13900000000");
    info.token = QStringLiteral("session-token");
    info.org_id = 12;
    PLoginManager::getInstance()->setInfo(info);
    PCourseManager::getInstance()->setCurrentCourseId(QStringLiteral("c77"));
}

void TestSessionHeaders::frameOfAnApiRequest()
{
    m_service.setReply("/frame", TestService::Reply::json(R"({"code":0})"));
    // The exchange is looked up in the log below, so the level is lowered and the capture is in
    // place before the request starts.
    WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
    LogCapture log;
    TestRequester requester;
    requester.startRequest(new TestApiAction(QStringLiteral("frame")));
    // Runs the event loop until the result is in. On a timeout the macro returns from the test, so
    // first() below is not reached with an empty list.
    QTRY_COMPARE(requester.results.size(), 1);
    const TestService::Request sent = m_service.requests().first();
    // The exchange is logged with its headers, the session token masked.
    QVERIFY(log.contains(QStringLiteral("(kx-token, ***)")));
    // The token must not appear anywhere in the captured log, not just be masked in its own
    // header.
    QVERIFY(!log.contains(QStringLiteral("session-token")));

    // Our headers in the order they are set; Qt's own (Host, Content-Length, …) may sit between.
    QList<QByteArray> ours;
    for (const QByteArray &name : sent.headerNames())
        if (name == "User-Agent" || name == "Content-Type" || name == "Connection" || name.startsWith("kx-"))
            ours << name;
    const QList<QByteArray> expected =
        QList<QByteArray>{"User-Agent", "Content-Type"} + kSessionHeaders + QList<QByteArray>{"Connection"};
    QCOMPARE(ours, expected);

    Base::WifiInfo wifi;
    // The expected value depends on the machine: "5" with a connected wireless interface, "6"
    // without. Asking the same function lets the test pass on both kinds.
    const QByteArray nettype = Base::SystemInfo::GetConnectedWifiInfo(wifi) ? "5" : "6";
    // One value for each name in kSessionHeaders, in the same order. A header added there needs
    // its value at the same index here.
    const QList<QByteArray> values{PVersion::current().toFullString().toLatin1(),
                                   "3",
                                   "4000000001",
                                   "session-token",
                                   QByteArray::fromStdString(Base::SystemInfo::GetBrand()),
                                   QByteArray::fromStdString(Base::SystemInfo::GetModel()),
                                   "1",
                                   nettype,
                                   QByteArray("Debian GNU/Linux 12").toBase64(),
                                   "12",
                                   "0",
                                   "c77"};
    for (int i = 0; i < kSessionHeaders.size(); ++i)
        QCOMPARE(sent.header(kSessionHeaders.at(i)), values.at(i));
    // The loop above follows PVersion and would accept whatever it says. This literal pins the
    // number, so a version change has to be made here too.
    QCOMPARE(sent.header("kx-version"), QByteArray("2.3.2.2"));
    QCOMPARE(sent.header("User-Agent"),
             QByteArray("Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/535.1 (KHTML, like Gecko) "
                        "Chrome/14.0.835.163 Safari/535.1"));
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(sent.header("Connection"), QByteArray("close"));
}

void TestSessionHeaders::noCurrentCourseSendsEmptyCourseId()
{
    clearCurrentCourse();
    // An empty LoginInfo replaces the one from init(), giving the state before sign-in: uid 0 and
    // organisation -1, as checked below.
    PLoginManager::getInstance()->setInfo({});
    m_service.setReply("/frame", TestService::Reply::json(R"({"code":0})"));
    LogCapture log;
    TestRequester requester;
    requester.startRequest(new TestApiAction(QStringLiteral("frame")));
    QTRY_COMPARE(requester.results.size(), 1);
    const TestService::Request sent = m_service.requests().first();
    QCOMPARE(sessionNames(sent), kSessionHeaders);
    // Searching for the pair of name and value shows that the header was really sent with an empty
    // value and not left out.
    QVERIFY(sent.headers.contains(qMakePair(QByteArray("kx-courseid"), QByteArray())));
    // Before sign-in: the login record's initial values.
    QCOMPARE(sent.header("kx-uid"), QByteArray("0"));
    QCOMPARE(sent.header("kx-orgid"), QByteArray("-1"));
    QVERIFY(log.contains(QStringLiteral("currentCourse is null")));
    // Even with the slot empty, getCurrentCourse() must hand back something that is not null.
    QVERIFY(!PCourseManager::getInstance()->getCurrentCourse().isNull());
}

void TestSessionHeaders::compatibleFollowsSoftwareOpenGl_data()
{
    QTest::addColumn<bool>("software");
    QTest::addColumn<QString>("expected");
    QTest::newRow("desktop OpenGL") << false << QStringLiteral("0");
    QTest::newRow("software OpenGL") << true << QStringLiteral("1");
}

void TestSessionHeaders::compatibleFollowsSoftwareOpenGl()
{
    QFETCH(bool, software);
    QFETCH(QString, expected);
    const bool before = QCoreApplication::testAttribute(Qt::AA_UseSoftwareOpenGL);
    // The program sets it before its application object; here it can only be changed after.
    const char *late = "Attribute Qt::AA_UseSoftwareOpenGL must be set before QCoreApplication is created.";
    // setAttribute() is called twice below, to change and to restore, and each call warns. One
    // registration covers one message, and Qt Test fails the test if a registered message does not
    // come.
    QTest::ignoreMessage(QtWarningMsg, late);
    QTest::ignoreMessage(QtWarningMsg, late);
    QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL, software);
    const QString compatible = PCourseManager::getInstance()->collectRequestHeaders().compatible;
    // The attribute is restored before the comparison, because a failing QCOMPARE returns at once
    // and would leave the changed value to later tests.
    QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL, before);
    QCOMPARE(compatible, expected);
}

void TestSessionHeaders::headerObjectForPages()
{
    const QJsonObject object = PCourseManager::getInstance()->getRequestHeaderObject();
    QStringList expectedKeys;
    for (const QByteArray &name : kSessionHeaders)
        expectedKeys << QString::fromLatin1(name);
    // QJsonObject::keys() returns its keys sorted, so the expected names are sorted too; the
    // sending order plays no part here.
    expectedKeys.sort();
    QCOMPARE(object.keys(), expectedKeys);
    for (auto it = object.begin(); it != object.end(); ++it)
        QVERIFY2(it.value().isString(), qPrintable(it.key()));
    QCOMPARE(object.value(QStringLiteral("kx-uid")).toString(), QStringLiteral("4000000001"));
    QCOMPARE(object.value(QStringLiteral("kx-courseid")).toString(), QStringLiteral("c77"));
}

void TestSessionHeaders::simpleFrameLeavesOutCourseHeaders()
{
    // With no current course, asking the course manager would log "currentCourse is null". That
    // makes the missing line at the end of this test meaningful.
    clearCurrentCourse();
    m_service.setReply("/client/upgrade/check", TestService::Reply::json(R"({"code":0})"));
    LogCapture log;
    TestRequester requester;
    // The appended path has no leading slash while the reply is registered with one, so httpsUrl()
    // has to end in a slash.
    auto *action = new SimpleFrameAction(m_service.httpsUrl() + QStringLiteral("client/upgrade/check"));
    // The qualified call bypasses the override in SimpleFrameAction and shows that the base class
    // supplies no URL.
    QVERIFY(static_cast<PBaseRequestAction *>(action)->PBaseRequestAction::buildRequest().url().isEmpty());
    QCOMPARE(action->timeout(), 30000);
    QCOMPARE(action->maxRetryTime(), 5);
    requester.startRequest(action);
    QTRY_COMPARE(requester.results.size(), 1);
    const TestService::Request sent = m_service.requests().first();
    // The first ten of the twelve names: kx-compatible and kx-courseid are left out.
    QCOMPARE(sessionNames(sent), kSessionHeaders.mid(0, 10));
    QCOMPARE(sent.header("kx-token"), QByteArray("session-token"));
    QCOMPARE(sent.header("Connection"), QByteArray("close"));
    // The course manager was not asked.
    QVERIFY(!log.contains(QStringLiteral("currentCourse is null")));
}

void TestSessionHeaders::keepAliveRenewsToken()
{
    m_service.setReply("/user/auth/keepalive",
                       TestService::Reply::json(R"({"code":0,"msg":"","data":{"token":"renewed","server_now_ts":1700000000123}})"));
    PLoginManager *login = PLoginManager::getInstance();
    // The spy is connected before the request starts, so the finishing signal cannot be missed.
    QSignalSpy spy(login, &PLoginManager::sigRequestFinished);
    const QUuid uuid = login->requestKeepAlive();
    QTRY_COMPARE(spy.size(), 1);
    const auto finish = spy.first().first().value<WYXHttp::FinishData>();
    QCOMPARE(finish.uuid, uuid);
    QVERIFY(finish.success);
    const auto info = finish.data.value<WYXHttp::RspKeepliveInfo>();
    // This value does not fit in 32 bits, so the check also shows that the timestamp is not cut
    // short on its way through the parser.
    QCOMPARE(info.server_now_ts, 1700000000123LL);
    QCOMPARE(login->getInfo().token, QStringLiteral("renewed"));
    QCOMPARE(m_service.requests().first().body, QByteArray("{\n}\n"));
}

QTEST_GUILESS_MAIN(TestSessionHeaders)
#include "tst_sessionheaders.moc"
