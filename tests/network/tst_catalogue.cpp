/*
 * Walks through the request factories of the auth, client, netdisk, user and course actions and
 * checks what they put on the wire. A table row holds a factory, the type number, the path and the
 * body; the test builds the action, inspects it, then sends it through a TestRequester to a
 * TestService and compares the recorded request byte for byte. Two further tests cover what the
 * table does not: the exact text of an empty body, and a photo upload whose body is raw bytes.
 */
#include "pauthrequestaction.h"
#include "pclientrequestaction.h"
#include "pcourserequestaction.h"
#include "pnetdiskrequestaction.h"
#include "puserrequestaction.h"
#include "roadtestactions.h"
#include "serverconfig.h"
#include "testservice.h"

#include <QJsonDocument>
#include <QtTest>

#include <functional>

using Factory = std::function<PWyxBaseRequestAction *()>;
// Lets the factory travel through the QVariant cells of the test table; it must be at global
// scope.
Q_DECLARE_METATYPE(Factory)

namespace {
// The body as it is on the wire for a compact JSON text: Qt's indented form, keys sorted.
QByteArray indented(const char *compact)
{
    // Since the text is parsed and written again, key order and spacing in the table are free.
    // Text that does not parse gives an empty result, so a typo in a row fails the body
    // comparison.
    return QJsonDocument::fromJson(compact).toJson(QJsonDocument::Indented);
}
} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void requests_data();
    void requests();
    void emptyObjectIsWrittenNotLeftOut();
    void photoUploadSendsRawBytesWithFileKey();

private:
    TestService m_service;
};

void TestCatalogue::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    // Actions build their URL from this base, so it has to be set before requests() asks one for
    // requestUrl().
    KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
}

// Arguments in a row are chosen to differ where possible, so that a factory which swaps two of
// them produces a visibly different body. The type number is checked on its own as well, because
// it selects the path.
void TestCatalogue::requests_data()
{
    QTest::addColumn<Factory>("factory");
    QTest::addColumn<int>("funType");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");

    using A = PAuthRequestAction;
    using C = PClientRequestAction;
    using N = PNetDiskRequestAction;
    using U = PUserRequestAction;
    using K = PCourseRequestAction;

    // Taking a Factory parameter turns each lambda into the declared column type; streaming a bare
    // lambda would deduce a different type. The path and body are converted here for the same
    // reason.
    auto row = [](const char *name, Factory f, int type, const char *path, const char *body) {
        QTest::newRow(name) << f << type << QByteArray(path) << indented(body);
    };

    row("auth login/pwd", [] { return A::createLoginPwd({"139", "e10adc39"}); }, 1, "/user/auth/login/pwd",
        R"({"phone":"139","pwd":"e10adc39"})");
    // An empty string is still written as "code":"" and not omitted.
    row("auth login/msg with empty code", [] { return A::createLoginMsg({"139", ""}); }, 2, "/user/auth/login/msg",
        R"({"code":"","phone":"139"})");
    row("auth login/token", [] { return A::createLoginToken({"139", "t0k"}); }, 3, "/user/auth/login/token",
        R"({"phone":"139","token":"t0k"})");
    row("auth reset/pwd", [] { return A::createResetPwd({"139", "4321", "ab12"}); }, 4, "/user/auth/reset/pwd",
        R"({"code":"4321","phone":"139","pwd":"ab12"})");
    row("auth msg/code", [] { return A::createMsgCode({"139", "2"}); }, 5, "/user/auth/msg/code",
        R"({"biz_type":"2","phone":"139"})");
    row("auth keepalive", [] { return A::createKeepalive(); }, 6, "/user/auth/keepalive", "{}");

    // Only four fields are set. The expected body also lists extra_data and param1 to param3 as
    // empty strings, so unset fields are sent too.
    row("client event/report", [] {
        WYXHttp::ReqEventReport r;
        r.event_id = 12;
        r.uid = 7;
        r.room_id = 99;
        r.course_id = "c1";
        return C::createEventReport(r);
    }, 1, "/event/report",
        R"({"course_id":"c1","event_id":12,"extra_data":"","param1":"","param2":"","param3":"","room_id":99,"uid":7})");
    row("client url/config", [] { return C::createUrlConfig({{"help", "about"}}); }, 2, "/client/url/config",
        R"({"key":["help","about"]})");
    // No names still gives a "key" member, holding an empty array.
    row("client url/config without names", [] { return C::createUrlConfig({}); }, 2, "/client/url/config",
        R"({"key":[]})");

    row("netdisk dir/cd", [] { return N::createDirCd("/a", 1); }, 1, "/netdisk/dir/cd",
        R"({"path":"/a","public_mode":1})");
    row("netdisk dir/create", [] { return N::createDirCreate("/a/b", 0); }, 2, "/netdisk/dir/create",
        R"({"path":"/a/b","public_mode":0})");
    // Id "9" stays ahead of "3": keys inside an object are sorted, but array entries keep the
    // caller's order.
    row("netdisk del keeps entry order", [] {
        return N::createDel({{"9", "/z", 0, 1}, {"3", "/a", 1, 0}});
    }, 3, "/netdisk/del",
        R"({"list":[{"file_mode":1,"id":"9","path":"/z","public_mode":0},{"file_mode":0,"id":"3","path":"/a","public_mode":1}]})");
    row("netdisk file/info", [] { return N::createFileInfo("/f.pdf", 1); }, 4, "/netdisk/file/info",
        R"({"path":"/f.pdf","public_mode":1})");
    // Here a flag precedes its path: source 1 and "/s", then destination 0 and "/d".
    // PCloudDiskManager::requestMoveFile takes both paths first, so calls cannot be copied from
    // one to the other.
    row("netdisk file/move", [] { return N::createFileMove(1, "/s", 0, "/d"); }, 5, "/netdisk/file/move",
        R"({"dest_path":"/d","dest_public":0,"src_path":"/s","src_public":1})");
    // auto_create_dir is true in the body although the caller passes no such argument; the factory
    // adds it.
    row("netdisk file/upload", [] { return N::createFileUpload("/up", 0, "a.png", "md5", 2048); }, 6,
        "/netdisk/file/upload",
        R"({"auto_create_dir":true,"file_md5":"md5","file_name":"a.png","file_size":2048,"path":"/up","public_mode":0})");
    row("netdisk source/info", [] { return N::createSourceInfo(); }, 8, "/netdisk/source/info", "{}");
    // Built directly from the type, since there is no factory for it. The type alone yields the
    // path, and with no fields set the body is an empty object.
    row("netdisk search has a path, no factory", [] { return new N(N::TYPE_SEARCH); }, 7, "/netdisk/search", "{}");
    row("netdisk rename", [] { return N::createRename("5", "/new", 1, 2); }, 9, "/netdisk/rename",
        R"({"file_mode":2,"id":"5","path":"/new","public_mode":1})");

    row("user update", [] { return U::createUpdate("Nick"); }, 2, "/user/update", R"({"nick_name":"Nick"})");
    // 4294967295 is the largest unsigned 32-bit value. Passing it through a signed int would write
    // -1.
    row("user batch/query unsigned uids", [] { return U::createBatchQuery({1, 4294967295u}); }, 3,
        "/user/batch/query", R"({"uids":[1,4294967295]})");
    row("user org/list", [] { return U::createOrgList(); }, 4, "/user/org/list", "{}");
    row("user org/update", [] { return U::createOrgUpdate(42); }, 5, "/user/org/update", R"({"org_id":42})");

    row("course create", [] { return K::createCreate(); }, 1, "/course/create", "{}");
    row("course finish", [] { return K::createFinish("c9"); }, 2, "/course/finish", R"({"course_id":"c9"})");
    row("course group/list", [] { return K::createGroupList("c9", {3, 4}); }, 3, "/course/group/list",
        R"({"course_id":"c9","uids":[3,4]})");
    // The first argument is the type and the second the offset, so (2, 20) must not come out as
    // type 20.
    row("course list", [] { return K::createList(2, 20); }, 4, "/course/list", R"({"offset":20,"type":2})");
    row("course info", [] { return K::createInfo("c9"); }, 5, "/course/info", R"({"course_id":"c9"})");
    row("course record/info", [] { return K::createRecordInfo("c9"); }, 6, "/course/record/info",
        R"({"course_id":"c9"})");
    row("course room/connect", [] { return K::createRoomConnect("c9", "inv"); }, 7, "/course/room/connect",
        R"({"course_id":"c9","invitation_code":"inv"})");
    // Progress comes before the replay id: 300 is replay_progress and 8 is replay_id.
    row("course replay/report", [] { return K::createReplayReport("c9", 300, 8); }, 8, "/course/replay/report",
        R"({"course_id":"c9","replay_id":8,"replay_progress":300})");
    // The flag is nested under device_data and stays a JSON boolean, unlike public_mode, which is
    // a number.
    row("course room/echo/report boolean", [] { return K::createRoomEchoReport("c9", true); }, 9,
        "/course/room/echo/report", R"({"course_id":"c9","device_data":{"headset":true}})");
    row("course member/list", [] { return K::createMemberList("c9"); }, 10, "/course/member/list",
        R"({"course_id":"c9"})");
    row("course courseware/update", [] { return K::createCoursewareUpdate(1, "c9", "/p.pdf", 1); }, 11,
        "/course/courseware/update", R"({"course_id":"c9","operate_type":1,"path":"/p.pdf","public_mode":1})");
    row("course monitor/addr", [] { return K::createMonitorAddr(); }, 12, "/course/monitor/addr", "{}");
    row("course monitor/list", [] { return K::createMonitorList(5); }, 13, "/course/monitor/list",
        R"({"org_id":5})");
    row("course org/config", [] { return K::createOrgConfig(5); }, 14, "/course/org/config", R"({"org_id":5})");
    // 3000000000 exceeds the signed 32-bit limit of 2147483647; a signed conversion would send
    // -1294967296.
    row("course praise/give", [] { return K::createPraiseGive("c9", 3000000000u); }, 16, "/course/praise/give",
        R"({"course_id":"c9","uid":3000000000})");
    row("course praise/info", [] { return K::createPraiseInfo("c9"); }, 17, "/course/praise/info",
        R"({"course_id":"c9"})");
    row("course external/source", [] { return K::createExternalSource(); }, 18, "/course/external/source", "{}");
    row("course tool", [] { return K::createTool("c9"); }, 19, "/course/tool", R"({"course_id":"c9"})");
    row("course tool/destroy", [] { return K::createToolDestroy("c9", 4); }, 20, "/course/tool/destroy",
        R"({"course_id":"c9","tool_type":4})");
    row("course tool/card/info", [] { return K::createToolCardInfo("c9"); }, 21, "/course/tool/card/info",
        R"({"course_id":"c9"})");
    // The first list holds the options and the second the results; their different lengths reveal
    // a swap.
    row("course tool/card/prepare", [] { return K::createToolCardPrepare("c9", {"A", "B"}, {"B"}); }, 22,
        "/course/tool/card/prepare", R"({"card_option":["A","B"],"card_result":["B"],"course_id":"c9"})");
    row("course tool/card/commit", [] { return K::createToolCardCommit("c9", 2, "A"); }, 23,
        "/course/tool/card/commit", R"({"answer_result":"A","course_id":"c9","sequence":2})");
    row("course tool/sheet/info", [] { return K::createToolSheetInfo("c9"); }, 24, "/course/tool/sheet/info",
        R"({"course_id":"c9"})");
    row("course tool/sheet/start", [] { return K::createToolSheetStart("c9"); }, 25, "/course/tool/sheet/start",
        R"({"course_id":"c9"})");
    row("course tool/sheet/end", [] { return K::createToolSheetEnd("c9", {7, 8}); }, 26, "/course/tool/sheet/end",
        R"({"course_id":"c9","user_list":[7,8]})");
    row("course tool/buzzer/commit", [] { return K::createToolBuzzerCommit("c9", 2); }, 27,
        "/course/tool/buzzer/commit", R"({"course_id":"c9","user_role":2})");
    row("course tool/buzzer/choice", [] { return K::createToolBuzzerChoice("c9", 11); }, 28,
        "/course/tool/buzzer/choice", R"({"course_id":"c9","uid":11})");
    row("course tool/counter/start", [] { return K::createToolCounterStart("c9", 60); }, 29,
        "/course/tool/counter/start", R"({"counter_value":60,"course_id":"c9"})");
    row("course tool/dice/start", [] { return K::createToolDiceStart("c9", 6); }, 30, "/course/tool/dice/start",
        R"({"course_id":"c9","dice_value":6})");
    // The blue group leaves pk_result and user_list unset, and they must still be written as 0 and
    // []. Groups keep the order red, blue.
    row("course tool/pk", [] {
        WYXHttp::PKResultInfo pk;
        pk.course_id = "c9";
        pk.start_time = 100;
        pk.end_time = 200;
        WYXHttp::PKResultGroupInfo red;
        red.group_id = 1;
        red.group_name = "red";
        red.pk_result = 1;
        red.user_list = {5, 6};
        WYXHttp::PKResultGroupInfo blue;
        blue.group_id = 2;
        blue.group_name = "blue";
        pk.group_list = {red, blue};
        return K::createToolPk(pk);
    }, 31, "/course/tool/pk",
        R"({"course_id":"c9","end_time":200,"group_list":[{"group_id":1,"group_name":"red","pk_result":1,"user_list":[5,6]},{"group_id":2,"group_name":"blue","pk_result":0,"user_list":[]}],"start_time":100})");
    // Type 15 has no path of its own, so the request goes to the bare base URL with an empty
    // object as its body. The numbering in the rows above skips from 14 to 16.
    row("course type 15 goes to the base URL", [] { return new K(15); }, 15, "/", "{}");
    row("user unknown type goes to the base URL", [] { return new U(0); }, 0, "/", "{}");
}

void TestCatalogue::requests()
{
    QFETCH(Factory, factory);
    QFETCH(int, funType);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);

    // This class has no init(), so each row clears the service itself; otherwise the count of one
    // request below would include earlier rows.
    m_service.clear();
    m_service.setReply(path, TestService::Reply::json(R"({"code":0})"));
    // The action is inspected only before startRequest() and not touched or deleted by the test
    // afterwards.
    PWyxBaseRequestAction *action = factory();
    QCOMPARE(action->httpType(), int(PRequesDefines::HTTP_POST));
    QCOMPARE(action->maxRetryTime(), 1);
    QCOMPARE(action->data().requestInfo.id.funType, funType);
    // The base URL already ends in a slash, so the leading one of the path is cut: "/course/list"
    // adds "course/list", and "/" adds nothing.
    QCOMPARE(action->requestUrl(), m_service.httpsUrl() + QString::fromLatin1(path.mid(1)));

    TestRequester requester;
    requester.startRequest(action);
    // Waits in the event loop for the verdict. The requester is a local object, so it has to stay
    // in scope until this has finished.
    QTRY_COMPARE(requester.results.size(), 1);
    QVERIFY(requester.verdicts.first());
    // Counts requests on all paths, so a resend or a stray call to another address would fail
    // here.
    QCOMPARE(m_service.requests().size(), 1);
    const TestService::Request sent = m_service.requests().first();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.path, path);
    QCOMPARE(sent.body, body);
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    // The exchange handed to the requester keeps a copy of the posted body, which must equal what
    // the service received.
    QCOMPARE(requester.results.first().requestInfo.post_array, body);
}

void TestCatalogue::emptyObjectIsWrittenNotLeftOut()
{
    // This action is never started, so the test owns it and the unique_ptr deletes it.
    std::unique_ptr<PCourseRequestAction> action(PCourseRequestAction::createMonitorAddr());
    // Even with no fields the body is the indented form of an empty object, four bytes with the
    // line breaks, and not an empty byte array.
    QCOMPARE(action->postData(), QByteArray("{\n}\n"));
    std::unique_ptr<PCourseRequestAction> finish(PCourseRequestAction::createFinish(QStringLiteral("c1")));
    // Shows the layout the table comparisons rely on: four spaces of indent and a final line
    // break.
    QCOMPARE(finish->postData(), QByteArray("{\n    \"course_id\": \"c1\"\n}\n"));
}

void TestCatalogue::photoUploadSendsRawBytesWithFileKey()
{
    m_service.clear();
    m_service.setReply("/user/photo/upload", TestService::Reply::json(R"({"code":0})"));
    // The length is given because the data contains zero bytes. Without it the constructor would
    // stop at the first one, after 8 of the 13 bytes.
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0raw", 13);
    TestRequester requester;
    requester.startRequest(PUserRequestAction::createPhotoUpload(png, QStringLiteral("avatar_0f1e.png")));
    QTRY_COMPARE(requester.results.size(), 1);
    const TestService::Request sent = m_service.requests().first();
    QCOMPARE(sent.path, QByteArray("/user/photo/upload"));
    // The bytes arrive unchanged, zero bytes included, with no JSON around them; the file name
    // travels in the header checked next.
    QCOMPARE(sent.body, png);
    QCOMPARE(sent.header("X-Key-Filekey"), QByteArray("avatar_0f1e.png"));
    // The content type stays application/json even for this raw body.
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    QVERIFY(!sent.header("kx-appid").isEmpty());
    // The position counts, not just the presence: the key header must directly follow Connection.
    // If the key header were missing, indexOf would give -1, which the right-hand side can never
    // be, as it is at least 0.
    QCOMPARE(sent.headerNames().indexOf("X-Key-Filekey"), sent.headerNames().indexOf("Connection") + 1);
}

// Runs the tests with a QCoreApplication, enough for the event loop that QTRY_COMPARE and the
// network need.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
