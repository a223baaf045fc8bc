// The demo service as the program meets it: started as a process by the fixture, named by
// TAVRIN_SERVICE_FILE before the server configuration exists, its authority trusted on every
// TLS road by the program's own start-up step.
#include "demoserviceprocess.h"
#include "globalnetworkmanager.h"
#include "httphelperbase.h"
#include "httpreply.h"
#include "klocale.h"
#include "ploginmanager.h"
#include "pwebsocketmanager.h"
#include "reliable.h"
#include "roompuppet.h"
#include "roomcore.h"
#include "roomticket.h"
#include "serverconfig.h"
#include "servicetrust.h"
#include "temphome.h"
#include "testservice.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace KX;

namespace {
// Tallies what the libcurl road reports: a reply counts in replies and a transport failure in
// netErrors, so a test waits on the counter it expects to move. Requests hold a pointer to it, so
// a test must see each request's outcome before the object goes out of scope.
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
        // Replaced, not appended: body is that of the latest reply, and a transport failure leaves
        // the former one in place.
        body = reply->response();
    }
    void handleNetError(HttpReply *) override { ++netErrors; }
};

// A missing or non-object "data" gives an empty object, so longer chains of value() calls end in
// defaults such as 0 or an empty string instead of failing on the way.
QJsonObject data(const QJsonObject &reply) { return reply.value(QStringLiteral("data")).toObject(); }
} // namespace

// One service process serves nearly all tests here, and QtTest runs the slots in the order they
// are declared, so what one test changes the next one meets. The tool and card tests need c-1002
// still open, finishEndsTheCourse uses up c-1004, the held-class test uses up c-1002, and the last
// slot ends the process. Tests that need other start options run a DemoServiceProcess of their
// own.
class TestDemoService : public QObject
{
    Q_OBJECT
private:
    // Declared first, so it is built before the service and the TLS server and destroyed after
    // them.
    TempHome m_home;
    DemoServiceProcess m_demo;
    // The counterpart for the TLS test: a server whose certificate the installed authority does
    // not cover, so connections to it have to fail.
    TestService m_untrusted{TestCertificates::Untrusted};

    // Read from the fixture instead of repeated as a literal, so the sign-ins follow the account
    // the service really offers.
    QString phone() const { return m_demo.account().value(QStringLiteral("phone")).toString(); }
    QString password() const { return m_demo.account().value(QStringLiteral("password")).toString(); }

private slots:
    // The order matters: the description file comes with the started service, the variable must
    // name it before the trust step and the first look at the server configuration, and the
    // network thread starts after both. If a check fails here, QtTest skips the test functions.
    void initTestCase()
    {
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
        QFile description(m_demo.descriptionFile());
        // The mask keeps just the group and other bits, and nothing may remain: mode 0600 gives an
        // empty set and passes, while 0640 leaves ReadGroup and fails.
        QCOMPARE(description.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        qputenv("TAVRIN_SERVICE_FILE", m_demo.descriptionFile().toUtf8());
        QVERIFY(InstallServiceTrust());
        // Shows that the configuration took its address from the description file; without this
        // the sign-ins below could go to some other server.
        QCOMPARE(ServerConfig::GetInstance().GetApiBaseUrl(), m_demo.apiUrl());
        QVERIFY2(m_untrusted.start(), qPrintable(m_untrusted.errorString()));
        Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
        reliable_set_timing(60000, 3, 50, 2000);
        // Started after the trust step, so no transfer on this thread runs before the demo's
        // authority is known.
        GlobalNetworkManager::instance()->startThread();
    }
    // Runs after failed tests too, so a push connection that a broken-off test left open is closed
    // before the network thread stops.
    void cleanupTestCase()
    {
        PWebSocketManager::getInstance()->logout();
        GlobalNetworkManager::instance()->exitThread();
    }

    // Each refused row spoils one credential and keeps the other right. Both expect 1001, so the
    // answer does not tell whether the phone or the password was wrong.
    void passwordSignIn_data()
    {
        QTest::addColumn<bool>("rightPhone");
        QTest::addColumn<bool>("rightPassword");
        QTest::addColumn<int>("code");
        QTest::newRow("the demo account") << true << true << 0;
        QTest::newRow("wrong password") << true << false << 1001;
        QTest::newRow("unknown phone") << false << true << 1001;
    }
    // Signs in through the program's own login manager and listens for both outcomes; the row's
    // code says which of the two signals has to come.
    void passwordSignIn()
    {
        QFETCH(bool, rightPhone);
        QFETCH(bool, rightPassword);
        QFETCH(int, code);
        PLoginManager *login = PLoginManager::getInstance();
        // The manager is shared by the whole process. Without this reset the token of the first
        // row would still be there when a refused row checks that it is empty.
        login->setInfo(PLoginManager::LoginInfo());
        QSignalSpy ok(login, &PLoginManager::sigLoginUserOk);
        QSignalSpy error(login, &PLoginManager::sigLoginUserError);
        const QUuid id = login->loginByPassword(rightPhone ? phone() : QStringLiteral("13900000000"),
                                                rightPassword ? password() : QStringLiteral("not-it"), false);
        // Waiting for the sum ends the wait with whichever signal comes first, so an unexpected
        // refusal shows at once and not after 15 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(ok.size() + error.size(), 1, 15000);
        if (code == 0) {
            // The id returned by the call comes back in the signal, which ties the outcome to this
            // sign-in and not to an earlier one.
            QCOMPARE(ok.first().first().toUuid(), id);
            QCOMPARE(login->getInfo().phone, phone());
            QCOMPARE(login->getInfo().uid, 10001);
            QCOMPARE(login->getInfo().org_name, QStringLiteral("示范学校"));
            QCOMPARE(login->getInfo().token.size(), 32);
        } else {
            QCOMPARE(error.first().at(0).toUuid(), id);
            QCOMPARE(error.first().at(1).toInt(), code);
            // A refusal must not leave a token behind, or the program would look signed in.
            QVERIFY(login->getInfo().token.isEmpty());
        }
    }

    void smsCodeSignIn_data()
    {
        QTest::addColumn<bool>("rightCode");
        QTest::addColumn<int>("code");
        QTest::newRow("the demo code") << true << 0;
        QTest::newRow("wrong code") << false << 1003;
    }
    // Two requests share the same pair of signals: the first asks for the code, the second signs
    // in with it. The counts therefore add up over both.
    void smsCodeSignIn()
    {
        QFETCH(bool, rightCode);
        QFETCH(int, code);
        PLoginManager *login = PLoginManager::getInstance();
        login->setInfo(PLoginManager::LoginInfo());
        QSignalSpy ok(login, &PLoginManager::sigLoginUserOk);
        QSignalSpy error(login, &PLoginManager::sigLoginUserError);
        login->requestVerifyCode(phone(), 1);
        // This first success belongs to the code request. It must be in before the sign-in is
        // sent, or the two successes could not be told apart.
        QTRY_COMPARE_WITH_TIMEOUT(ok.size(), 1, 15000);
        QCOMPARE(ok.first().at(1).toInt(), 60); // seconds until the next code
        const QString sms = m_demo.account().value(QStringLiteral("sms_code")).toString();
        login->loginByVerifyCode(phone(), rightCode ? sms : QStringLiteral("000000"));
        // Two outcomes in total: the code request's success and the sign-in's result. The right
        // code gives 2 + 0, the wrong one 1 + 1.
        QTRY_COMPARE_WITH_TIMEOUT(ok.size() + error.size(), 2, 15000);
        if (code == 0)
            QCOMPARE(login->getInfo().token.size(), 32);
        else
            QCOMPARE(error.first().at(1).toInt(), code);
    }

    // Checks the token on two roads: as the "kx-token" header of a direct request, and through the
    // program's own token sign-in.
    void sessionTokenIsChecked()
    {
        const QString token = m_demo.signIn();
        QVERIFY(!token.isEmpty());
        const QJsonObject alive = m_demo.post(QStringLiteral("user/auth/keepalive"), {}, {{"kx-token", token.toLatin1()}});
        // The default -1 stands for a missing code. With plain toInt() an answer without a code
        // would read as 0 and pass for success.
        QCOMPARE(alive.value(QStringLiteral("code")).toInt(-1), 0);
        QCOMPARE(data(alive).value(QStringLiteral("token")).toString(), token);
        // JSON numbers are doubles, so the time is cast to whole seconds first. The service's
        // clock may be up to 59 seconds off in either direction.
        QVERIFY(qAbs(qint64(data(alive).value(QStringLiteral("server_now_ts")).toDouble())
                     - QDateTime::currentSecsSinceEpoch()) < 60);

        // No token, one that was never issued, and the valid one in capitals; the last shows that
        // the comparison minds upper and lower case.
        for (const QByteArray &wrong : {QByteArray(), QByteArray("not-issued"), token.toLatin1().toUpper()}) {
            const QJsonObject refused = m_demo.post(QStringLiteral("user/auth/keepalive"), {}, {{"kx-token", wrong}});
            QCOMPARE(refused.value(QStringLiteral("code")).toInt(), 7);
            // A refusal carries its code alone, so no session data reaches a caller without a
            // valid token.
            QVERIFY(!refused.contains(QStringLiteral("data")));
        }

        // The program's token sign-in with a token the service never issued.
        PLoginManager *login = PLoginManager::getInstance();
        QSignalSpy error(login, &PLoginManager::sigLoginUserError);
        // The made-up token has 32 characters like an issued one, so it is refused for being
        // unknown and not for its length.
        login->loginByToken(phone(), QStringLiteral("0123456789abcdef0123456789abcdef"));
        QTRY_COMPARE_WITH_TIMEOUT(error.size(), 1, 15000);
        QCOMPARE(error.first().at(1).toInt(), 7);
    }

    // A course's record by its id: the account's own courses and the monitored ones a
    // supervisor enters.
    void courseRecordsById_data()
    {
        // Status -1 marks the rows that expect no record. An empty id is answered just like an
        // unknown one, with 1101.
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("status");
        QTest::newRow("own") << "c-1001" << 0 << 1;
        QTest::newRow("monitored") << "c-2003" << 0 << 1;
        QTest::newRow("unknown") << "c-9999" << 1101 << -1;
        QTest::newRow("no id") << "" << 1101 << -1;
    }
    void courseRecordsById()
    {
        QFETCH(QString, id);
        QFETCH(int, code);
        QFETCH(int, status);
        // Every row signs in afresh, so it does not depend on a token from another row.
        const QString token = m_demo.signIn();
        const QJsonObject reply = m_demo.post(QStringLiteral("course/info"), {{QStringLiteral("course_id"), id}},
                                              {{"kx-token", token.toLatin1()}});
        QCOMPARE(reply.value(QStringLiteral("code")).toInt(-1), code);
        // A refused request has no record to look at, so its row ends with the code check.
        if (status < 0)
            return;
        // The record sits two levels below "data". If either level is missing, base is empty and
        // the id comparison after it fails.
        const QJsonObject base = data(reply).value(QStringLiteral("course_info")).toObject()
                                     .value(QStringLiteral("course_base_info")).toObject();
        QCOMPARE(base.value(QStringLiteral("course_id")).toString(), id);
        QCOMPARE(base.value(QStringLiteral("course_status")).toInt(), status);
        QVERIFY(!base.value(QStringLiteral("course_name")).toString().isEmpty());
    }

    // Each account signs in as itself, and a session's token signs in only its own account.
    void everyAccountHasItsOwnSession()
    {
        // Guards first() below, which must not be called on an empty array.
        QVERIFY(!m_demo.otherAccounts().isEmpty());
        const QJsonObject student = m_demo.otherAccounts().first().toObject();
        const QString token = m_demo.signIn(student);
        QCOMPARE(token.size(), 32);
        // Keeps the student's token and varies the phone, so the two calls below differ only in
        // whose account is claimed.
        const auto tokenSignIn = [&](const QString &phone) {
            return m_demo.post(QStringLiteral("user/auth/login/token"), {{"phone", phone}, {"token", token}});
        };
        const QJsonObject own = tokenSignIn(student.value(QStringLiteral("phone")).toString());
        QCOMPARE(own.value(QStringLiteral("code")).toInt(-1), 0);
        QCOMPARE(data(own).value(QStringLiteral("uid")).toInt(), student.value(QStringLiteral("uid")).toInt());
        QCOMPARE(data(own).value(QStringLiteral("nick_name")).toString(), student.value(QStringLiteral("nick_name")).toString());
        // The student's valid token with the demo account's phone gets code 7, the same answer as
        // a token that was never issued.
        QCOMPARE(tokenSignIn(phone()).value(QStringLiteral("code")).toInt(), 7);
        // What the session changes is its own account's.
        QCOMPARE(m_demo.post(QStringLiteral("user/update"), {{"nick_name", "新名字"}}, {{"kx-token", token.toLatin1()}})
                     .value(QStringLiteral("code")).toInt(-1), 0);
        // The name is read back through a new sign-in, so the change must have reached the account
        // itself.
        QCOMPARE(data(tokenSignIn(student.value(QStringLiteral("phone")).toString())).value(QStringLiteral("nick_name")).toString(),
                 QStringLiteral("新名字"));
        // The demo account signs in with its own token and still has its own name, so the
        // student's update touched no other account.
        QCOMPARE(data(m_demo.post(QStringLiteral("user/auth/login/token"), {{"phone", phone()}, {"token", m_demo.signIn()}}))
                     .value(QStringLiteral("nick_name")).toString(), QStringLiteral("演示老师"));
        // Puts the old name back, because the service and its accounts are shared with the tests
        // that follow.
        m_demo.post(QStringLiteral("user/update"), {{"nick_name", student.value(QStringLiteral("nick_name"))}},
                    {{"kx-token", token.toLatin1()}});
    }

    // The room data of the room-connect answer names the participant and the identity the room
    // admits it by: the host teaches, everybody else of the course learns, a supervisor looks on.
    void roomConnectNamesTheIdentity_data()
    {
        QTest::addColumn<int>("student"); // which further account; -1: the demo account
        QTest::addColumn<QString>("courseId");
        QTest::addColumn<int>("identity");
        QTest::addColumn<int>("stageCount"); // the course's stage, the host's place included
        // Host is identity 9, student 6 and supervisor 3 in these rows. The stage count belongs to
        // the course: it is 7 for the host and the students of c-1001 alike.
        QTest::newRow("the host") << -1 << "c-1001" << 9 << 7;
        QTest::newRow("the student of that course") << 0 << "c-1001" << 6 << 7;
        // Two students: a contest of two teams has a member in each.
        QTest::newRow("the second student of that course") << 1 << "c-1001" << 6 << 7;
        // The account that gets 9 in c-1001 gets 6 here, so the identity depends on the account
        // together with the course and not on the account alone.
        QTest::newRow("the demo account in another host's course") << -1 << "c-1003" << 6 << 7;
        QTest::newRow("a supervisor in a monitored course") << -1 << "c-2003" << 3 << 0;
    }
    // Enters the course over the API and then reads the room data twice: as plain JSON, to compare
    // its ids with the rest of the answer, and as a signed ticket, the way the room does.
    void roomConnectNamesTheIdentity()
    {
        QFETCH(int, student);
        QFETCH(QString, courseId);
        QFETCH(int, identity);
        QFETCH(int, stageCount);
        // Guards at(student): index 1 needs two further accounts, while -1 passes because the demo
        // account is used then.
        QVERIFY(m_demo.otherAccounts().size() > student);
        const QJsonObject account = student >= 0 ? m_demo.otherAccounts().at(student).toObject() : m_demo.account();
        const QString token = m_demo.signIn(account);
        const QJsonObject reply = m_demo.post(QStringLiteral("course/room/connect"),
                                              {{"course_id", courseId}, {"invitation_code", ""}},
                                              {{"kx-token", token.toLatin1()}});
        // Has to hold before the nested fields are read, since a refused answer would give just
        // defaults there.
        QCOMPARE(reply.value(QStringLiteral("code")).toInt(-1), 0);
        // Students may come on stage: the course's stage holds more than its host.
        QCOMPARE(data(reply).value(QStringLiteral("course_info")).toObject().value(QStringLiteral("course_config_info"))
                     .toObject().value(QStringLiteral("stage_count")).toInt(), stageCount);
        // The room data is JSON text inside a JSON string. The text is kept as it came, because
        // the ticket is verified below over these very bytes; a reparsed and rewritten copy could
        // differ.
        const QString roomData = data(reply).value(QStringLiteral("room_info")).toObject().value(QStringLiteral("data")).toString();
        QJsonParseError error;
        const QJsonObject room = QJsonDocument::fromJson(roomData.toUtf8(), &error).object();
        // A text that does not parse gives an empty object, so the parse error is checked before
        // the fields.
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(room.value(QStringLiteral("uid")).toInt(), account.value(QStringLiteral("uid")).toInt());
        // The room id stands in the answer twice, in the room data and in the course record, and
        // both must name the same room.
        QCOMPARE(room.value(QStringLiteral("room_id")).toInt(),
                 data(reply).value(QStringLiteral("course_info")).toObject().value(QStringLiteral("course_base_info"))
                     .toObject().value(QStringLiteral("room_id")).toInt());
        // The room's own reading of it: a ticket signed with the key named in service.json.
        QByteArray key;
        QString why;
        // The description gives the path of the key file, not the key. Loading that file means the
        // test verifies with the key the service signs with.
        QVERIFY2(zedur::RoomTicket::loadKey(m_demo.description().value(QStringLiteral("room_ticket_key")).toString(),
                                            &key, &why),
                 qPrintable(why));
        zedur::RoomTicket ticket;
        // Read as a double because room ids are unsigned 32-bit: toInt() gives its default for a
        // value above 2147483647.
        const quint32 roomId = quint32(room.value(QStringLiteral("room_id")).toDouble());
        const quint32 uid = quint32(account.value(QStringLiteral("uid")).toDouble());
        // The ticket must fit the key, this room, this user and the present time; only then are
        // the fields below taken from it.
        QCOMPARE(zedur::RoomTicket::verify(key, roomData.toUtf8(), roomId, uid, QDateTime::currentSecsSinceEpoch(),
                                           &ticket),
                 zedur::RoomTicket::Valid);
        // The identity is taken from the verified ticket, not from the plain JSON above.
        QCOMPARE(ticket.identity, identity);
        QVERIFY(ticket.chat);
        QVERIFY(ticket.expires > QDateTime::currentSecsSinceEpoch());
        // The same bytes presented for the next uid must be turned down as another user's, so a
        // ticket is of no use to a different participant.
        QCOMPARE(zedur::RoomTicket::verify(key, roomData.toUtf8(), roomId, uid + 1, QDateTime::currentSecsSinceEpoch()),
                 zedur::RoomTicket::OtherUser);
    }

    // The course's tools as the tool requests change them, read back through "course/tool".
    // Steps: {"who": "host" | "student", "path", "body", "code"}; every step names the course.
    // Expected: dotted paths of the tool answer and their values, or [low, high] for seconds
    // that run down.
    void toolRequestsChangeTheCourseTools_data()
    {
        QTest::addColumn<QJsonArray>("steps");
        QTest::addColumn<QJsonObject>("expected");
        // Builds one step with the keys that the test function reads back. The code defaults to 0,
        // so just the refusals need to spell theirs out.
        const auto step = [](const char *who, const char *path, const QJsonObject &body, int code = 0) {
            return QJsonObject{{"who", who}, {"path", path}, {"body", body}, {"code", code}};
        };
        // The value -1 marks a tool that is not running. It differs from 0, which a decided race
        // shows as its time left.
        const QJsonObject idle{{"dice.dice_value", -1}, {"counter.remain_duration", -1}, {"buzzer.remain_duration", -1}};
        // Without steps, this checks the state that the closing requests at the start of the test
        // function leave behind.
        QTest::newRow("nothing runs") << QJsonArray() << idle;
        // Value 0 opens the dice with no face shown, and a second start with 4 is the roll.
        QTest::newRow("dice opened and rolled")
            << QJsonArray{step("host", "tool/dice/start", {{"dice_value", 0}}), step("host", "tool/dice/start", {{"dice_value", 4}})}
            << QJsonObject{{"dice.dice_value", 4}};
        // Tool type 5 closes the dice; the rows below use 1 for the countdown and 2 for the race.
        QTest::newRow("dice closed")
            << QJsonArray{step("host", "tool/dice/start", {{"dice_value", 0}}), step("host", "tool/destroy", {{"tool_type", 5}})}
            << QJsonObject{{"dice.dice_value", -1}};
        // Both student requests get 1201, for the roll as for the closing, and the host's 2 stays.
        QTest::newRow("a student's roll is refused")
            << QJsonArray{step("host", "tool/dice/start", {{"dice_value", 2}}),
                          step("student", "tool/dice/start", {{"dice_value", 5}}, 1201),
                          step("student", "tool/destroy", {{"tool_type", 5}}, 1201)}
            << QJsonObject{{"dice.dice_value", 2}};
        // One too high, a fraction, a number no integer type holds, and a digit sent as a string.
        // Each gets 1203, and the dice stay at -1, so a refused roll does not open them either.
        QTest::newRow("rolls that are no face")
            << QJsonArray{step("host", "tool/dice/start", {{"dice_value", 7}}, 1203),
                          step("host", "tool/dice/start", {{"dice_value", 2.5}}, 1203),
                          step("host", "tool/dice/start", {{"dice_value", 1e300}}, 1203),
                          step("host", "tool/dice/start", {{"dice_value", "3"}}, 1203)}
            << QJsonObject{{"dice.dice_value", -1}};
        // The refused start with 0 must leave the running 90 alone. The time left may be anything
        // from 60 to 90, which gives a slow run 30 seconds until the state is read.
        QTest::newRow("a countdown runs down")
            << QJsonArray{step("host", "tool/counter/start", {{"counter_value", 90}}),
                          step("host", "tool/counter/start", {{"counter_value", 0}}, 1203)}
            << QJsonObject{{"counter.counter_value", 90}, {"counter.remain_duration", QJsonArray{60, 90}}};
        // Closing resets just the time left to -1; the 45 stays readable as the last value used.
        QTest::newRow("a closed countdown keeps its value")
            << QJsonArray{step("host", "tool/counter/start", {{"counter_value", 45}}), step("host", "tool/destroy", {{"tool_type", 1}})}
            << QJsonObject{{"counter.counter_value", 45}, {"counter.remain_duration", -1}};
        // The host's commit with role 0 opens the race and the student's with role 1 is a press.
        // Two presses leave one entry, 10003. Choosing 10001, who did not press, gets 1203;
        // choosing 10003 ends the race, so the time left is 0 and a later press gets 1202.
        QTest::newRow("a race: a press counts once, the winner pressed")
            << QJsonArray{step("host", "tool/buzzer/commit", {{"user_role", 0}}),
                          step("student", "tool/buzzer/commit", {{"user_role", 1}}),
                          step("student", "tool/buzzer/commit", {{"user_role", 1}}),
                          step("host", "tool/buzzer/choice", {{"uid", 10001}}, 1203),
                          step("host", "tool/buzzer/choice", {{"uid", 10003}}),
                          step("student", "tool/buzzer/commit", {{"user_role", 1}}, 1202)}
            << QJsonObject{{"buzzer.uid_list", QJsonArray{10003}}, {"buzzer.choice_uid", 10003}, {"buzzer.remain_duration", 0},
                           {"buzzer.total_duration", 5}, {"buzzer.countdown_duration", 3}};
        // Opening a race is the host's right, so role 0 from a student gets 1201. At most 8
        // seconds are left: the 3 and the 5 of the row above added up. The empty list and winner 0
        // show that a new race forgets the former one.
        QTest::newRow("a race running")
            << QJsonArray{step("host", "tool/buzzer/commit", {{"user_role", 0}}),
                          step("student", "tool/buzzer/commit", {{"user_role", 0}}, 1201)}
            << QJsonObject{{"buzzer.uid_list", QJsonArray()}, {"buzzer.choice_uid", 0}, {"buzzer.remain_duration", QJsonArray{1, 8}}};
        // Choosing uid 0 is accepted although nobody pressed: it decides the race without a
        // winner. Closing it then turns the time left to -1.
        QTest::newRow("a race nobody pressed, closed")
            << QJsonArray{step("host", "tool/buzzer/commit", {{"user_role", 0}}), step("host", "tool/buzzer/choice", {{"uid", 0}}),
                          step("host", "tool/destroy", {{"tool_type", 2}})}
            << QJsonObject{{"buzzer.remain_duration", -1}};
        // Code 1202 covers a race that was never opened just as it covers one already decided.
        QTest::newRow("a press with no race") << QJsonArray{step("student", "tool/buzzer/commit", {{"user_role", 1}}, 1202)}
                                              << QJsonObject{{"buzzer.remain_duration", -1}};
    }
    // Resets the tools, plays the row's steps with the code of each checked, and then compares the
    // state that the service reports. A step that is refused where it should pass stops the row at
    // once.
    void toolRequestsChangeTheCourseTools()
    {
        QFETCH(QJsonArray, steps);
        QFETCH(QJsonObject, expected);
        const QString courseId = QStringLiteral("c-1002");
        const QByteArray host = m_demo.signIn().toLatin1();
        const QByteArray student = m_demo.signIn(m_demo.otherAccounts().first().toObject()).toLatin1();
        // The body is taken by value, so adding the course id changes a copy and the step stays as
        // the row wrote it.
        const auto post = [&](const QByteArray &token, const QString &path, QJsonObject body) {
            body.insert(QStringLiteral("course_id"), courseId);
            return m_demo.post(QStringLiteral("course/") + path, body, {{"kx-token", token}});
        };
        // The rows share one course, so whatever the row before left running is closed first.
        // Closing a tool that does not run must also answer 0.
        for (int type : {1, 2, 5})
            QCOMPARE(post(host, QStringLiteral("tool/destroy"), {{"tool_type", type}}).value(QStringLiteral("code")).toInt(-1), 0);
        for (const QJsonValue &value : steps) {
            const QJsonObject s = value.toObject();
            // Any "who" other than "host" acts as the student, so a misspelt name in a row would
            // silently be the student.
            const QJsonObject reply = post(s.value("who").toString() == QLatin1String("host") ? host : student,
                                           s.value("path").toString(), s.value("body").toObject());
            // A message is built by hand because a row has several steps: it shows the step and
            // the whole answer, where a plain comparison would show two numbers.
            QVERIFY2(reply.value(QStringLiteral("code")).toInt(-1) == s.value("code").toInt(),
                     qPrintable(QJsonDocument(s).toJson(QJsonDocument::Compact) + " -> "
                                + QJsonDocument(reply).toJson(QJsonDocument::Compact)));
        }
        // Read with the student's token, so this also shows that everybody in the course may see
        // the state that the host controls.
        const QJsonObject tools = post(student, QStringLiteral("tool"), {});
        QCOMPARE(tools.value(QStringLiteral("code")).toInt(-1), 0);
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            // A key such as "dice.dice_value" is a tool and a field, read as data, then "dice",
            // then "dice_value". Exactly two parts are used.
            const QStringList path = it.key().split(QLatin1Char('.'));
            const QJsonValue got = data(tools).value(path.at(0)).toObject().value(path.at(1));
            // Two entries with a number first mean a range with both ends included. The empty uid
            // list and the list with just 10003 are compared as they are; an expected list of two
            // uids would be taken for a range.
            if (it.value().isArray() && it.value().toArray().size() == 2 && it.value().toArray().at(0).isDouble()) {
                QVERIFY2(got.toInt() >= it.value().toArray().at(0).toInt() && got.toInt() <= it.value().toArray().at(1).toInt(),
                         qPrintable(it.key() + QStringLiteral("=") + QString::number(got.toInt())));
            } else {
                // Compares JSON values with their type, so the string "4" does not pass for the
                // number 4. The value is wrapped in an array for the message because a JSON
                // document holds an array or an object at its top.
                QVERIFY2(got == it.value(), qPrintable(it.key() + QStringLiteral("=")
                                                        + QJsonDocument(QJsonArray{got}).toJson(QJsonDocument::Compact)));
            }
        }
        // Even a valid session gets 1101 for a course that does not exist.
        QCOMPARE(m_demo.post(QStringLiteral("course/tool"), {{"course_id", "c-9999"}}, {{"kx-token", host}})
                     .value(QStringLiteral("code")).toInt(), 1101);
    }

    // The answer card as the classroom drives it, read back through "course/tool/card/info". The
    // student enters the class first, so the card counts it. Steps as for the tools; expected:
    // top-level keys of the card info and their values.
    void answerCardRunsOnTheService_data()
    {
        QTest::addColumn<QJsonArray>("steps");
        QTest::addColumn<QJsonObject>("expected");
        const auto step = [](const char *who, const char *path, const QJsonObject &body, int code = 0) {
            return QJsonObject{{"who", who}, {"path", path}, {"body", body}, {"code", code}};
        };
        // Two topics: the first offers A to D with B as the right answer, the second offers A to C
        // with A and C right together. Option and result lists run in parallel.
        const QJsonObject prepare{{"card_option", QJsonArray{"ABCD", "ABC"}}, {"card_result", QJsonArray{"B", "AC"}}};
        // Status 0 means no card, 1 a card being answered and 2 one that has ended, as the rows
        // below show.
        QTest::newRow("no card") << QJsonArray() << QJsonObject{{"card_status", 0}};
        // The answers hold one empty list: one student is in class and has answered nothing. An
        // empty outer list would mean that nobody is in class.
        QTest::newRow("prepared, nobody answered")
            << QJsonArray{step("host", "tool/card/prepare", prepare)}
            << QJsonObject{{"card_status", 1}, {"card_option", QJsonArray{"ABCD", "ABC"}}, {"card_result", QJsonArray{"B", "AC"}},
                           {"answers", QJsonArray{QJsonArray()}}};
        // Topic 2 is refused while topic 1 is open. For topic 1, C is then replaced by B, and
        // topic 2 takes AC. D is no option of topic 2, so it gets 1203 and AC stays. The host
        // cannot answer at all. What remains is B, AC.
        QTest::newRow("answered topic by topic")
            << QJsonArray{step("host", "tool/card/prepare", prepare),
                          step("student", "tool/card/commit", {{"sequence", 2}, {"answer_result", "A"}}, 1203),
                          step("student", "tool/card/commit", {{"sequence", 1}, {"answer_result", "C"}}),
                          step("student", "tool/card/commit", {{"sequence", 1}, {"answer_result", "B"}}),
                          step("student", "tool/card/commit", {{"sequence", 2}, {"answer_result", "AC"}}),
                          step("student", "tool/card/commit", {{"sequence", 2}, {"answer_result", "D"}}, 1203),
                          step("host", "tool/card/commit", {{"sequence", 1}, {"answer_result", "B"}}, 1203)}
            << QJsonObject{{"card_status", 1}, {"answers", QJsonArray{QJsonArray{"B", "AC"}}}};
        // Tool type 3 ends the answering but keeps the card, so the student's B can still be read.
        // Ending is the host's right, and a late answer gets 1204.
        QTest::newRow("ended: results public, answering closed")
            << QJsonArray{step("host", "tool/card/prepare", prepare),
                          step("student", "tool/card/commit", {{"sequence", 1}, {"answer_result", "B"}}),
                          step("student", "tool/destroy", {{"tool_type", 3}}, 1201),
                          step("host", "tool/destroy", {{"tool_type", 3}}),
                          step("student", "tool/card/commit", {{"sequence", 2}, {"answer_result", "A"}}, 1204)}
            << QJsonObject{{"card_status", 2}, {"answers", QJsonArray{QJsonArray{"B"}}}};
        // Tool type 4 removes the card altogether, and the status goes back to 0.
        QTest::newRow("closed")
            << QJsonArray{step("host", "tool/card/prepare", prepare), step("host", "tool/destroy", {{"tool_type", 4}})}
            << QJsonObject{{"card_status", 0}};
        // A student may not prepare a card. The host's are refused for a single option, a result
        // outside the options, a result out of order (CA, where AC is accepted above) and a card
        // without topics. None of them leaves a card behind.
        QTest::newRow("cards that cannot be answered")
            << QJsonArray{step("student", "tool/card/prepare", prepare, 1201),
                          step("host", "tool/card/prepare", {{"card_option", QJsonArray{"A"}}, {"card_result", QJsonArray{"A"}}}, 1203),
                          step("host", "tool/card/prepare", {{"card_option", QJsonArray{"ABC"}}, {"card_result", QJsonArray{"D"}}}, 1203),
                          step("host", "tool/card/prepare", {{"card_option", QJsonArray{"ABC"}}, {"card_result", QJsonArray{"CA"}}}, 1203),
                          step("host", "tool/card/prepare", {{"card_option", QJsonArray()}, {"card_result", QJsonArray()}}, 1203)}
            << QJsonObject{{"card_status", 0}};
    }
    // Plays the row's steps like the tool test, then compares the plain fields directly and the
    // answers student by student.
    void answerCardRunsOnTheService()
    {
        QFETCH(QJsonArray, steps);
        QFETCH(QJsonObject, expected);
        const QString courseId = QStringLiteral("c-1002");
        const QByteArray host = m_demo.signIn().toLatin1();
        const QByteArray student = m_demo.signIn(m_demo.otherAccounts().first().toObject()).toLatin1();
        const auto post = [&](const QByteArray &token, const QString &path, QJsonObject body) {
            body.insert(QStringLiteral("course_id"), courseId);
            return m_demo.post(QStringLiteral("course/") + path, body, {{"kx-token", token}});
        };
        QCOMPARE(post(student, QStringLiteral("room/connect"), {{"invitation_code", ""}}).value(QStringLiteral("code")).toInt(-1), 0);
        // Removes the card that the row before may have left. The code is not checked, as the
        // first row has no card to remove.
        post(host, QStringLiteral("tool/destroy"), {{"tool_type", 4}});
        for (const QJsonValue &value : steps) {
            const QJsonObject s = value.toObject();
            const QJsonObject reply = post(s.value("who").toString() == QLatin1String("host") ? host : student,
                                           s.value("path").toString(), s.value("body").toObject());
            QVERIFY2(reply.value(QStringLiteral("code")).toInt(-1) == s.value("code").toInt(),
                     qPrintable(QJsonDocument(s).toJson(QJsonDocument::Compact) + " -> "
                                + QJsonDocument(reply).toJson(QJsonDocument::Compact)));
        }
        const QJsonObject reply = post(host, QStringLiteral("tool/card/info"), {});
        QCOMPARE(reply.value(QStringLiteral("code")).toInt(-1), 0);
        const QJsonObject card = data(reply);
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            // The "answers" key is the test's own shorthand and not a field of the card, so it is
            // worked out below; the other keys are compared as they are.
            if (it.key() != QLatin1String("answers")) {
                QCOMPARE(card.value(it.key()), it.value());
                continue;
            }
            // One entry per student in class, with its answers in topic order.
            const QJsonArray users = card.value(QStringLiteral("user_answer_list")).toArray();
            // The sizes must agree before the loop, which reads the expected list at the same
            // index.
            QCOMPARE(users.size(), it.value().toArray().size());
            for (int i = 0; i < users.size(); ++i) {
                const QJsonObject user = users.at(i).toObject();
                // The rows expect one student at most, the first further account. A row with a
                // second student would need its uid in the expected data.
                QCOMPARE(user.value(QStringLiteral("uid")).toInt(), 10003);
                QStringList answers;
                for (const QJsonValue &a : user.value(QStringLiteral("answer_list")).toArray())
                    answers << a.toObject().value(QStringLiteral("answer_result")).toString();
                QStringList wanted;
                for (const QJsonValue &a : it.value().toArray().at(i).toArray())
                    wanted << a.toString();
                // The order counts: the answers must come in topic order, so AC before B would
                // fail.
                QCOMPARE(answers, wanted);
                // The status is 1 from the first answer on, whether or not later topics are still
                // open.
                QCOMPARE(user.value(QStringLiteral("answer_status")).toInt(), wanted.isEmpty() ? 0 : 1);
            }
        }
        // On a card, the service's clock cannot lie before the start. In rows without one, times
        // that are absent both read as 0 and pass.
        QVERIFY(card.value(QStringLiteral("server_time")).toDouble() >= card.value(QStringLiteral("start_time")).toDouble());
    }

    // What the classroom opens is a real file: the main courseware a PDF, a document's converted
    // pages a PDF, a slide deck's player page with its channel script, a ready replay a recording.
    void lessonFilesAreReal()
    {
        const QByteArray host = m_demo.signIn().toLatin1();
        // Loads one file and waits for it, so the checks read like plain function calls. On a
        // timeout or an error the bytes lack the expected start, and the caller's check fails.
        const auto fetch = [&](const QString &url, int *status = nullptr) {
            QNetworkAccessManager manager;
            QNetworkRequest request{QUrl(url)};
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            // The list replaces the default authorities for this request, so the file servers must
            // present a certificate from the demo's own authority.
            tls.setCaCertificates(QSslCertificate::fromPath(m_demo.description().value(QStringLiteral("authority")).toString()));
            request.setSslConfiguration(tls);
            QNetworkReply *reply = manager.get(request);
            // The finished signal can come only once the event loop runs, which wait() does, so
            // connecting the spy after get() misses nothing.
            QSignalSpy done(reply, &QNetworkReply::finished);
            done.wait(15000);
            if (status)
                *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QByteArray bytes = reply->readAll();
            // The bytes are already copied, so the reply can go before the manager that sent it.
            delete reply;
            return bytes;
        };
        const QJsonObject course = data(m_demo.post(QStringLiteral("course/info"), {{"course_id", "c-1001"}}, {{"kx-token", host}}))
                                       .value(QStringLiteral("course_info")).toObject();
        const QByteArray main = fetch(course.value(QStringLiteral("course_ware_info")).toObject().value(QStringLiteral("file_url")).toString());
        QVERIFY(main.startsWith("%PDF-"));
        // The page tree of a PDF gives its number of pages as /Count, so the courseware has four
        // pages and is not just a header.
        QVERIFY(main.contains("/Count 4"));
        // Indexed by path, so the checks below do not depend on the order of the listing.
        QHash<QString, QJsonObject> files;
        const QJsonObject disk = data(m_demo.post(QStringLiteral("netdisk/dir/cd"), {{"path", "/"}, {"public_mode", 0}}, {{"kx-token", host}}));
        for (const QJsonValue &f : disk.value(QStringLiteral("files")).toArray())
            files.insert(f.toObject().value(QStringLiteral("file_path")).toString(), f.toObject());
        QVERIFY2(files.contains(QStringLiteral("/讲义.docx")), qPrintable(QJsonDocument(disk).toJson()));
        // The document is checked through its converted copy in trans_url, while the PDF on the
        // next line needs no conversion and is checked through file_url itself.
        QVERIFY(fetch(files.value(QStringLiteral("/讲义.docx")).value(QStringLiteral("trans_url")).toString()).startsWith("%PDF-"));
        QVERIFY(fetch(files.value(QStringLiteral("/几何.pdf")).value(QStringLiteral("file_url")).toString()).startsWith("%PDF-"));
        const QString deck = files.value(QStringLiteral("/第一课.pptx")).value(QStringLiteral("trans_url")).toString();
        QVERIFY(fetch(deck).contains("GotoStep"));
        // The channel script must lie beside the player page: the address is cut after its last
        // slash and the name added, so "a/b/page" becomes "a/b/qwebchannel.js".
        QVERIFY(fetch(deck.left(deck.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("qwebchannel.js")).contains("QWebChannel"));
        const QJsonObject finished = data(m_demo.post(QStringLiteral("course/record/info"), {{"course_id", "c-0901"}}, {{"kx-token", host}}))
                                         .value(QStringLiteral("course_info")).toObject();
        const QByteArray replay = fetch(finished.value(QStringLiteral("course_record_info")).toObject().value(QStringLiteral("record_url")).toString());
        // A recording is recognised by its first four bytes; the rest is not looked at here.
        QVERIFY(replay.startsWith("ZREC"));
    }

    // Follows one push connection from login to logout: the login frame in the service's log, a
    // message sent through the control path that comes out as a signal, and no receiver left
    // afterwards.
    void pushMessageThroughTheControlPath()
    {
        PLoginManager::LoginInfo info;
        info.uid = 10001;
        info.phone = phone();
        info.token = m_demo.signIn();
        // Must come before initConnection(), since the login frame carries the token from this
        // record.
        PLoginManager::getInstance()->setInfo(info);
        PWebSocketManager *push = PWebSocketManager::getInstance();
        QSignalSpy reload(push, &PWebSocketManager::sigCourseNeedReload);
        push->initConnection(); // the push endpoint of the switch
        // The push is sent only after the login frame is logged; sent earlier, it could find no
        // connection to deliver to.
        QTRY_VERIFY_WITH_TIMEOUT(!m_demo.logEntries(QStringLiteral("100")).isEmpty(), 15000);
        const QJsonObject loginFrame = QJsonDocument::fromJson(
            m_demo.logEntries(QStringLiteral("100")).first().toObject().value(QStringLiteral("body")).toString().toUtf8())
                                           .object();
        QCOMPARE(loginFrame.value(QStringLiteral("token")).toString(), info.token);

        const QJsonObject sent = m_demo.control(
            QStringLiteral("push"),
            {{"id", 165}, {"body", QJsonObject{{"update_type", 1}, {"auto_reload", true}}}});
        // Exactly one connection is logged in, so a second one left open would show here as 2.
        QCOMPARE(data(sent).value(QStringLiteral("delivered")).toInt(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(reload.size(), 1, 10000);
        // The body's two fields arrive as the signal's arguments in order: update_type 1 first,
        // then auto_reload true.
        QCOMPARE(reload.first().at(0).toInt(), 1);
        QCOMPARE(reload.first().at(1).toBool(), true);

        push->logout();
        // Waits until the service has logged the logout, since until then it might still count the
        // connection as a receiver in the next check.
        QTRY_VERIFY_WITH_TIMEOUT(!m_demo.logEntries(QStringLiteral("103")).isEmpty(), 10000);
        QCOMPARE(data(m_demo.control(QStringLiteral("push"), {{"id", 165}, {"body", "{}"}}))
                     .value(QStringLiteral("delivered")).toInt(), 0);
    }

    // The uid and phone are right and just the token is wrong, so the forced logout is down to the
    // token.
    void pushLoginWithAWrongTokenEnds()
    {
        PLoginManager::LoginInfo info;
        info.uid = 10001;
        info.phone = phone();
        info.token = QStringLiteral("never-issued");
        PLoginManager::getInstance()->setInfo(info);
        PWebSocketManager *push = PWebSocketManager::getInstance();
        QSignalSpy forced(push, &PWebSocketManager::sigForceLogoutNotify);
        push->initConnection();
        QTRY_COMPARE_WITH_TIMEOUT(forced.size(), 1, 15000);
        // Leaves the shared manager logged out for the tests after this one.
        push->logout();
    }

    void controlPath()
    {
        int status = 0;
        const QJsonObject refused = m_demo.post(QStringLiteral("control/log"), {}, {{"X-Demo-Control", "guess"}}, &status);
        // A wrong control header is refused by the HTTP status itself, while the API refusals
        // above carry their code in the JSON answer.
        QCOMPARE(status, 403);
        QVERIFY(!refused.contains(QStringLiteral("data")));

        // Makes the sign-in path fail while the service runs. It has to be undone below, because
        // nearly every later test signs in on the shared service.
        QCOMPARE(m_demo.control(QStringLiteral("switch"), {{"path", "/user/auth/login/pwd"}, {"fail_code", 5001},
                                                            {"fail_msg", "busy"}})
                     .value(QStringLiteral("code")).toInt(-1), 0);
        // signIn() returns an empty token when it is refused, so the switch has taken effect.
        QVERIFY(m_demo.signIn().isEmpty());
        // The same request without a fail code takes the failure away, and the next sign-in proves
        // it.
        QCOMPARE(m_demo.control(QStringLiteral("switch"), {{"path", "/user/auth/login/pwd"}}).value(QStringLiteral("code")).toInt(-1), 0);
        QVERIFY(!m_demo.signIn().isEmpty());

        // An offer of the scenario, here a newer version, switched while the service runs.
        const QJsonObject offer{{"version", "9.9.9"}, {"upgrade_type", 1}, {"download_url", m_demo.filesUrl() + "setup.bin"}};
        QCOMPARE(m_demo.control(QStringLiteral("item"), {{"name", "upgrade"}, {"value", offer}}).value(QStringLiteral("code")).toInt(-1), 0);
        // The answer's data must equal the object that was swapped in, field by field; the request
        // needs no session.
        QCOMPARE(data(m_demo.post(QStringLiteral("client/upgrade/check"), {})), offer);
        // The account is no item to swap.
        m_demo.control(QStringLiteral("item"), {{"name", "account"}, {"value", QJsonObject()}}, &status);
        QCOMPARE(status, 400);

        // The log shows what came: method, path, headers and body; control requests stay out.
        const QJsonArray logged = m_demo.logEntries(QStringLiteral("/user/auth/login/pwd"));
        // This test alone has signed in twice, once refused and once accepted, so a refused
        // request is logged as well.
        QVERIFY(logged.size() >= 2);
        const QJsonObject last = logged.last().toObject();
        QCOMPARE(last.value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
        QVERIFY(last.value(QStringLiteral("headers")).toObject().value(QStringLiteral("content-type")).toString().contains("json"));
        QVERIFY(last.value(QStringLiteral("body")).toString().contains(phone()));
        // This test did send a request to that path, so an empty result means that control
        // requests are really left out.
        QVERIFY(m_demo.logEntries(QStringLiteral("/control/log")).isEmpty());
    }

    // Tries both network stacks of the program against both servers: each must accept the demo's
    // certificate and refuse the other one. A trust step that simply switched checking off would
    // fail the second half.
    void everyTlsRoadTrustsTheServiceAndNothingElse()
    {
        // The libcurl thread: the demo's files with their authority, a stranger refused.
        Receiver receiver;
        GlobalNetworkManager::getUrlRequest(m_demo.filesUrl() + QStringLiteral("disk/drill.txt"), &receiver);
        // Waits for the first transfer before the next one starts, because the same receiver
        // collects both.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.replies, 1, 15000);
        QVERIFY(receiver.body.startsWith("1/2 + 1/4"));
        GlobalNetworkManager::getUrlRequest(m_untrusted.httpsUrl() + QStringLiteral("x"), &receiver);
        // The stranger must end as a transport failure, not as a reply with an error status.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.netErrors, 1, 15000);

        // Qt's network road with the default configuration, and ranges of a served file.
        QNetworkAccessManager manager;
        // Sets no TLS configuration of its own, unlike the fetch above, so it passes only if the
        // default one already trusts the demo.
        QNetworkRequest ranged(QUrl(m_demo.filesUrl() + QStringLiteral("disk/drill.txt")));
        // Both ends of a byte range are included: of "1/2 + 1/4", counted from 0, bytes 6 to 8 are
        // the three characters "1/4".
        ranged.setRawHeader("Range", "bytes=6-8");
        // Declared after the manager, so the reply is destroyed before it.
        QScopedPointer<QNetworkReply> part(manager.get(ranged));
        QTRY_VERIFY_WITH_TIMEOUT(part->isFinished(), 15000);
        QCOMPARE(part->error(), QNetworkReply::NoError);
        // Status 206 means a partial answer; 200 would mean that the range was ignored and the
        // whole file sent.
        QCOMPARE(part->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 206);
        QCOMPARE(part->readAll(), QByteArray("1/4"));
        QScopedPointer<QNetworkReply> stranger(manager.get(QNetworkRequest(QUrl(m_untrusted.httpsUrl() + "x"))));
        QTRY_VERIFY_WITH_TIMEOUT(stranger->isFinished(), 15000);
        // The exact error matters: a refused connection or a timeout would also fail, but would
        // say nothing about trust.
        QCOMPARE(stranger->error(), QNetworkReply::SslHandshakeFailedError);
    }

    // The host ends a class: it is over for everybody and pushed as such; nobody else may end it.
    void finishEndsTheCourse()
    {
        const QByteArray host = m_demo.signIn().toLatin1();
        const QByteArray student = m_demo.signIn(m_demo.otherAccounts().first().toObject()).toLatin1();
        // The token is the one thing that varies, so the three codes below differ just by who asks
        // and when.
        const auto finish = [&](const QByteArray &token) {
            return m_demo.post(QStringLiteral("course/finish"), {{"course_id", "c-1004"}}, {{"kx-token", token}})
                .value(QStringLiteral("code")).toInt(-1);
        };
        // The student asks first, while the course is still open, so 1201 is about the right to
        // end it and not about its state.
        QCOMPARE(finish(student), 1201);
        QCOMPARE(finish(host), 0);
        // Ending it twice gets 1102, the code that entering an ended course also gets below.
        QCOMPARE(finish(host), 1102);
        const QJsonObject course = data(m_demo.post(QStringLiteral("course/info"), {{"course_id", "c-1004"}}, {{"kx-token", host}}));
        QCOMPARE(course.value(QStringLiteral("course_info")).toObject().value(QStringLiteral("course_base_info")).toObject()
                     .value(QStringLiteral("course_status")).toInt(), 3);
        QCOMPARE(m_demo.post(QStringLiteral("course/room/connect"), {{"course_id", "c-1004"}, {"invitation_code", ""}},
                             {{"kx-token", student}}).value(QStringLiteral("code")).toInt(), 1102);
    }

    // A class that was held is listed among the finished ones under the day it was held, with
    // the time it began and how long it ran; the scheduled time stays when there is one.
    void heldClassIsListedWithItsDayAndLength()
    {
        const QByteArray host = m_demo.signIn().toLatin1();
        // Taken before the host enters, as the lower bound for the start time. Times are whole
        // seconds, so equal values are allowed.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const auto post = [&](const char *path, const QJsonObject &body) {
            return m_demo.post(QLatin1String(path), body, {{"kx-token", host}});
        };
        // The host's first entry into c-1002 begins the class. No earlier test may let the host
        // in, or the start would lie before the bound taken above.
        const QJsonObject entered = post("course/room/connect", {{"course_id", "c-1002"}, {"invitation_code", ""}});
        QCOMPARE(entered.value(QStringLiteral("code")).toInt(-1), 0);
        // The host's own answer already has the class begun, with the service's clock beside it:
        // the title bar counts the class time from the two.
        const QJsonObject enteredBase = data(entered).value(QStringLiteral("course_info")).toObject()
                                            .value(QStringLiteral("course_base_info")).toObject();
        const qint64 clock = qint64(enteredBase.value(QStringLiteral("server_time")).toDouble());
        QVERIFY(qint64(enteredBase.value(QStringLiteral("course_real_time")).toDouble()) >= before);
        QVERIFY(clock >= before && clock <= QDateTime::currentSecsSinceEpoch());
        // Coming in again does not restart the class.
        const auto baseInfo = [&] {
            // Asks the service anew on each call, so the uses below see the state of their own
            // moment.
            return data(post("course/info", {{"course_id", "c-1002"}})).value(QStringLiteral("course_info")).toObject()
                .value(QStringLiteral("course_base_info")).toObject();
        };
        const qint64 began = qint64(baseInfo().value(QStringLiteral("course_real_time")).toDouble());
        QVERIFY(began >= before && began <= QDateTime::currentSecsSinceEpoch());
        QCOMPARE(post("course/room/connect", {{"course_id", "c-1002"}, {"invitation_code", ""}})
                     .value(QStringLiteral("code")).toInt(-1), 0);
        // Had the second entry begun the class anew, a later second would stand here and the
        // length would come out short.
        QCOMPARE(qint64(baseInfo().value(QStringLiteral("course_real_time")).toDouble()), began);
        QCOMPARE(post("course/finish", {{"course_id", "c-1002"}}).value(QStringLiteral("code")).toInt(-1), 0);
        // Taken after the finish, so the length can be at most this time minus the start.
        const qint64 after = QDateTime::currentSecsSinceEpoch();

        const QJsonObject base = baseInfo();
        QCOMPARE(base.value(QStringLiteral("course_status")).toInt(), 3);
        QCOMPARE(qint64(base.value(QStringLiteral("course_time")).toDouble()), began); // it had no planned time
        // The default -1 makes a missing length fail the check below; with 0 it would pass as a
        // very short class.
        const qint64 length = qint64(base.value(QStringLiteral("course_real_duration")).toDouble(-1));
        QVERIFY2(length >= 0 && length <= after - began, qPrintable(QString::number(length)));

        const QJsonObject finished = data(post("course/list", {{"type", 2}, {"offset", 0}}));
        // The latest day comes first, so the class that has just ended is in the first group, and
        // within it the first entry.
        const QJsonObject top = finished.value(QStringLiteral("category_list")).toArray().at(0).toObject();
        // The day in the organisation's time zone, UTC+08:00.
        const QDate today = QDateTime::fromSecsSinceEpoch(after).toUTC().addSecs(8 * 3600).date();
        // Month and day are written without leading zeros, as arg() gives them.
        QCOMPARE(top.value(QStringLiteral("display_name")).toString(),
                 QStringLiteral("%1月%2日").arg(today.month()).arg(today.day()));
        const QJsonObject listed = top.value(QStringLiteral("course_list")).toArray().at(0).toObject()
                                       .value(QStringLiteral("course_base_info")).toObject();
        QCOMPARE(listed.value(QStringLiteral("course_id")).toString(), QStringLiteral("c-1002"));
        QCOMPARE(listed.value(QStringLiteral("course_real_duration")).toDouble(), double(length));
        // The days before keep their own groups (on the scenario's own day the class joins its group).
        if (today.month() != 12 || today.day() != 19)
            QCOMPARE(finished.value(QStringLiteral("category_list")).toArray().at(1).toObject()
                     .value(QStringLiteral("display_name")).toString(), QStringLiteral("12月19日"));
    }

    // Ending the class also tells the room server (--room-server), which tells everybody in the
    // course's room; a call of anybody but the host tells it nothing.
    void finishTellsTheRoomServer()
    {
        // Runs a service and a room server of its own, so the courses it ends stay open in the
        // shared service and the extra option affects no other test.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString socket = dir.filePath(QStringLiteral("room.sock"));
        DemoServiceProcess demo;
        // The service comes first because the room server needs the key file that its description
        // names. The socket path is fixed beforehand so that both can be given it.
        QVERIFY2(demo.start({QStringLiteral("--room-server"), socket}), qPrintable(demo.errorString()));
        QProcess roomd;
        roomd.start(QStringLiteral(ROOMD_PATH), {QStringLiteral("--ticket-key"),
                                                 demo.description().value(QStringLiteral("room_ticket_key")).toString(),
                                                 QStringLiteral("--socket"), socket, QStringLiteral("--exit-with-parent")});
        QVERIFY(roomd.waitForStarted(5000));
        // A failed check returns from the function at once, and the guard still stops the room
        // server then. After the explicit stop further down it finds nothing left to do.
        const auto stop = qScopeGuard([&] {
            roomd.terminate();
            roomd.waitForFinished(10000);
        });
        QByteArray said;
        // Output may arrive in pieces, so each poll adds to what was read before. The line tells
        // that the socket is ready, and joining earlier could fail.
        QTRY_VERIFY_WITH_TIMEOUT((said += roomd.readAllStandardOutput()).startsWith("listening "), 15000);
        qputenv("TAVRIN_ROOM_SERVER", QFile::encodeName(socket));
        // The variable belongs to the whole process, so it is removed again; later tests would
        // otherwise be pointed to a socket that is gone.
        const auto unset = qScopeGuard([] { qunsetenv("TAVRIN_ROOM_SERVER"); });

        const QJsonObject studentAccount = demo.otherAccounts().first().toObject();
        const QByteArray host = demo.signIn().toLatin1();
        const QByteArray student = demo.signIn(studentAccount).toLatin1();
        const QJsonObject connected = data(demo.post(QStringLiteral("course/room/connect"),
                                                     {{"course_id", "c-1001"}, {"invitation_code", ""}},
                                                     {{"kx-token", student}}));
        const quint32 room = quint32(connected.value(QStringLiteral("course_info")).toObject()
                                         .value(QStringLiteral("course_base_info")).toObject()
                                         .value(QStringLiteral("room_id")).toDouble());
        // An id of 0 is what a refused or incomplete answer reads as.
        QVERIFY(room != 0);
        // Joins as the first student with identity 6, the one that room connect gives a student of
        // this course.
        RoomPuppet inClass(room, quint32(studentAccount.value(QStringLiteral("uid")).toDouble()), 6);
        QVERIFY(inClass.join());

        const auto finish = [&](const QByteArray &token, const char *course) {
            return demo.post(QStringLiteral("course/finish"), {{"course_id", course}}, {{"kx-token", token}})
                .value(QStringLiteral("code")).toInt(-1);
        };
        // The refused call goes first on purpose: any notice it caused would be there by the time
        // the counts below are checked.
        QCOMPARE(finish(student, "c-1001"), 1201);
        QCOMPARE(finish(host, "c-1001"), 0);
        QVERIFY(inClass.waitFor(QStringLiteral("on_class_over"), {}, 15000));
        // The service logs what it told the room server under this path. One entry after two
        // finish calls means the refused one sent nothing.
        QTRY_COMPARE_WITH_TIMEOUT(demo.logEntries(QStringLiteral("/room/end")).size(), 1, 15000);
        // One person was in the room, so "told" is 1. The outer brackets around the expected
        // object keep its commas from splitting the macro's arguments.
        QCOMPARE(QJsonDocument::fromJson(demo.logEntries(QStringLiteral("/room/end")).first().toObject()
                                             .value(QStringLiteral("body")).toString().toUtf8()).object(),
                 (QJsonObject{{"room_id", double(room)}, {"result", 0}, {"told", 1}}));
        // The notices go in order, so one sent for the refused call would have come first.
        QVERIFY(inClass.settle());
        QCOMPARE(inClass.records(QStringLiteral("on_class_over")).size(), 1);

        // Without its room server the course still ends at the service; the log says nobody was told.
        roomd.terminate();
        // Waits until the process is really gone, so the next finish cannot still reach it.
        QVERIFY(roomd.waitForFinished(10000));
        // Another course is needed, since c-1001 is over by now and would answer 1102.
        QCOMPARE(finish(host, "c-1004"), 0);
        // The failed attempt is logged too, and its result -1 sets it apart from the 0 of the
        // first entry.
        QTRY_COMPARE_WITH_TIMEOUT(demo.logEntries(QStringLiteral("/room/end")).size(), 2, 15000);
        QCOMPARE(QJsonDocument::fromJson(demo.logEntries(QStringLiteral("/room/end")).last().toObject()
                                             .value(QStringLiteral("body")).toString().toUtf8()).object()
                     .value(QStringLiteral("result")).toInt(),
                 -1);
    }

    void commandLineSwitchesAndSigint()
    {
        DemoServiceProcess failing;
        // The option has the form path=code and does at the start what the control switch does in
        // a running service.
        QVERIFY2(failing.start({QStringLiteral("--fail"), QStringLiteral("/user/auth/login/pwd=5001")}),
                 qPrintable(failing.errorString()));
        QVERIFY(failing.signIn().isEmpty());
        // Even an empty sign-in gets 5001 and not a credentials error, so the switch answers
        // before the request is looked at.
        QCOMPARE(failing.post(QStringLiteral("user/auth/login/pwd"), {}).value(QStringLiteral("code")).toInt(), 5001);
        ::kill(pid_t(failing.process().processId()), SIGINT);
        QVERIFY(failing.process().waitForFinished(5000));
        // An interrupt counts as a normal end, with exit code 0 and the description file removed,
        // so no later run finds the address of a service that is gone.
        QCOMPARE(failing.process().exitCode(), 0);
        QVERIFY(!QFile::exists(failing.descriptionFile()));

        DemoServiceProcess wrong;
        // The value has no "=" part, so the service must refuse to start instead of ignoring the
        // option. Exit code 2 marks a bad command line; a refused key file gives 1 in the next
        // test.
        QVERIFY(!wrong.start({QStringLiteral("--delay"), QStringLiteral("no-path")}));
        QCOMPARE(wrong.process().exitCode(), 2);
    }

    // The room ticket key: made owner-only when missing and kept; one others may read is refused.
    void ticketKeyFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("room.key"));
        // Lives outside the two blocks, so the key of the first service can be compared with that
        // of the second.
        QByteArray made;
        {
            // The block ends the first service before the second one starts on the same key file.
            DemoServiceProcess first;
            QVERIFY2(first.start({QStringLiteral("--ticket-key"), path}), qPrintable(first.errorString()));
            QCOMPARE(first.description().value(QStringLiteral("room_ticket_key")).toString(), path);
            QString why;
            // Loading succeeds just for a file others cannot read, so this also checks the
            // permissions it was made with.
            QVERIFY2(zedur::RoomTicket::loadKey(path, &made, &why), qPrintable(why));
            QCOMPARE(made.size(), 32);
        }
        {
            DemoServiceProcess second;
            QVERIFY2(second.start({QStringLiteral("--ticket-key"), path}), qPrintable(second.errorString()));
            QByteArray kept;
            QVERIFY(zedur::RoomTicket::loadKey(path, &kept, nullptr));
            // Equal bytes show that an existing key is used again, so tickets signed before a
            // restart stay verifiable after it.
            QCOMPARE(kept, made);
        }
        // Read permission for the group is enough for the refusal; the key itself is unchanged and
        // was accepted a moment ago.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        DemoServiceProcess refused;
        QVERIFY(!refused.start({QStringLiteral("--ticket-key"), path}));
        QCOMPARE(refused.process().exitCode(), 1);
    }

    // Last: the service goes.
    void endsCleanlyOnSigterm()
    {
        // Tests that use the shared service have to be declared above this slot, since QtTest
        // keeps the order and nothing answers afterwards.
        QVERIFY(m_demo.terminate());
        QVERIFY(!QFile::exists(m_demo.descriptionFile()));
    }
};

// Builds the application object and runs the slots. The moc file is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestDemoService)
#include "tst_demoservice.moc"
