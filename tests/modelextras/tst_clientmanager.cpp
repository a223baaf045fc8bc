/*
 * Runs PClientManager against a local HTTPS test service and checks both what it sends and what it
 * reports back. A request returns a QUuid at once; its result arrives later through
 * sigRequestFinished as a FinishData carrying the same id, so the tests attach a spy first, send,
 * then wait. Login data and the current course live in singletons shared by the tests, which is
 * why they are set again before each run. Event reports are filled in from that shared state,
 * while URL lookups turn a JSON reply into a typed result or an error message.
 */
#include "http_wyx/wyxhttpaccount.h"
#include "klocale.h"
#include "paccountsessionprovider.h"
#include "pcachemanager.h"
#include "pclientmanager.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "ploginmanager.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {
// Serves as the login's uid, as the uid expected for events that name no user, and as the value of
// the kx-uid header.
constexpr int kSignedInUid = 70001;

// A body that is not a JSON object yields an empty object, so a malformed request shows up as a
// failed comparison in the caller.
QJsonObject bodyOf(const TestService::Request &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Resets the course manager before filling in the current course, so nothing from an earlier
// course remains. The argument has the nested course_base_info shape that updateCourseInfo reads.
void makeCourseCurrent(const QString &courseId, int roomId)
{
    PCourseManager::getInstance()->uninitialize();
    PCourseManager::getInstance()->getCurrentCourse()->updateCourseInfo(QJsonObject{
        {"course_base_info", QJsonObject{{"course_id", courseId}, {"room_id", roomId}}}});
}

// Finds the result of one request among the signals recorded by the spy. Without a match it
// returns a default FinishData, so a caller that needs proof of a match compares the uuid as well.
WYXHttp::FinishData finishOf(const QSignalSpy &spy, const QUuid &id)
{
    for (const QList<QVariant> &args : spy) {
        const auto data = args.first().value<WYXHttp::FinishData>();
        if (data.uuid == id)
            return data;
    }
    return {};
}
} // namespace

class TestClientManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void eventIdsOnTheWire();
    void eventCompletion_data();
    void eventCompletion();
    void urlConfig();
    void urlConfigFailure_data();
    void urlConfigFailure();
    void cacheManagerIsASingleton();

private:
    // Started once in initTestCase and kept for all tests; init only clears it.
    TestService m_service;
    // Replaced for every run, so that no test sees files left in the home of another.
    std::unique_ptr<TempHome> m_home;
};

// Runs once before the other slots. The service is started before its URL becomes the API base,
// and its certificate is made trusted because requests go over TLS. If a check fails here, Qt Test
// does not run the test slots.
void TestClientManager::initTestCase()
{
    PAccountSessionProvider::install(); // as start-up does
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
}

// Qt Test calls this before each data row as well as before each plain test. Clearing the service
// is what lets a row expect exactly one recorded request, and resetting login and course undoes
// what the previous row changed.
void TestClientManager::init()
{
    m_home = std::make_unique<TempHome>();
    QVERIFY(m_home->isValid());
    m_service.clear();
    m_service.setReply("/event/report", TestService::Reply::json(R"({"code":0,"msg":"ok","data":{}})"));
    PLoginManager::LoginInfo info;
    info.uid = kSignedInUid;
    info.phone = QStringLiteral("13900000000");
    info.token = QStringLiteral("session-token");
    PLoginManager::getInstance()->setInfo(info);
    makeCourseCurrent(QStringLiteral("c-301"), 4242);
}

// Destroying the home here means init builds the next one with no older one alive; the assignment
// in init alone would construct the new object before destroying the old.
void TestClientManager::cleanup() { m_home.reset(); }

// Sends every listed event without waiting in between, then compares two maps from tag to number:
// what the enum values should be and what the service received. The numbers have gaps, so list
// position and id drift apart: tag 19 belongs to 10020, not 10019. An event added to the enum
// needs its own entry here to be covered.
void TestClientManager::eventIdsOnTheWire()
{
    // The service counts events by these numbers; a renumbered id is a lost statistic.
    const QList<QPair<WYXHttp::EventId, int>> ids{
        {WYXHttp::EVENT_STAGE_ON, 10000},
        {WYXHttp::EVENT_STAGE_OFF, 10001},
        {WYXHttp::EVENT_MIC_ON, 10002},
        {WYXHttp::EVENT_MIC_OFF, 10003},
        {WYXHttp::EVENT_AUTH_ON, 10004},
        {WYXHttp::EVENT_AUTH_OFF, 10005},
        {WYXHttp::EVENT_PEN_ON, 10006},
        {WYXHttp::EVENT_PEN_OFF, 10007},
        {WYXHttp::EVENT_GROUP_STAGE_ON, 10008},
        {WYXHttp::EVENT_GROUP_STAGE_OFF, 10009},
        {WYXHttp::EVENT_CHAT_MESSAGE_SENT, 10010},
        {WYXHttp::EVENT_CHAT_OFF, 10011},
        {WYXHttp::EVENT_CHAT_ON, 10012},
        {WYXHttp::EVENT_ROOM_CHAT_FORBIDDEN, 10013},
        {WYXHttp::EVENT_ROOM_CHAT_ALLOWED, 10014},
        {WYXHttp::EVENT_HAND_UP, 10015},
        {WYXHttp::EVENT_KICK_OUT, 10016},
        {WYXHttp::EVENT_STAGE_ROTATION_ON, 10017},
        {WYXHttp::EVENT_STAGE_ROTATION_OFF, 10018},
        {WYXHttp::EVENT_COURSEWARE_OPENED, 10020},
        {WYXHttp::EVENT_COURSEWARE_CLOSED, 10021},
        {WYXHttp::EVENT_CANVAS_TOGGLE_BUTTON, 10022},
        {WYXHttp::EVENT_SCREEN_SHARE, 10023},
        {WYXHttp::EVENT_CANVAS_RECORD_STARTED, 10024},
        {WYXHttp::EVENT_LOCAL_RECORD_STARTED, 10035},
        {WYXHttp::EVENT_LOCAL_RECORD_STOPPED, 10037},
        {WYXHttp::EVENT_ALL_MIC_OFF, 10040},
        {WYXHttp::EVENT_ALL_MIC_ON, 10041},
        {WYXHttp::EVENT_ALL_OFF_STAGE, 10042},
        {WYXHttp::EVENT_BOARD_FILE_LOADED, 10044},
        {WYXHttp::EVENT_BOARD_SAVED, 10045},
        {WYXHttp::EVENT_BOARD_MEDIA_PLAYED, 10049},
        {WYXHttp::EVENT_BOARD_MEDIA_PAUSED, 10050},
        {WYXHttp::EVENT_REPLAY_OPENED, 10051},
        {WYXHttp::EVENT_ROOM_LEFT_WITH_COURSE_FLAG, 10052},
        {WYXHttp::EVENT_CLASSROOM_SWITCH_ON, 10053},
        {WYXHttp::EVENT_CLASSROOM_SWITCH_OFF, 10054},
        {WYXHttp::EVENT_HAND_UP_SETTING_ON, 10055},
        {WYXHttp::EVENT_HAND_UP_SETTING_OFF, 10056},
        {WYXHttp::EVENT_CLASS_ENTER_DATA, 10057},
        {WYXHttp::EVENT_CLASSROOM_NOTIFICATION, 10058},
    };

    // The spy has to exist before the first report, or an early completion would be missed.
    QSignalSpy finished(PClientManager::getInstance(), &PClientManager::sigRequestFinished);
    QHash<QString, int> expected;
    for (int i = 0; i < ids.size(); ++i) {
        WYXHttp::EventData event;
        event.event_id = ids.at(i).first;
        event.param1 = QString::number(i);
        expected.insert(event.param1, ids.at(i).second);
        PClientManager::getInstance()->reportEvent(event);
    }
    // Spins the event loop until every report has finished or the wait times out; the recorded
    // requests are complete only after that.
    QTRY_COMPARE(finished.size(), ids.size());

    // Requests may overlap, so each is recognised by the tag in param1.
    QHash<QString, int> sent;
    for (const TestService::Request &request : m_service.requests("/event/report")) {
        QCOMPARE(request.method, QByteArray("POST"));
        QVERIFY(request.tls);
        const QJsonObject body = bodyOf(request);
        // The id must travel as a JSON number. For a string, toInt() below would return 0 and hide
        // the cause of the mismatch.
        QVERIFY(body.value(QStringLiteral("event_id")).isDouble());
        sent.insert(body.value(QStringLiteral("param1")).toString(), body.value(QStringLiteral("event_id")).toInt());
    }
    QCOMPARE(sent, expected);
}

// The first three columns set up the course, the next three are what the caller puts in the event,
// and the last three are what must be sent. A uid of 0 is replaced by the signed-in user, while
// 5151 is kept. The room comes from the current course and the caller's value is dropped: in the
// last row 9 becomes 88. The course id also comes from the course, but falls back to the caller's
// when the course has none.
void TestClientManager::eventCompletion_data()
{
    QTest::addColumn<bool>("courseCurrent");
    QTest::addColumn<QString>("courseId");
    QTest::addColumn<int>("courseRoom");
    QTest::addColumn<int>("uid");
    QTest::addColumn<int>("callerRoom");
    QTest::addColumn<QString>("callerCourse");
    QTest::addColumn<int>("sentUid");
    QTest::addColumn<int>("sentRoom");
    QTest::addColumn<QString>("sentCourse");

    QTest::newRow("signed-in user, current course wins")
        << true << "c-301" << 4242 << 0 << 7 << "caller" << kSignedInUid << 4242 << "c-301";
    QTest::newRow("another participant keeps his id")
        << true << "c-301" << 4242 << 5151 << 0 << "" << 5151 << 4242 << "c-301";
    QTest::newRow("no course: empty room, caller's course id")
        << false << "" << 0 << 0 << 7 << "caller" << kSignedInUid << 0 << "caller";
    QTest::newRow("course without id: its room, caller's course id")
        << true << "" << 88 << 5151 << 9 << "caller" << 5151 << 88 << "caller";
}

void TestClientManager::eventCompletion()
{
    QFETCH(bool, courseCurrent);
    QFETCH(QString, courseId);
    QFETCH(int, courseRoom);
    QFETCH(int, uid);
    QFETCH(int, callerRoom);
    QFETCH(QString, callerCourse);
    QFETCH(int, sentUid);
    QFETCH(int, sentRoom);
    QFETCH(QString, sentCourse);

    // Since init has already made a course current, the row without a course must remove it
    // explicitly.
    if (courseCurrent)
        makeCourseCurrent(courseId, courseRoom);
    else
        PCourseManager::getInstance()->uninitialize();

    WYXHttp::EventData event;
    event.event_id = WYXHttp::EVENT_LOCAL_RECORD_STOPPED;
    event.uid = uid;
    event.room_id = callerRoom;
    event.course_id = callerCourse;
    event.param2 = QStringLiteral("p2");
    event.param3 = QStringLiteral("p3");
    // Although this text is itself JSON, it is expected to arrive unchanged as a string, not as a
    // nested object.
    event.extra_data = QStringLiteral(R"({"resolution":"1080p","format":"mp4","stop_reason":1})");

    QSignalSpy finished(PClientManager::getInstance(), &PClientManager::sigRequestFinished);
    const QUuid id = PClientManager::getInstance()->reportEvent(event);
    QVERIFY(!id.isNull());
    QTRY_COMPARE(finished.size(), 1);
    // The id returned by reportEvent is the only link between the call and its later signal, so
    // the two must agree.
    QCOMPARE(finished.first().first().value<WYXHttp::FinishData>().uuid, id);

    const QList<TestService::Request> requests = m_service.requests("/event/report");
    QCOMPARE(requests.size(), 1);
    // The whole object is compared, so a missing or additional key fails too. The test never sets
    // param1, yet its key must still be present.
    const QJsonObject expected{
        {QStringLiteral("event_id"), 10037},
        {QStringLiteral("uid"), sentUid},
        {QStringLiteral("room_id"), sentRoom},
        {QStringLiteral("course_id"), sentCourse},
        {QStringLiteral("param1"), QString()},
        {QStringLiteral("param2"), QStringLiteral("p2")},
        {QStringLiteral("param3"), QStringLiteral("p3")},
        {QStringLiteral("extra_data"), event.extra_data},
    };
    QCOMPARE(bodyOf(requests.first()), expected);
    // An event report is an API request like any other: it carries the session.
    QCOMPARE(requests.first().header("kx-uid"), QByteArray::number(kSignedInUid));
}

// Asks for two keys in one request and expects them as an array under "key", in the order given.
// The reply's entries must come back in the service's order, each with its own key and URL.
void TestClientManager::urlConfig()
{
    m_service.setReply("/client/url/config", TestService::Reply::json(R"({"code":0,"msg":"ok","data":{"list":[
        {"key":"schedule","url":"https://pages.example/schedule"},
        {"key":"help","url":"https://pages.example/help"}]}})"));
    QSignalSpy finished(PClientManager::getInstance(), &PClientManager::sigRequestFinished);
    const QUuid id = PClientManager::getInstance()->requestUrlConfig({QStringLiteral("schedule"), QStringLiteral("help")});
    QTRY_COMPARE(finished.size(), 1);

    const QList<TestService::Request> requests = m_service.requests("/client/url/config");
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().method, QByteArray("POST"));
    QCOMPARE(bodyOf(requests.first()),
             (QJsonObject{{QStringLiteral("key"), QJsonArray{QStringLiteral("schedule"), QStringLiteral("help")}}}));

    const WYXHttp::FinishData data = finishOf(finished, id);
    // Guards against the default value that finishOf returns when no signal carries this id.
    QCOMPARE(data.uuid, id);
    QVERIFY(data.success);
    // Checked before value(), which would quietly return a default-constructed result if the types
    // did not match.
    QVERIFY(data.data.canConvert<WYXHttp::RspUrlConfigData>());
    const auto config = data.data.value<WYXHttp::RspUrlConfigData>();
    // A wrong size ends the test here, before at() could be called with an index out of range.
    QCOMPARE(config.list.size(), 2);
    QCOMPARE(config.list.at(0).key, QStringLiteral("schedule"));
    QCOMPARE(config.list.at(0).url, QStringLiteral("https://pages.example/schedule"));
    QCOMPARE(config.list.at(1).key, QStringLiteral("help"));
    QCOMPARE(config.list.at(1).url, QStringLiteral("https://pages.example/help"));
}

// Both replies reach the client, so requestOk is true while success is false. A refusal passes on
// the service's own code, 12; a body that cannot be parsed holds no code, so the client supplies
// -999.
void TestClientManager::urlConfigFailure_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("requestOk");

    QTest::newRow("service refuses") << QByteArray(R"({"code":12,"msg":"no such key","data":{"list":[]}})") << 12
                                     << true;
    QTest::newRow("broken reply") << QByteArray("<html>") << -999 << true;
}

void TestClientManager::urlConfigFailure()
{
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(bool, requestOk);

    // The body is delivered as given, which is how the row with "<html>" gets text that is not
    // JSON to the parser.
    m_service.setReply("/client/url/config", TestService::Reply::json(body));
    QSignalSpy finished(PClientManager::getInstance(), &PClientManager::sigRequestFinished);
    const QUuid id = PClientManager::getInstance()->requestUrlConfig({QStringLiteral("schedule")});
    QTRY_COMPARE(finished.size(), 1);

    const WYXHttp::FinishData data = finishOf(finished, id);
    QVERIFY(!data.success);
    QCOMPARE(data.requestOk, requestOk);
    QCOMPARE(data.code, code);
    // The asking page gets the message, never an empty configuration that looks like an answer.
    QCOMPARE(data.data.userType(), int(QMetaType::QString));
    // On failure the payload and msg hold the same text, so a receiver can show either.
    QCOMPARE(data.data.toString(), data.msg);
    QVERIFY(!data.msg.isEmpty());
}

// Two calls must give the same non-null pointer. The manager is uninitialized last, after the
// checks on it are done.
void TestClientManager::cacheManagerIsASingleton()
{
    QVERIFY(PCacheManager::getInstance());
    QCOMPARE(PCacheManager::getInstance(), PCacheManager::getInstance());
    PCacheManager::getInstance()->uninitialize();
}

QTEST_GUILESS_MAIN(TestClientManager)
#include "tst_clientmanager.moc"
