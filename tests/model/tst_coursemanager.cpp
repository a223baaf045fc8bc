/*
 * Drives the PCourseManager singleton from outside and checks what it sends, stores and signals.
 * HTTP requests go to a local TestService with scripted replies, course pushes go through a
 * PushTestServer, and results are read back from signal spies, the manager's getters, the recorded
 * requests and captured log lines. A test sets its replies first, makes the request, waits with
 * WAIT_OUTCOME for the running number of ok and error signals, and then compares. Because the
 * manager lives on between tests, init() resets it before new spies are attached, and course lists
 * are not cleared by that reset.
 */
#include "http_wyx/wyxhttpaccount.h"
#include "http_wyx/wyxhttpcourse.h"
#include "http_wyx/wyxhttptool.h"
#include "klocale.h"
#include "logcapture.h"
#include "paccountsessionprovider.h"
#include "pcourse.h"
#include "pcoursecategory.h"
#include "pcoursecategorylist.h"
#include "pcoursemanager.h"
#include "ploginmanager.h"
#include "ppinyinengine.h"
#include "programpush.h"
#include "pwebsocketmanager.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"
#include "wyxlog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <functional>

using Reply = TestService::Reply;
using Call = std::function<QUuid(PCourseManager *)>;
// Lets a std::function travel inside a QVariant, which is how QtTest stores the "call" column that
// QFETCH reads back. The macro has to stand at global scope, so it sits outside the namespace
// below.
Q_DECLARE_METATYPE(Call)

namespace {
// A body that is not a JSON object parses to an empty object, so requests without parameters can
// be compared with {}.
QJsonObject bodyOf(const TestService::Request &request) { return QJsonDocument::fromJson(request.body).object(); }

// Wraps data in the success envelope: code 0 and the text "done". That text matters to later
// tests, which expect it as the finish data of requests that yield no typed result.
Reply ok(const QJsonObject &data)
{
    return Reply::json(QJsonDocument(QJsonObject{{"code", 0}, {"msg", "done"}, {"data", data}}).toJson());
}

// The status decides what a push does in these tests: with 3 the course leaves the current slot or
// the list, with 1 or 2 it stays there and is only updated.
QJsonObject courseJson(const QString &id, int status = 1)
{
    return QJsonObject{{"course_base_info", QJsonObject{{"course_id", id}, {"course_status", status}}}};
}

// A list reply written as "A:1,2|B:3".
QJsonObject listJson(const QString &groups, int offset, int total = 0)
{
    // For "A:1,2|B:3" the loops give category A with courses 1 and 2 and category B with course 3.
    // The name is the part before the first colon, the ids are everything after it.
    QJsonArray categories;
    for (const QString &group : groups.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        QJsonArray courses;
        for (const QString &id : group.section(QLatin1Char(':'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            courses.append(courseJson(id));
        categories.append(QJsonObject{{"category_name", group.section(QLatin1Char(':'), 0, 0)},
                                      {"course_list", courses}});
    }
    // offset and total_count are passed through as given, not counted from the courses, so tests
    // can use values such as -1 or 10 and recognise them later in the manager's list.
    return QJsonObject{{"offset", offset}, {"total_count", total}, {"category_list", categories}};
}

// The reverse of listJson: it writes a list in the same "A:1,2|B:3" notation, so replies and
// expected states can be read side by side. Offset and total count are not part of the text and
// need their own checks.
QString describe(const QSharedPointer<PCourseCategoryList> &list)
{
    if (!list)
        return QStringLiteral("null");
    QStringList groups;
    for (const auto &category : list->getCategoryList()) {
        QStringList ids;
        for (const auto &course : category->getCourseList())
            ids << course->getBaseInfo().course_id;
        groups << category->getCategoryName() + QLatin1Char(':') + ids.join(QLatin1Char(','));
    }
    return groups.join(QLatin1Char('|'));
}

// The push server the program's push channel is connected to.
PushTestServer *g_push = nullptr;

// A course update (message 164) through the push channel; back once the program has handled it.
bool pushCourseUpdate(int type, const QJsonObject &info)
{
    // Dereferences g_push, so it can be used only after initTestCase has set the pointer.
    return ProgramPush::send(*g_push, 164, QJsonObject{{"update_type", type}, {"course_info", info}},
                             &PWebSocketManager::sigCourseUpdate);
}

// Empties the current-course slot the way the server does: the course is reported finished.
bool finishCurrentCourse()
{
    // A push is matched to the current course by its id, so a slot without an id first gets a
    // placeholder. The push then carries that same id with status 3, which makes the manager let
    // go of the course.
    PCourseManager *manager = PCourseManager::getInstance();
    if (manager->getCurrentCourseId().isEmpty())
        manager->setCurrentCourseId(QStringLiteral("to-finish"));
    return pushCourseUpdate(2, courseJson(manager->getCurrentCourseId(), 3));
}
} // namespace

// QtTest runs the private slots in the order of declaration. The names initTestCase, init and
// cleanup are hooks, and a slot ending in _data fills the table for the test of the same name,
// which then runs once per row.
class TestCourseManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void requests_data();
    void requests();
    void courseListPages();
    void courseInfoRepliesMakeCourses();
    void staleRoomConnectIsIgnored();
    void memberListWithSortKeys();
    void typedResults_data();
    void typedResults();
    void staleMemberListGivesMessage();
    void coursewareUpdateGivesFilePath();
    void errorReply();
    void sessionHeadersFollowCurrentCourse();
    void currentCourseSlot();
    void pushForCurrentCourse();
    void pushForListedCourse();
    void pushForUnknownCourse();
    void uninitializeKeepsLists();
    void courseVideoSize_data();
    void courseVideoSize();
    void bigViewLayout();
    void screenShareStatus();

private:
    // Sends one request and waits for its ok or error signal.
    QVariant finishOf(const QUuid &id);

    // Shared by the whole run; init() clears it, so counts of recorded requests start from zero in
    // every test.
    TestService m_service;
    PushTestServer m_push;
    QScopedPointer<TempHome> m_home;
    // Arguments are the request id and a value. The value is the file path for a courseware update
    // and null for a member list or a room connect.
    QScopedPointer<QSignalSpy> m_ok;
    // Arguments are the request id, the reply's code and its message text.
    QScopedPointer<QSignalSpy> m_error;
    // Carries a WYXHttp::FinishData with the request id and the result, typed or plain text;
    // finishOf() searches here.
    QScopedPointer<QSignalSpy> m_finished;
};

// n is the total since init(), not the number for the latest request, so a test with several
// requests has to count up. Errors count too: a request that fails unexpectedly ends the wait at
// once and shows up in the checks that follow. It is a macro because a failing QTRY_COMPARE
// returns from the function it stands in, which must be the test itself.
#define WAIT_OUTCOME(n) QTRY_COMPARE_WITH_TIMEOUT(m_ok->size() + m_error->size(), (n), 10000)

// One-time setup for all tests. The service has to run before its URL is handed to the program,
// and its certificate has to be trusted before the first HTTPS request is made.
void TestCourseManager::initTestCase()
{
    PAccountSessionProvider::install(); // as start-up does
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    // The pinyin table is needed by memberListWithSortKeys, which expects 张 to be turned into
    // "zhang".
    QVERIFY(PPinYinEngine::getInstance()->init(QStringLiteral(":/Locales/pinyin.txt")));
    // Several tests assert on captured log lines, so the threshold is lowered far enough for them
    // to be written.
    WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
    // Course updates reach the manager through the program's own push channel.
    QVERIFY(ProgramPush::connect(m_push));
    // The free push helpers cannot reach the member, so they get it through this pointer. It stays
    // valid because the test object outlives all test functions.
    g_push = &m_push;
}

// Runs before each test function and, for tests with a table, before each row.
void TestCourseManager::init()
{
    m_home.reset(new TempHome);
    m_service.clear();
    PCourseManager *manager = PCourseManager::getInstance();
    // Resetting before the spies are created keeps signals caused by the reset out of their
    // counts. The current course and the big-view layout go, the loaded lists do not, so a test
    // about lists loads its own first page.
    manager->uninitialize();
    // A default LoginInfo removes the uid, token and organisation that
    // sessionHeadersFollowCurrentCourse leaves in the login manager.
    PLoginManager::getInstance()->setInfo(PLoginManager::LoginInfo());
    m_ok.reset(new QSignalSpy(manager, &PCourseManager::sigCourseRequestOk));
    m_error.reset(new QSignalSpy(manager, &PCourseManager::sigCourseRequestError));
    m_finished.reset(new QSignalSpy(manager, &PCourseManager::sigRequestFinished));
}

// The old TempHome must be gone before the next one is made: in init() the new object is
// constructed before reset() deletes the previous one, so without this the two would overlap.
void TestCourseManager::cleanup()
{
    m_ok.reset();
    m_error.reset();
    m_finished.reset();
    m_home.reset();
}

// Searches the recorded finish signals by id, since answers can arrive in another order than the
// requests. It does not wait itself, so WAIT_OUTCOME has to come first. Without a match it returns
// the text "no finish" instead of a null QVariant, so a missing signal cannot pass for a finish
// with null data.
QVariant TestCourseManager::finishOf(const QUuid &id)
{
    for (const QList<QVariant> &args : qAsConst(*m_finished)) {
        const auto finish = args.first().value<WYXHttp::FinishData>();
        if (finish.uuid == id)
            return finish.data;
    }
    return QVariant(QStringLiteral("no finish"));
}

// One row per request method: the call, the path below /course/ and the exact JSON body it should
// send. A new request method is covered by adding a row here; requests() needs no change.
void TestCourseManager::requests_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QJsonObject>("body");
    const QString c = QStringLiteral("c1");
    // The calls run later, in requests(), when this function has already returned. The lambdas
    // that need c therefore copy it with [=]; a reference would dangle.
    auto row = [](const char *name, Call call, const char *path, const QJsonObject &body) {
        QTest::newRow(name) << call << QByteArray("/course/") + path << body;
    };
    row("create", [](PCourseManager *m) { return m->requestCreateTrialCourse(); }, "create", {});
    row("finish", [=](PCourseManager *m) { return m->requestFinishCourse(c); }, "finish", {{"course_id", c}});
    row("list", [](PCourseManager *m) { return m->requestCourseList(2, 40); }, "list", {{"type", 2}, {"offset", 40}});
    row("info", [=](PCourseManager *m) { return m->requestCourseInfo(c); }, "info", {{"course_id", c}});
    row("record info", [=](PCourseManager *m) { return m->requestRecordInfo(c); }, "record/info", {{"course_id", c}});
    row("room connect", [=](PCourseManager *m) { return m->requestRoomConnect(c, "inv"); }, "room/connect",
        {{"course_id", c}, {"invitation_code", "inv"}});
    row("replay report", [=](PCourseManager *m) { return m->requestReplayReport(c, 95, 3); }, "replay/report",
        {{"course_id", c}, {"replay_progress", 95}, {"replay_id", 3}});
    // The bool argument is not sent flat: it becomes "headset" inside a nested device_data object.
    row("echo report", [=](PCourseManager *m) { return m->requestEchoReport(c, true); }, "room/echo/report",
        {{"course_id", c}, {"device_data", QJsonObject{{"headset", true}}}});
    row("member list", [=](PCourseManager *m) { return m->requestMemberList(c); }, "member/list", {{"course_id", c}});
    row("courseware update", [=](PCourseManager *m) { return m->requestUpdateCourseware(2, c, "/d/a.pdf", 1); },
        "courseware/update", {{"operate_type", 2}, {"course_id", c}, {"path", "/d/a.pdf"}, {"public_mode", 1}});
    row("monitor address", [](PCourseManager *m) { return m->requestMonitorAddress(); }, "monitor/addr", {});
    row("monitor list", [](PCourseManager *m) { return m->requestMonitorList(12); }, "monitor/list", {{"org_id", 12}});
    row("org config", [](PCourseManager *m) { return m->requestOrgConfig(13); }, "org/config", {{"org_id", 13}});
    row("give praise", [=](PCourseManager *m) { return m->requestGivePraise(c, 77); }, "praise/give",
        {{"course_id", c}, {"uid", 77}});
    row("praise info", [=](PCourseManager *m) { return m->requestPraiseInfo(c); }, "praise/info", {{"course_id", c}});
    row("external source", [](PCourseManager *m) { return m->requestExternalSource(); }, "external/source", {});
    row("class tool", [=](PCourseManager *m) { return m->requestClassTool(c); }, "tool", {{"course_id", c}});
    row("destroy tool", [=](PCourseManager *m) { return m->requestDestroyTool(c, 4); }, "tool/destroy",
        {{"course_id", c}, {"tool_type", 4}});
    row("card info", [=](PCourseManager *m) { return m->requestCardInfo(c); }, "tool/card/info", {{"course_id", c}});
    // The two string lists stay apart in the body: the first is the options offered, the second
    // the result, and both are sent as JSON arrays in the given order.
    row("card prepare", [=](PCourseManager *m) { return m->requestCardPrepare(c, {"A", "B"}, {"B"}); },
        "tool/card/prepare",
        {{"course_id", c}, {"card_option", QJsonArray{"A", "B"}}, {"card_result", QJsonArray{"B"}}});
    row("card commit", [=](PCourseManager *m) { return m->requestCardCommit(c, 2, "A"); }, "tool/card/commit",
        {{"course_id", c}, {"sequence", 2}, {"answer_result", "A"}});
    row("sheet info", [=](PCourseManager *m) { return m->requestSheetInfo(c); }, "tool/sheet/info", {{"course_id", c}});
    row("sheet start", [=](PCourseManager *m) { return m->requestSheetStart(c); }, "tool/sheet/start",
        {{"course_id", c}});
    // The user ids go out as JSON numbers. Since the comparison is by JSON value, an array of
    // strings such as "5" would fail here.
    row("sheet end", [=](PCourseManager *m) { return m->requestSheetEnd(c, {5, 6}); }, "tool/sheet/end",
        {{"course_id", c}, {"user_list", QJsonArray{5, 6}}});
    row("buzzer commit", [=](PCourseManager *m) { return m->requestBuzzerCommit(c, 2); }, "tool/buzzer/commit",
        {{"course_id", c}, {"user_role", 2}});
    row("buzzer choice", [=](PCourseManager *m) { return m->requestBuzzerChoice(c, 9); }, "tool/buzzer/choice",
        {{"course_id", c}, {"uid", 9}});
    row("counter start", [=](PCourseManager *m) { return m->requestCounterStart(c, 30); }, "tool/counter/start",
        {{"course_id", c}, {"counter_value", 30}});
    row("dice start", [=](PCourseManager *m) { return m->requestDiceStart(c, 4); }, "tool/dice/start",
        {{"course_id", c}, {"dice_value", 4}});
    // The nested structure has to be complete before the row is added, because the lambda copies
    // pk at that point and later changes would not reach the request.
    WYXHttp::PKResultInfo pk;
    pk.course_id = c;
    pk.start_time = 100;
    pk.end_time = 160;
    WYXHttp::PKResultGroupInfo team;
    team.group_id = 1;
    team.group_name = QStringLiteral("Red");
    team.pk_result = 1;
    team.user_list = {5};
    pk.group_list = {team};
    row("team contest", [=](PCourseManager *m) { return m->requestPk(pk); }, "tool/pk",
        {{"course_id", c},
         {"start_time", 100},
         {"end_time", 160},
         {"group_list", QJsonArray{QJsonObject{
                            {"group_id", 1}, {"group_name", "Red"}, {"pk_result", 1}, {"user_list", QJsonArray{5}}}}}});
}

// Checks what all request methods share: a non-null id that comes back in the ok signal, one POST
// to the right path, the exact body and the course header.
void TestCourseManager::requests()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, path);
    QFETCH(QJsonObject, body);
    // The reply has an empty data object, so every row also shows that its request ends in ok when
    // no result fields are present.
    m_service.setReply(path, ok({}));
    PCourseManager *manager = PCourseManager::getInstance();
    // Deliberately another id than the "c1" in the bodies, so the header check below proves that
    // kx-courseid comes from the current course and not from the call's argument.
    manager->setCurrentCourseId(QStringLiteral("current-7"));
    const QUuid id = call(manager);
    QVERIFY(!id.isNull());
    WAIT_OUTCOME(1);
    QCOMPARE(m_ok->first().at(0).toUuid(), id);
    const QList<TestService::Request> sent = m_service.requests(path);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QByteArray("POST"));
    // Whole objects are compared, so an extra field fails the row just like a missing or wrong
    // one.
    QCOMPARE(bodyOf(sent.first()), body);
    QCOMPARE(sent.first().header("kx-courseid"), QByteArray("current-7"));
}

// Walks through a sequence of list pages in which every step starts from the state the previous
// one left. The steps cannot be reordered or removed singly without changing the expected values
// after them.
void TestCourseManager::courseListPages()
{
    PCourseManager *manager = PCourseManager::getInstance();
    QSignalSpy changed(manager, &PCourseManager::sigCourseListChanged);
    struct Step
    {
        // Type 1 fills the future list and type 2 the history list; type 3 belongs to neither.
        int type;
        // 0 asks for a first page, another value for a following page that is merged into the
        // list.
        int offset;
        QString reply;
        // The offset stated in the reply, which the list takes over as it is, even the -1 of the
        // second step.
        int replyOffset;
        QString future;
        QString history;
        // Running total of sigCourseListChanged. It rises with the type 1 pages only: both history
        // pages and the dropped type 3 page leave it where it was.
        int changes;
    };
    const QList<Step> steps{
        // "*": the history list is not looked at yet.
        {1, 0, "A:1,2|B:3", 3, "A:1,2|B:3", "*", 1},
        // The next page's first group is the list's last one: it grows, no second "B".
        {1, 3, "B:4|C:5", -1, "A:1,2|B:3,4|C:5", "*", 2},
        {2, 0, "H:7", 1, "A:1,2|B:3,4|C:5", "H:7", 2},
        {2, 1, "H:8|I:9", 3, "A:1,2|B:3,4|C:5", "H:7,8|I:9", 2},
        // A first page replaces the list.
        {1, 0, "D:6", 1, "D:6", "H:7,8|I:9", 3},
        // A list of another type is dropped.
        {3, 0, "X:0", 1, "D:6", "H:7,8|I:9", 3},
    };
    int outcomes = 0;
    QSharedPointer<PCourseCategoryList> futureBefore;
    for (const Step &step : steps) {
        m_service.setReply("/course/list", ok(listJson(step.reply, step.replyOffset)));
        futureBefore = manager->getFutureCourseList();
        // The emptiness test is needed because last() must not be called on an empty list. With no
        // list or no categories the remembered category is null.
        const QSharedPointer<PCourseCategory> lastBefore =
            futureBefore && !futureBefore->getCategoryList().isEmpty() ? futureBefore->getCategoryList().last()
                                                                       : QSharedPointer<PCourseCategory>();
        manager->requestCourseList(step.type, step.offset);
        ++outcomes;
        WAIT_OUTCOME(outcomes);
        QCOMPARE(describe(manager->getFutureCourseList()), step.future);
        // Until the third step loads a first history page, the history list holds whatever was
        // there before this test, so it cannot be compared.
        if (step.history != QLatin1String("*"))
            QCOMPARE(describe(manager->getHistoryCourseList()), step.history);
        QCOMPARE(changed.size(), step.changes);
        // Reached by the second step alone. The following page must grow the existing list object
        // rather than replace it, which the pointer comparison shows. getLastCategory() is
        // expected to give B, the group that was last before the page, although C now stands
        // behind it; it is not the same as getCategoryList().last().
        if (step.type == 1 && step.offset != 0) {
            QCOMPARE(manager->getFutureCourseList(), futureBefore);
            QCOMPARE(manager->getFutureCourseList()->getLastCategory(), lastBefore);
            QCOMPARE(manager->getFutureCourseList()->getOffset(), step.replyOffset);
        }
    }
    // Looks up courses in both lists: 6 is in the future list and 9 in the history list, while 0
    // came only with the dropped type 3 page and must not be found.
    QVERIFY(manager->getFutureCourseList()->findCourse(QStringLiteral("6")));
    QCOMPARE(manager->findCourseById(QStringLiteral("9"))->getBaseInfo().course_id, QStringLiteral("9"));
    QVERIFY(manager->findCourseById(QStringLiteral("0")).isNull());
}

void TestCourseManager::courseInfoRepliesMakeCourses()
{
    PCourseManager *manager = PCourseManager::getInstance();
    // The two replies are handed out one per request. They are equal on purpose, so that two
    // different course objects can only come from two separate constructions.
    m_service.setReplies("/course/info", {ok({{"course_info", courseJson("i1")}}), ok({{"course_info", courseJson("i1")}})});
    m_service.setReply("/course/create", ok({{"course_info", courseJson("trial")}}));
    m_service.setReply("/course/record/info", ok({{"course_info", courseJson("rec")}}));
    QList<QPair<QUuid, QSharedPointer<PCourse>>> made;
    QList<QUuid> order;
    connect(manager, &PCourseManager::sigCourseWithInfoOk, this, [&](QUuid id, QSharedPointer<PCourse> course) {
        made.append(qMakePair(id, course));
        order.append(id);
    });
    // Both handlers write into the same list, so each request id is expected there twice, once
    // from each signal.
    connect(manager, &PCourseManager::sigCourseRequestOk, this, [&](QUuid id) { order.append(id); });

    const QUuid one = manager->requestCourseInfo(QStringLiteral("i1"));
    const QUuid two = manager->requestCourseInfo(QStringLiteral("i1"));
    const QUuid trial = manager->requestCreateTrialCourse();
    WAIT_OUTCOME(3);
    const QUuid record = manager->requestRecordInfo(QStringLiteral("rec"));
    WAIT_OUTCOME(4);
    // The handlers refer to local variables, while their context object lives until the end of the
    // run, so they have to be cut off before the function returns.
    disconnect(manager, nullptr, this, nullptr);

    QCOMPARE(made.size(), 4);
    // Indexed by id because the overlapping requests may be answered in any order.
    QHash<QUuid, QSharedPointer<PCourse>> byId;
    for (const auto &pair : made)
        byId.insert(pair.first, pair.second);
    // Two answers, two separate courses.
    QVERIFY(byId.value(one) && byId.value(two) && byId.value(one) != byId.value(two));
    QCOMPARE(byId.value(one)->getBaseInfo().course_id, QStringLiteral("i1"));
    QCOMPARE(byId.value(trial)->getBaseInfo().course_id, QStringLiteral("trial"));
    // A replay's record data fills the current course.
    QCOMPARE(byId.value(record), manager->getCurrentCourse());
    // Nobody set this id: the record reply itself puts "rec" into the current course, unlike the
    // info and create replies, whose courses are handed out separately.
    QCOMPARE(manager->getCurrentCourseId(), QStringLiteral("rec"));
    // Each course signal comes before the ok of its request.
    for (const QUuid &id : {one, two, trial, record}) {
        QCOMPARE(order.count(id), 2);
        QVERIFY(order.indexOf(id) < order.lastIndexOf(id));
    }
}

// When two room connects overlap, the one requested last must win, even if the answer to the
// earlier one arrives after it.
void TestCourseManager::staleRoomConnectIsIgnored()
{
    auto roomReply = [](const QString &room) {
        QJsonObject info = courseJson("live");
        // insert() replaces the whole base info made by courseJson, so these replies carry times
        // but no course_status.
        info.insert("course_base_info", QJsonObject{{"course_id", "live"}, {"course_time", 1700000000},
                                                    {"course_end_time", 1700003600}, {"server_time", 1700000100}});
        return ok({{"course_info", info},
                   {"room_info", QJsonObject{{"data", room}}},
                   {"user_info", QJsonObject{{"group_id", 2}, {"group_name", "G"}}}});
    };
    // The first request's answer is slow: the second request is out, and answered, before it.
    Reply slow = roomReply(QStringLiteral("room-of-stale"));
    slow.delayMs = 200;
    m_service.setReplies("/course/room/connect", {slow, roomReply(QStringLiteral("room-of-latest"))});
    PCourseManager *manager = PCourseManager::getInstance();
    QSignalSpy counters(PWebSocketManager::getInstance(), &PWebSocketManager::sigPushCounterDataChanged);
    const QUuid stale = manager->requestRoomConnect(QStringLiteral("old"), QString());
    // The second request may go out only after the first has reached the service. Otherwise they
    // could arrive in reverse order and the slow reply would go to the wrong one.
    QTRY_COMPARE(m_service.requests().size(), 1);
    const QUuid latest = manager->requestRoomConnect(QStringLiteral("new"), QString());
    WAIT_OUTCOME(2);
    // Confirms the premise of the test: the stale answer really did come last. Without this the
    // checks below could pass with no overtaking at all.
    QCOMPARE(m_ok->last().at(0).toUuid(), stale);
    QCOMPARE(manager->getCurrentCourse()->getRoomData(), QStringLiteral("room-of-latest"));
    // The classroom's timers start from the answer as from a push, once.
    QCOMPARE(counters.size(), 1);
    const auto counter = counters.first().first().value<WYXHttp::PushCounterData>();
    QCOMPARE(counter.course_id, QStringLiteral("live"));
    QCOMPARE(counter.course_end_time, 1700003600LL);
    QCOMPARE(counter.server_time, 1700000100LL);
    // The id is taken from the reply; neither "old" nor "new", the ids asked for, is kept.
    QCOMPARE(manager->getCurrentCourseId(), QStringLiteral("live"));
    QCOMPARE(manager->getCurrentCourse()->getCourseUserInfo().group_id, 2);
    // The stale answer is only acknowledged.
    for (const QList<QVariant> &args : qAsConst(*m_ok))
        QVERIFY(args.at(1).isNull());
    QCOMPARE(finishOf(stale), QVariant(QStringLiteral("done")));
    QCOMPARE(finishOf(latest), QVariant(QStringLiteral("done")));
}

// Checks three things done to a member list: which members are kept, who counts as online, and the
// keys built for sorting.
void TestCourseManager::memberListWithSortKeys()
{
    // Only identity 6 is kept, so uids 2, 3 and 5 remain and 1 and 12 drop out. The online count
    // covers the kept members with online_status 1, which is uid 2 alone: uids 1 and 4 are online
    // but dropped, and uid 5 has status 2.
    const QJsonArray members{
        QJsonObject{{"uid", 1}, {"name", "老师"}, {"identity", 1}, {"online_status", 1}},
        QJsonObject{{"uid", 2}, {"name", "张三"}, {"identity", 6}, {"online_status", 1}},
        QJsonObject{{"uid", 3}, {"name", "Li"}, {"identity", 6}, {"online_status", 0}},
        QJsonObject{{"uid", 4}, {"name", "助教"}, {"identity", 12}, {"online_status", 1}},
        QJsonObject{{"uid", 5}, {"name", "三"}, {"identity", 6}, {"online_status", 2}},
    };
    m_service.setReply("/course/member/list", ok({{"member_list", members}}));
    const QUuid id = PCourseManager::getInstance()->requestMemberList(QStringLiteral("c1"));
    WAIT_OUTCOME(1);
    // Checked first because value() on a QVariant of another type quietly returns a
    // default-constructed result.
    QVERIFY(finishOf(id).canConvert<WYXHttp::RspMemberInfo>());
    const auto result = finishOf(id).value<WYXHttp::RspMemberInfo>();
    QCOMPARE(result.onlineCount, 1);
    QCOMPARE(result.memberList.size(), 3);
    using Key = QList<QPair<QVariant, QVariant>>;
    auto pair = [](const QString &a, const QString &b) { return qMakePair(QVariant(a), QVariant(b)); };
    QCOMPARE(result.memberList.at(0).uid, 2);
    // The first pair puts online members ahead: "a" for online_status 1, "b" for 0 and 2. Then
    // comes one pair per character of the name, pinyin with the character itself, so 张三 gives
    // zhang and san. Latin letters stand for themselves, as in "L" and "i" below.
    QCOMPARE(result.memberList.at(0).sortKey, (Key{pair("a", "a"), pair("zhang", "张"), pair("san", "三")}));
    QCOMPARE(result.memberList.at(1).sortKey, (Key{pair("b", "b"), pair("L", "L"), pair("i", "i")}));
    QCOMPARE(result.memberList.at(2).sortKey, (Key{pair("b", "b"), pair("san", "三")}));
    QCOMPARE(result.memberList.at(0).orderKey, (Key{pair("000000", "000000")}));
    // The order key is the position among the kept members, padded to six digits. Uid 5 is fifth
    // in the reply but third of those kept, hence index 2 and "000002".
    QCOMPARE(result.memberList.at(2).orderKey, (Key{pair("000002", "000002")}));
    // The typed list travels in the finish signal; the value of the ok signal stays null.
    QCOMPARE(m_ok->first().at(1), QVariant());
}

// One row per request kind, with the meta type its finish data must have. The type has to be right
// even when the reply lacks the fields of that kind.
void TestCourseManager::typedResults_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("userType");
    auto row = [](const char *name, Call call, const char *path, int type) {
        QTest::newRow(name) << call << QByteArray("/course/") + path << type;
    };
    row("monitor list", [](PCourseManager *m) { return m->requestMonitorList(1); }, "monitor/list",
        qMetaTypeId<WYXHttp::RspMonitorList>());
    row("org config", [](PCourseManager *m) { return m->requestOrgConfig(1); }, "org/config",
        qMetaTypeId<WYXHttp::RspOrgConfig>());
    row("replay report", [](PCourseManager *m) { return m->requestReplayReport("c", 1, 1); }, "replay/report",
        qMetaTypeId<WYXHttp::RspReplayReport>());
    row("praise info", [](PCourseManager *m) { return m->requestPraiseInfo("c"); }, "praise/info",
        qMetaTypeId<WYXHttp::RspPraiseInfo>());
    row("external source", [](PCourseManager *m) { return m->requestExternalSource(); }, "external/source",
        qMetaTypeId<WYXHttp::RspExternalSource>());
    row("class tool", [](PCourseManager *m) { return m->requestClassTool("c"); }, "tool",
        qMetaTypeId<WYXHttp::RspCourseTool>());
    row("card info", [](PCourseManager *m) { return m->requestCardInfo("c"); }, "tool/card/info",
        qMetaTypeId<WYXHttp::RspCardInfo>());
    row("sheet info", [](PCourseManager *m) { return m->requestSheetInfo("c"); }, "tool/sheet/info",
        qMetaTypeId<WYXHttp::RspSheetInfo>());
    row("monitor address", [](PCourseManager *m) { return m->requestMonitorAddress(); }, "monitor/addr",
        int(QMetaType::QString));
    // The value the client asked for, whatever the reply holds.
    row("dice", [](PCourseManager *m) { return m->requestDiceStart("c", 5); }, "tool/dice/start", int(QMetaType::Int));
    // Untracked kinds: the reply's message text.
    row("give praise", [](PCourseManager *m) { return m->requestGivePraise("c", 1); }, "praise/give",
        int(QMetaType::QString));
}

void TestCourseManager::typedResults()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, path);
    QFETCH(int, userType);
    // The same reply serves all rows. Its dice_value is 1 while the dice row asks for 5, so that
    // row can tell the requested value from the returned one.
    m_service.setReply(path, ok({{"addr", "rtmp://watch"}, {"dice_value", 1}}));
    const QUuid id = call(PCourseManager::getInstance());
    WAIT_OUTCOME(1);
    const QVariant data = finishOf(id);
    // Compares the exact type id, which is stricter than canConvert(): an int would convert to a
    // string but does not pass here.
    QCOMPARE(data.userType(), userType);
    if (path.endsWith("monitor/addr"))
        QCOMPARE(data.toString(), QStringLiteral("rtmp://watch"));
    else if (path.endsWith("dice/start"))
        QCOMPARE(data.toInt(), 5);
    else if (path.endsWith("praise/give"))
        QCOMPARE(data.toString(), QStringLiteral("done"));
}

// Both requests name the same course, so being stale depends on a newer request of this kind and
// not on another course id. The older one still finishes, but with the message text instead of a
// member list.
void TestCourseManager::staleMemberListGivesMessage()
{
    Reply slow = ok({{"member_list", QJsonArray{}}});
    slow.delayMs = 200;
    m_service.setReplies("/course/member/list", {slow, ok({{"member_list", QJsonArray{}}})});
    PCourseManager *manager = PCourseManager::getInstance();
    const QUuid stale = manager->requestMemberList(QStringLiteral("c1"));
    // Makes sure the first request takes the delayed reply before the second is sent.
    QTRY_COMPARE(m_service.requests().size(), 1);
    const QUuid latest = manager->requestMemberList(QStringLiteral("c1"));
    WAIT_OUTCOME(2);
    QCOMPARE(finishOf(stale), QVariant(QStringLiteral("done")));
    QVERIFY(finishOf(latest).canConvert<WYXHttp::RspMemberInfo>());
}

void TestCourseManager::coursewareUpdateGivesFilePath()
{
    m_service.setReply("/course/courseware/update",
                       ok({{"course_ware_info", QJsonObject{{"file_id", "f9"}, {"file_path", "/cloud/new.pptx"}}}}));
    const QUuid id = PCourseManager::getInstance()->requestUpdateCourseware(1, QStringLiteral("c1"),
                                                                           QStringLiteral("/cloud/new.pptx"), 0);
    WAIT_OUTCOME(1);
    QCOMPARE(m_ok->first().at(0).toUuid(), id);
    // Courseware updates hand their result over in the ok signal itself, here the file_path from
    // the reply's course_ware_info.
    QCOMPARE(m_ok->first().at(1), QVariant(QStringLiteral("/cloud/new.pptx")));
}

// A reply with a non-zero code ends in the error signal and must leave the loaded list as it was.
void TestCourseManager::errorReply()
{
    PCourseManager *manager = PCourseManager::getInstance();
    m_service.setReply("/course/list", ok(listJson(QStringLiteral("A:1"), 1)));
    manager->requestCourseList(1, 0);
    WAIT_OUTCOME(1);
    const auto list = manager->getFutureCourseList();
    m_service.setReply("/course/list", Reply::json(R"({"code":3001,"msg":"课程不存在"})"));
    const QUuid id = manager->requestCourseList(1, 0);
    WAIT_OUTCOME(2);
    QCOMPARE(m_error->size(), 1);
    QCOMPARE(m_error->first().at(0).toUuid(), id);
    QCOMPARE(m_error->first().at(1).toInt(), 3001);
    QCOMPARE(m_error->first().at(2).toString(), QStringLiteral("课程不存在"));
    // Two checks are needed: the pointer shows that the list was not replaced, the description
    // that its contents were not changed in place.
    QCOMPARE(manager->getFutureCourseList(), list);
    QCOMPARE(describe(list), QStringLiteral("A:1"));
}

// The course header must follow the current course from request to request, while the login
// headers keep their values throughout, even after uninitialize().
void TestCourseManager::sessionHeadersFollowCurrentCourse()
{
    PLoginManager::LoginInfo info;
    info.uid = 501;
    info.token = QStringLiteral("tok-501");
    info.org_id = 3;
    PLoginManager::getInstance()->setInfo(info);
    PCourseManager *manager = PCourseManager::getInstance();
    m_service.setReply("/course/info", ok({}));

    const QList<QPair<QString, QByteArray>> steps{{QStringLiteral("first"), "first"},
                                                  {QStringLiteral("second"), "second"},
                                                  {QString(), ""}};
    int outcomes = 0;
    for (const auto &step : steps) {
        // The last step has no course id and stands for leaving the course, after which the header
        // must be empty.
        if (step.first.isEmpty())
            manager->uninitialize();
        else
            manager->setCurrentCourseId(step.first);
        // The requested course differs from the current one in every step, so it cannot be
        // mistaken for the source of the header.
        manager->requestCourseInfo(QStringLiteral("other"));
        ++outcomes;
        WAIT_OUTCOME(outcomes);
        // Every step waits for its outcome before the next request, so the last recorded request
        // belongs to this step.
        const TestService::Request sent = m_service.requests().last();
        QCOMPARE(sent.header("kx-courseid"), step.second);
        QCOMPARE(sent.header("kx-uid"), QByteArray("501"));
        QCOMPARE(sent.header("kx-token"), QByteArray("tok-501"));
        QCOMPARE(sent.header("kx-orgid"), QByteArray("3"));
        QCOMPARE(manager->getRequestHeaderObject().value("kx-courseid").toString(), QString::fromLatin1(step.second));
    }
}

void TestCourseManager::currentCourseSlot()
{
    // Starts from a slot that holds no course at all, the case in which getCurrentCourse() has to
    // make one.
    QVERIFY(finishCurrentCourse());
    PCourseManager *manager = PCourseManager::getInstance();
    LogCapture log;
    const QSharedPointer<PCourse> course = manager->getCurrentCourse();
    QVERIFY(course);
    QVERIFY(course->getBaseInfo().course_id.isEmpty());
    QCOMPARE(manager->getCurrentCourse(), course);
    // The first read creates an empty course and logs this line. The second returns the same
    // object, so the line appears once although the getter ran twice.
    QCOMPARE(log.lines().filter(QStringLiteral("currentCourse is null")).size(), 1);

    QSignalSpy changed(manager, &PCourseManager::sigCurrentCourseChanged);
    manager->setCurrentCourseId(QStringLiteral("k1"));
    manager->setCurrentCourseId(QStringLiteral("k2"));
    QCOMPARE(changed.size(), 2);
    // Setting an id changes the existing course object instead of making a new one, yet the signal
    // is sent for each change. Holders of the pointer therefore see the new id.
    QCOMPARE(changed.last().first().value<QSharedPointer<PCourse>>(), course);
    QCOMPARE(manager->getCurrentCourse(), course);
    QVERIFY(manager->isCurrentCourse(QStringLiteral("k2")));
    QVERIFY(!manager->isCurrentCourse(QStringLiteral("k1")));

    // Entering with false means replay. The group replay state is separate and must stay false.
    manager->setCurrentCourseEnterType(false);
    QVERIFY(manager->isCurrentCourseReplay());
    QVERIFY(!manager->isCurrentGroupCourseReplay());
    manager->setCurrentReplaySpeed(2.0f);
    QCOMPARE(manager->getCurrentReplaySpeed(), 2.0f);
    manager->setRoomMicOpenState(true);
    QVERIFY(manager->isRoomMicOpen());
}

// An update for the current course is applied to the existing object, and a finishing one also
// empties the slot.
void TestCourseManager::pushForCurrentCourse()
{
    PCourseManager *manager = PCourseManager::getInstance();
    manager->setCurrentCourseId(QStringLiteral("p1"));
    const QSharedPointer<PCourse> course = manager->getCurrentCourse();
    QSignalSpy data(course.data(), &PCourse::sigDataChagned);

    // Status 2 does not finish the course. The extra config block shows that a push can carry more
    // than the base info and that it lands in the same object.
    QJsonObject running = courseJson(QStringLiteral("p1"), 2);
    running.insert("course_config_info", QJsonObject{{"stage_count", 3}});
    QVERIFY(pushCourseUpdate(2, running));
    QCOMPARE(data.size(), 1);
    QCOMPARE(data.first().first().toInt(), 1);
    QCOMPARE(manager->getCurrentCourse(), course);
    QCOMPARE(course->getConfigInfo().stage_count, 3);

    // The finished course still receives its last status and sends its signal before it is let go.
    // The pointer held by this test keeps it alive for the checks.
    QVERIFY(pushCourseUpdate(2, courseJson(QStringLiteral("p1"), 3)));
    QCOMPARE(data.size(), 2);
    QCOMPARE(course->getBaseInfo().course_status, 3);
    // The slot is empty: the next reader gets a fresh empty course.
    QVERIFY(manager->getCurrentCourseId().isEmpty());
    QVERIFY(manager->getCurrentCourse() != course);
}

void TestCourseManager::pushForListedCourse()
{
    PCourseManager *manager = PCourseManager::getInstance();
    // Offset 10 and total 2 do not match the two courses in any simple way, so the decrease of
    // each by one can be seen on its own.
    m_service.setReply("/course/list", ok(listJson(QStringLiteral("A:f1|B:f2"), 10, 2)));
    manager->requestCourseList(1, 0);
    WAIT_OUTCOME(1);
    const auto listed = manager->findCourseById(QStringLiteral("f2"));
    QVERIFY(listed);
    QSignalSpy data(listed.data(), &PCourse::sigDataChagned);
    QSignalSpy over(manager, &PCourseManager::sigCourseOver);
    QSignalSpy changed(manager, &PCourseManager::sigCourseListChanged);

    // Status 2 only updates the listed course: it stays in its group and sigCourseOver is not
    // sent.
    QVERIFY(pushCourseUpdate(1, courseJson(QStringLiteral("f2"), 2)));
    QCOMPARE(data.size(), 1);
    QCOMPARE(over.size(), 0);
    QCOMPARE(describe(manager->getFutureCourseList()), QStringLiteral("A:f1|B:f2"));

    // Status 3 removes the course. Group B held nothing but f2, so the group goes as well, leaving
    // "A:f1", with the offset going from 10 to 9 and the total from 2 to 1.
    QVERIFY(pushCourseUpdate(1, courseJson(QStringLiteral("f2"), 3)));
    QCOMPARE(describe(manager->getFutureCourseList()), QStringLiteral("A:f1"));
    QCOMPARE(manager->getFutureCourseList()->getOffset(), 9);
    QCOMPARE(manager->getFutureCourseList()->getTotalCount(), 1);
    QCOMPARE(over.size(), 1);
    QCOMPARE(over.first().first().toString(), QStringLiteral("f2"));
    QCOMPARE(changed.size(), 1);
    // The course sends its own signal for the finishing push too, although it is no longer in the
    // list.
    QCOMPARE(data.size(), 2);
    // The current course is a separate object: not touched by another course's push.
    QVERIFY(manager->getCurrentCourseId().isEmpty());
}

void TestCourseManager::pushForUnknownCourse()
{
    PCourseManager *manager = PCourseManager::getInstance();
    manager->setCurrentCourseId(QStringLiteral("cur"));
    LogCapture log;
    QVERIFY(pushCourseUpdate(4, courseJson(QStringLiteral("zz"), 3)));
    // The log line holds the whole course object as compact JSON. QJsonObject keeps its keys
    // sorted, so the text can be compared literally.
    QVERIFY(log.contains(QStringLiteral(
        "course is not found:course_id=zz,update_type=4,obj={\"course_base_info\":{\"course_id\":\"zz\",\"course_status\":3}}")));
    // Drops the lines of the first push, so the checks below can match only what the second one
    // writes.
    log.clear();
    // An empty update is for no course, not for an empty current one.
    manager->uninitialize();
    // Reading the current course here creates one with an empty id. The update has no id either,
    // so a bare comparison of ids would take the two for the same course; the spy shows that the
    // course is left alone.
    QSignalSpy data(manager->getCurrentCourse().data(), &PCourse::sigDataChagned);
    QVERIFY(pushCourseUpdate(2, QJsonObject()));
    QCOMPARE(data.size(), 0);
    QVERIFY(log.contains(QStringLiteral("obj is empty")));
    QVERIFY(log.contains(QStringLiteral("course is not found:course_id=,update_type=2,obj={}")));
}

// uninitialize() ends the stay in a course: it replaces the current course and drops the layout,
// but keeps the list already loaded.
void TestCourseManager::uninitializeKeepsLists()
{
    PCourseManager *manager = PCourseManager::getInstance();
    m_service.setReply("/course/list", ok(listJson(QStringLiteral("A:u1"), -1, 1)));
    manager->requestCourseList(1, 0);
    WAIT_OUTCOME(1);
    const auto future = manager->getFutureCourseList();
    manager->setCurrentCourseId(QStringLiteral("u1"));
    manager->setCurrentCourseFlag(true);
    // The 4 is the value getBigViewRect() looks up, so the failed lookup further down shows that
    // this layout is gone.
    manager->setBigViewLayout(QSharedPointer<const PBigViewLayout>::create(PBigViewLayout{PBigViewEntry{4}}));
    const auto before = manager->getCurrentCourse();

    LogCapture log;
    manager->uninitialize();
    QVERIFY(log.contains(QStringLiteral("Enter")));
    // The duration differs from run to run, hence the pattern. Exactly one match is wanted, since
    // the function is called once.
    QVERIFY(log.lines().filter(QRegularExpression(QStringLiteral("Leave,\\d+ms"))).size() == 1);
    QVERIFY(manager->getCurrentCourse() != before);
    QVERIFY(manager->getCurrentCourseId().isEmpty());
    // Read from the fresh course, so state set on the previous one must not carry over.
    QVERIFY(!manager->getCurrentCourse()->getInfo().autoSpeakWhenHandup);
    QCOMPARE(manager->getFutureCourseList(), future);
    PBigViewEntry entry;
    QVERIFY(!manager->getBigViewRect(4, entry));
    // The old course object lives on for whoever holds it.
    QCOMPARE(before->getBaseInfo().course_id, QStringLiteral("u1"));
}

// The configured size counts only if both sides are larger than the fallback, which is 384x216 for
// big and 192x108 for small.
void TestCourseManager::courseVideoSize_data()
{
    QTest::addColumn<bool>("hasCourse");
    QTest::addColumn<bool>("big");
    QTest::addColumn<QSize>("configured");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("big configured") << true << true << QSize(1280, 720) << QSize(1280, 720);
    QTest::newRow("big too flat") << true << true << QSize(1280, 200) << QSize(384, 216);
    // 216 equals the fallback height and is still refused, so the comparison is strict.
    QTest::newRow("big equal height") << true << true << QSize(1280, 216) << QSize(384, 216);
    QTest::newRow("small configured") << true << false << QSize(320, 180) << QSize(320, 180);
    // The height of 500 would do, but the width of 100 is below 192, and then the whole size is
    // replaced, not just the side that is too small.
    QTest::newRow("small too narrow") << true << false << QSize(100, 500) << QSize(192, 108);
    QTest::newRow("no course, big") << false << true << QSize() << QSize(384, 216);
    QTest::newRow("no course, small") << false << false << QSize() << QSize(192, 108);
}

void TestCourseManager::courseVideoSize()
{
    QFETCH(bool, hasCourse);
    QFETCH(bool, big);
    QFETCH(QSize, configured);
    QFETCH(QSize, expected);
    PCourseManager *manager = PCourseManager::getInstance();
    if (hasCourse) {
        // The course must be current before the push, otherwise the update would not be matched to
        // it. courseJson's default status of 1 keeps it in the slot.
        manager->setCurrentCourseId(QStringLiteral("v1"));
        QJsonObject update = courseJson(QStringLiteral("v1"));
        // Builds the keys big_width and big_height or their small_ counterparts, so a row
        // configures only the size it asks for.
        const QString prefix = big ? QStringLiteral("big_") : QStringLiteral("small_");
        update.insert("course_config_info",
                      QJsonObject{{prefix + "width", configured.width()}, {prefix + "height", configured.height()}});
        QVERIFY(pushCourseUpdate(2, update));
    } else {
        QVERIFY(finishCurrentCourse());
    }
    // Capturing starts after the setup, so lines logged while preparing the slot cannot disturb
    // the checks.
    LogCapture log;
    QCOMPARE(manager->getCourseVideoSize(big), expected);
    QVERIFY(log.contains(QStringLiteral("size=")));
    // With an empty slot the size has to be found without going through the path that creates a
    // course, which would log this line.
    if (!hasCourse)
        QVERIFY(!log.contains(QStringLiteral("currentCourse is null")));
}

void TestCourseManager::bigViewLayout()
{
    PCourseManager *manager = PCourseManager::getInstance();
    PBigViewEntry entry;
    // An arbitrary marker: a failed lookup must return false and leave the caller's entry
    // untouched.
    entry.x = 77;
    QVERIFY(!manager->getBigViewRect(3, entry));
    QCOMPARE(entry.x, 77);
    // The first number of an entry is the one looked up. 3 occurs twice, and the first entry wins:
    // x is 10 and width 300, not 99 and 2.
    PBigViewLayout layout{{3, 10, 20, 0, 1, 300, 200, 0}, {5, 1, 1, 1, 1, 1, 1, 1}, {3, 99, 99, 2, 2, 2, 2, 2}};
    manager->setBigViewLayout(QSharedPointer<const PBigViewLayout>::create(layout));
    QVERIFY(manager->getBigViewRect(3, entry));
    QCOMPARE(entry.x, 10);
    QCOMPARE(entry.width, 300);
    QVERIFY(!manager->getBigViewRect(8, entry));
    // Still the value from the successful lookup before, since 8 is not in the layout.
    QCOMPARE(entry.x, 10);
    manager->resetBigViewLayout();
    QVERIFY(!manager->getBigViewRect(3, entry));
}

// The signal reports whether sharing or receiving is going on, not the single flag that was set.
void TestCourseManager::screenShareStatus()
{
    PCourseManager *manager = PCourseManager::getInstance();
    QSignalSpy status(manager, &PCourseManager::sigScreenStatusChanged);
    manager->setScreenShareReceiving(true);
    manager->setScreenSharing(true);
    manager->setScreenShareReceiving(false);
    QVERIFY(manager->isScreenSharing());
    QVERIFY(!manager->isScreenShareReceiving());
    manager->setScreenSharing(false);
    QList<bool> seen;
    for (const QList<QVariant> &args : qAsConst(status))
        seen << args.first().toBool();
    // Receiving on gives true, sharing on gives true, receiving off still gives true because
    // sharing continues, and sharing off gives false. The signal is thus sent for each of these
    // four calls, even where the combined state stays the same.
    QCOMPARE(seen, (QList<bool>{true, true, true, false}));
    QVERIFY(!manager->isScreenShareActive());
}

// Runs the tests with a QCoreApplication, which supplies the event loop for network and timers
// without needing a display. The moc include after it is required because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCourseManager)
#include "tst_coursemanager.moc"
