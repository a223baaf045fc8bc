// Waiting for the service's conversion of a courseware's file: the first request, polls of a
// public file driven by the test, pushes about a private one, and the converting panel.
#include "convertingpanel.h"
#include "coursewarebasewidget.h"
#include "coursewarefilestatuslistener.h"
#include "klocale.h"
#include "paccountsessionprovider.h"
#include "ploginmanager.h"
#include "pushtestserver.h"
#include "pwebsocketmanager.h"
#include "reliable.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"
#include "websocketlistener.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace KX;

namespace {
// fileJson() gives each file the same id, so in these cases the path is what tells the
// courseware's own file from another one.
constexpr char kPath[] = "/lessons/deck.pptx";

// Serves both channels: fileReply() wraps it for the HTTP answer and privateFileByPush() sends it
// in push frames. State 2 is the one that carries addresses; for 1 and 3 both stay empty strings.
QJsonObject fileJson(const QString &path, int state)
{
    return QJsonObject{{"file_id", "f1"},
                       {"file_path", path},
                       {"dir", "/lessons"},
                       {"trans_status", state},
                       {"trans_url", state == 2 ? "https://cdn.test/deck.pdf" : ""},
                       {"trans_zip_url", state == 2 ? "https://cdn.test/deck.zip" : ""}};
}

// The HTTP answer nests the file under data.file beside code 0. A push frame carries the "file"
// object at its top level, so the two shapes must not be mixed up.
TestService::Reply fileReply(int state, const QString &path = QLatin1String(kPath))
{
    const QJsonObject body{{"code", 0}, {"msg", "ok"}, {"data", QJsonObject{{"file", fileJson(path, state)}}}};
    return TestService::Reply::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

} // namespace

// Lets a reply be a column of failedPollRetries_data(). The macro specialises a Qt template, so it
// has to stand at global scope, which is why the anonymous namespace is closed before it and
// opened again after it.
Q_DECLARE_METATYPE(TestService::Reply)

namespace {
// Notes each address the view is told of and then lets the base class do its usual work, so the
// panel and the courseware record still change as they do in the program.
class StatusView : public CoursewareBaseWidget
{
public:
    explicit StatusView(const CoursewareInfo &info) : CoursewareBaseWidget(ClassModeLive, info) {}
    void OnCWConverted(const QString &url) override
    {
        converted << url;
        CoursewareBaseWidget::OnCWConverted(url);
    }
    QStringList converted;
};

// The addresses of the converted file are left unset, so whatever privateFileByPush() later reads
// from them must have come out of the push. isPublic picks between the polled and the pushed kind
// of file.
CoursewareInfo record(bool isPublic)
{
    CoursewareInfo info;
    info.id = 12;
    info.type = CoursewareSlides;
    info.net_path = QLatin1String(kPath);
    info.file_name = QStringLiteral("deck.pptx");
    info.is_public = isPublic;
    return info;
}
} // namespace

// Qt Test runs initTestCase() once and init() and cleanup() around each case, including each data
// row. The two servers therefore live for the whole run, while the home directory is replaced per
// case.
class TestCoursewareStatus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void publicFilePolledUntilConverted();
    void firstReplyConverted();
    void firstReplyFailedPollsThenReports();
    void failedPollRetries_data();
    void failedPollRetries();
    void privateFileByPush();

private:
    // Cases compare this with absolute numbers, which holds because init() clears the service
    // before each of them.
    int fileInfoRequests() const { return m_service.requests("/netdisk/file/info").size(); }

    TestService m_service;
    PushTestServer m_push;
    std::unique_ptr<TempHome> m_home;
};

void TestCoursewareStatus::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    // Has to follow start(): the address is asked of the running service. The same goes for the
    // push server, whose port is read after listen().
    ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    PAccountSessionProvider::install(); // as start-up does
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    reliable_set_timing(60000, 3, 50, 2000);
    QVERIFY(m_push.listen());
    PLoginManager::LoginInfo login;
    login.uid = 501;
    login.token = QStringLiteral("status-token");
    PLoginManager::getInstance()->setInfo(login);
    // This names the endpoint and opens nothing. The connection is made in privateFileByPush(), so
    // the polling cases do not call for one.
    PWebSocketManager::getInstance()->listener()->setEndpoint(QStringLiteral("127.0.0.1:%1").arg(m_push.port()));
}

void TestCoursewareStatus::init()
{
    m_home = std::make_unique<TempHome>();
    m_service.clear();
}

void TestCoursewareStatus::cleanup() { m_home.reset(); }

// The three queued answers are used up in order: state 1 for RequestOnce(), state 1 for the
// request that follows at once, state 2 for the one the timer sends. That makes three requests and
// one success.
void TestCoursewareStatus::publicFilePolledUntilConverted()
{
    m_service.setReplies("/netdisk/file/info", {fileReply(1), fileReply(1), fileReply(2)});
    StatusView view(record(true));
    auto *listener = new CoursewareFileStatusListener(&view);
    QSignalSpy succeeded(listener, &CoursewareFileStatusListener::fileTransSucceed);
    listener->RequestOnce();
    // Still converting: the public file is asked again at once, then every 3000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(fileInfoRequests(), 2, 10000);
    // The service counts a request when it arrives, before the listener has handled the answer.
    // The timer needs a wait of its own, or the interval would be read too early.
    QTRY_VERIFY_WITH_TIMEOUT(listener->PollTimer()->isActive(), 10000);
    QCOMPARE(listener->PollTimer()->interval(), 3000);
    QCOMPARE(succeeded.count(), 0);
    // Fires the next poll at once instead of after three seconds. start(0) also overwrites the
    // interval, so the check for 3000 has to come before it.
    listener->PollTimer()->start(0);
    QVERIFY(succeeded.wait(10000));
    QCOMPARE(fileInfoRequests(), 3);
    const auto info = succeeded.first().first().value<WYXHttp::FileInfo>();
    QCOMPARE(info.trans_url, QStringLiteral("https://cdn.test/deck.pdf"));
    // Success has to stop the polling, or a file already converted would be asked for again and
    // again.
    QVERIFY(!listener->PollTimer()->isActive());
    const QJsonObject body = QJsonDocument::fromJson(m_service.requests("/netdisk/file/info").first().body).object();
    QCOMPARE(body.value("path").toString(), QLatin1String(kPath));
    QCOMPARE(body.value("public_mode").toInt(), 1);
}

// A private file is asked about over HTTP too when RequestOnce() is called. State 2 in the very
// first answer ends the matter: one request, and no timer left running.
void TestCoursewareStatus::firstReplyConverted()
{
    m_service.setReply("/netdisk/file/info", fileReply(2));
    StatusView view(record(false));
    auto *listener = new CoursewareFileStatusListener(&view);
    QSignalSpy succeeded(listener, &CoursewareFileStatusListener::fileTransSucceed);
    listener->RequestOnce();
    QVERIFY(succeeded.wait(10000));
    QCOMPARE(fileInfoRequests(), 1);
    QVERIFY(!listener->PollTimer()->isActive());
}

// The first failure is not reported: it leads to a second request at once, and the second failure
// emits the signal. Hence two answers of state 3, two requests and a single fileTransFailed.
void TestCoursewareStatus::firstReplyFailedPollsThenReports()
{
    m_service.setReplies("/netdisk/file/info", {fileReply(3), fileReply(3)});
    StatusView view(record(true));
    auto *listener = new CoursewareFileStatusListener(&view);
    QSignalSpy failed(listener, &CoursewareFileStatusListener::fileTransFailed);
    listener->RequestOnce();
    QVERIFY(failed.wait(10000));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(fileInfoRequests(), 2);
}

// "times" is how many bad answers one failing poll uses up. A cut connection takes 1 + 5 = 6, as
// the request repeats itself; a refusal is a complete answer and takes 1.
void TestCoursewareStatus::failedPollRetries_data()
{
    QTest::addColumn<TestService::Reply>("failure");
    QTest::addColumn<int>("times");
    // The request itself tries five times more after a transport error before it fails.
    QTest::newRow("connection cut") << TestService::Reply::cut() << 6;
    QTest::newRow("service refuses") << TestService::Reply::json(R"({"code":5001,"msg":"busy"})") << 1;
}

void TestCoursewareStatus::failedPollRetries()
{
    QFETCH(TestService::Reply, failure);
    QFETCH(int, times);
    QList<TestService::Reply> replies;
    for (int i = 0; i < times; ++i)
        replies << failure;
    // The good answer must lie just behind the bad ones. With only five cuts queued, the request's
    // own sixth attempt would get state 2 and succeed without the poll timer ever being needed.
    m_service.setReplies("/netdisk/file/info", replies << fileReply(2));
    StatusView view(record(true));
    auto *listener = new CoursewareFileStatusListener(&view);
    QSignalSpy succeeded(listener, &CoursewareFileStatusListener::fileTransSucceed);
    // Enters the polling directly, without the RequestOnce() of the cases above, so the failure
    // meets a poll and not the first request.
    listener->Start(false);
    QTRY_VERIFY_WITH_TIMEOUT(listener->PollTimer()->isActive(), 15000);
    QCOMPARE(listener->PollTimer()->interval(), 3000);
    // The poll failed and was put off to the timer; the converted answer is still waiting in the
    // queue.
    QCOMPARE(succeeded.count(), 0);
    listener->PollTimer()->start(0);
    QVERIFY(succeeded.wait(10000));
}

// Follows a push through the socket manager and the listener to the view, its panel and its
// record, with no HTTP request on the way.
void TestCoursewareStatus::privateFileByPush()
{
    auto *manager = PWebSocketManager::getInstance();
    manager->initConnection();
    // Frames are sent to a connected client, so the case may not go on before the socket is up.
    QTRY_VERIFY_WITH_TIMEOUT(manager->listener()->isState(WebSocketListener::Connected), 10000);

    // Not the room's teacher: the view waits for pushes alone.
    StatusView view(record(false));
    view.resize(640, 360);
    view.show();
    view.WaitForConversion();
    ConvertingPanel *panel = view.GetConvertingPanel();
    QVERIFY(panel && panel->isVisible());
    // The panel covers the whole view, whose size was set before the wait began.
    QCOMPARE(panel->size(), QSize(640, 360));
    QSignalSpy succeeded(view.GetFileStatusListener(), &CoursewareFileStatusListener::fileTransSucceed);

    // A push about another file changes nothing.
    QSignalSpy pushed(manager, &PWebSocketManager::sigNetDiskFileUpdate);
    m_push.sendFrame(166, QJsonDocument(QJsonObject{{"file", fileJson("/lessons/other.pptx", 2)}}).toJson());
    // Waiting for the manager's signal shows that the frame got through. Without it the two checks
    // below would pass merely because nothing had arrived yet. The frame has state 2 and the same
    // file id, so the path alone keeps it from counting.
    QVERIFY(pushed.wait(10000));
    QCOMPARE(succeeded.count(), 0);
    QVERIFY(panel->isVisible());

    m_push.sendFrame(167, QJsonDocument(QJsonObject{{"file", fileJson(QLatin1String(kPath), 2)}}).toJson());
    QVERIFY(succeeded.wait(10000));
    QVERIFY(!panel->isVisible());
    // Comparing the whole list also shows that the view was told exactly once.
    QCOMPARE(view.converted, QStringList{"https://cdn.test/deck.pdf"});
    QCOMPARE(view.GetCoursewareInfo().converted_file_url, QStringLiteral("https://cdn.test/deck.pdf"));
    QCOMPARE(view.GetCoursewareInfo().zip_file_url, QStringLiteral("https://cdn.test/deck.zip"));
    QCOMPARE(fileInfoRequests(), 0);

    // A later failure push shows the failed look.
    view.WaitForConversion();
    // The panel pointer from the first wait is used again, so the view must keep the same panel
    // from one wait to the next.
    m_push.sendFrame(166, QJsonDocument(QJsonObject{{"file", fileJson(QLatin1String(kPath), 3)}}).toJson());
    QTRY_VERIFY_WITH_TIMEOUT(panel->IsFailed(), 10000);
}

QTEST_MAIN(TestCoursewareStatus)
#include "tst_coursewarestatus.moc"
