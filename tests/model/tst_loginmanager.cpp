/*
 * Drives PLoginManager through real HTTPS exchanges with a TestService that gives prepared replies
 * and records what it was sent. A typical test sets a reply, makes one call, waits for an outcome
 * signal, then checks the request, the signal's arguments and the session data, and in some cases
 * the stored account, the token and the logs. The login manager, the settings and the service live
 * through the whole run, so init() resets them before each test. The certificate trust and the
 * base address must be in place before the first request.
 */
#include "globalconfig.h"
#include "http_wyx/wyxhttpaccount.h"
#include "klocale.h"
#include "log.h"
#include "logcapture.h"
#include "paccountsessionprovider.h"
#include "ploginmanager.h"
#include "psignalmiddleware.h"
#include "serverconfig.h"
#include "temphome.h"
#include "testservice.h"
#include "wyxlog.h"

#include <QJsonDocument>
#include <QtTest>

using Reply = TestService::Reply;
// Lets a Reply be held in a QVariant, which the "reply" column of failedSignIn_data needs.
Q_DECLARE_METATYPE(TestService::Reply)

namespace {
const QString kPhone = QStringLiteral("13800000000");
// Must equal the text that the zh-CN locale loaded in initTestCase has for a failed connection;
// the network row of failedSignIn compares the two.
const QString kNetError = QStringLiteral("网络错误，请检查网络");

// A body that is not a JSON object gives an empty object, so a comparison with the expected fields
// fails cleanly.
QJsonObject bodyOf(const TestService::Request &request) { return QJsonDocument::fromJson(request.body).object(); }

// Fills each field that passwordSignIn reads back. The token and uid are parameters so that tests
// with several replies can tell whose data ended up in the session.
QByteArray signInReply(const QString &token, int uid = 1001)
{
    const QJsonObject data{{QStringLiteral("uid"), uid},
                           {QStringLiteral("phone"), kPhone},
                           {QStringLiteral("token"), token},
                           {QStringLiteral("photo_url"), QStringLiteral("https://img.example/1.png")},
                           {QStringLiteral("nick_name"), QStringLiteral("小明")},
                           {QStringLiteral("monitor"), 1},
                           {QStringLiteral("trial_course_status"), 1},
                           {QStringLiteral("org_id"), 7},
                           {QStringLiteral("org_name"), QStringLiteral("Seven")}};
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("data"), data}}).toJson();
}

// Code 0 marks success. The data object may be empty, as for requests whose reply carries nothing
// of use.
QByteArray okReply(const QJsonObject &data)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}, {QStringLiteral("msg"), QString()},
                                     {QStringLiteral("data"), data}})
        .toJson();
}

// A file that cannot be opened reads as empty. A check that some text is absent would then pass
// for nothing, so such a check needs one for text that must be present beside it.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The public-bus signals of one id seen while it lives.
class BusSpy
{
public:
    // Counting starts at construction, so the spy has to be made before the call it watches.
    explicit BusSpy(int id) : m_spy(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal), m_id(id) {}
    int count() const
    {
        // The bus sends different ids through one signal, with the id as first argument. The
        // comparison adds 1 for a match and 0 for other ids.
        int n = 0;
        for (const QList<QVariant> &args : m_spy)
            n += args.first().toInt() == m_id;
        return n;
    }

private:
    QSignalSpy m_spy;
    int m_id;
};
} // namespace

// Every request ends in exactly one of the two outcome signals.
#define WAIT_OUTCOME(n) QTRY_COMPARE_WITH_TIMEOUT(m_ok->size() + m_error->size(), (n), 10000)

// init() and cleanup() run around each data row, not only around each slot, so rows do not inherit
// a session from one another.
class TestLoginManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void passwordSignIn_data();
    void passwordSignIn();
    void otherSignIns_data();
    void otherSignIns();
    void replyMissingKeysKeepsFields();
    void secondSignInWins();
    void failedSignIn_data();
    void failedSignIn();
    void keepAlive_data();
    void keepAlive();
    void verifyCode_data();
    void verifyCode();
    void resetPasswordSendsHash();
    void organisations();
    void nickNameFromSentBody();
    void avatarUpload_data();
    void avatarUpload();
    void xorBytes_data();
    void xorBytes();
    void noSecretInClearAfterSignIn();

private:
    // Started once for the run; init() clears it, so a test can count its requests from zero.
    TestService m_service;
    // Holds the user settings file, whose path is fixed on first use.
    QScopedPointer<TempHome> m_suiteHome;
    QScopedPointer<TempHome> m_home;
    // Made anew by init(), so WAIT_OUTCOME counts from the start of the current test or row.
    QScopedPointer<QSignalSpy> m_ok;
    QScopedPointer<QSignalSpy> m_error;
};

void TestLoginManager::initTestCase()
{
    PAccountSessionProvider::install(); // as start-up does
    m_suiteHome.reset(new TempHome);
    QVERIFY(m_suiteHome->isValid());
    // The settings path is settled by this first call, so the suite's home has to exist already.
    // Otherwise the tests would write to the settings of the user who runs them.
    QVERIFY(KX::GlobalConfig::GetInstance().FilePath().startsWith(m_suiteHome->path()));
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    // Requests are made over TLS, so the service's certificate has to be accepted before the first
    // one is sent.
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
}

void TestLoginManager::init()
{
    m_home.reset(new TempHome);
    m_service.clear();
    // The manager is a singleton, so the session in memory, the saved account and the saved token
    // are each emptied by hand.
    PLoginManager *login = PLoginManager::getInstance();
    login->setInfo(PLoginManager::LoginInfo());
    KX::GlobalConfig::GetInstance().SetLoginInfo(QString(), QByteArray(), 0);
    PLoginManager::storeToken(QString());
    // The spies come last, so a signal caused by the resets above is not counted as an outcome of
    // the test.
    m_ok.reset(new QSignalSpy(login, &PLoginManager::sigLoginUserOk));
    m_error.reset(new QSignalSpy(login, &PLoginManager::sigLoginUserError));
}

void TestLoginManager::cleanup()
{
    m_ok.reset();
    m_error.reset();
    m_home.reset();
}

void TestLoginManager::passwordSignIn_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("isHashed");
    QTest::addColumn<QString>("sentPwd");
    QTest::newRow("plain") << QStringLiteral("Secret-pass-1") << false
                           << QStringLiteral("8e6689121a878c7c68fd36bdac174810");
    // The letter "ä" is the one byte E4 in Latin-1 but C3 A4 in UTF-8, so the two encodings give
    // different hashes. This row fixes which bytes are hashed.
    QTest::newRow("Latin-1 bytes, not UTF-8") << QStringLiteral("pässwort") << false
                                              << QStringLiteral("d2feeb85d0eddfa18121547111b1400a");
    QTest::newRow("empty: the MD5 of no bytes") << QString() << false
                                                << QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
    // With isHashed set the text is sent as it is; hashing it once more would give a different
    // value.
    QTest::newRow("already hashed") << QStringLiteral("0123456789abcdef0123456789abcdef") << true
                                    << QStringLiteral("0123456789abcdef0123456789abcdef");
}

void TestLoginManager::passwordSignIn()
{
    QFETCH(QString, password);
    QFETCH(bool, isHashed);
    QFETCH(QString, sentPwd);
    m_service.setReply("/user/auth/login/pwd", Reply::json(signInReply(QStringLiteral("tok-from-service"))));
    PLoginManager *login = PLoginManager::getInstance();
    // The session is copied inside the signal handler. Reading it only after the wait could not
    // show whether it was complete when the signal came.
    PLoginManager::LoginInfo seenAtSignal;
    const auto connection =
        connect(login, &PLoginManager::sigLoginUserOk, this, [&] { seenAtSignal = login->getInfo(); });

    LogCapture log;
    const QUuid id = login->loginByPassword(kPhone, password, isHashed);
    WAIT_OUTCOME(1);
    // The handler refers to local variables by reference while the manager outlives this function,
    // so a later sign-in would otherwise write to dead variables.
    disconnect(connection);

    QCOMPARE(m_service.requests().size(), 1);
    const TestService::Request sent = m_service.requests().first();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.path, QByteArray("/user/auth/login/pwd"));
    QVERIFY(sent.tls);
    // Comparing the whole object also rules out extra fields, such as the password as typed.
    QCOMPARE(bodyOf(sent), (QJsonObject{{QStringLiteral("phone"), kPhone}, {QStringLiteral("pwd"), sentPwd}}));
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    // Before the sign-in: the session frame with no session.
    QCOMPARE(sent.header("kx-appid"), QByteArray("3"));
    QCOMPARE(sent.header("kx-uid"), QByteArray("0"));
    QCOMPARE(sent.header("kx-token"), QByteArray());
    QCOMPARE(sent.header("kx-orgid"), QByteArray("-1"));

    QCOMPARE(m_ok->size(), 1);
    // The id returned by the call comes back as the signal's first argument, which is how a caller
    // matches an outcome to its request.
    QCOMPARE(m_ok->first().at(0).toUuid(), id);
    QCOMPARE(m_ok->first().at(1), QVariant(0));
    // The session data was complete when the signal came.
    QCOMPARE(seenAtSignal.uid, 1001);
    QCOMPARE(seenAtSignal.phone, kPhone);
    QCOMPARE(seenAtSignal.token, QStringLiteral("tok-from-service"));
    QCOMPARE(seenAtSignal.photo_url, QStringLiteral("https://img.example/1.png"));
    QCOMPARE(seenAtSignal.nick_name, QStringLiteral("小明"));
    QCOMPARE(seenAtSignal.monitor, 1);
    QCOMPARE(seenAtSignal.trial_course_status, 1);
    QCOMPARE(seenAtSignal.org_id, 7);
    QCOMPARE(seenAtSignal.org_name, QStringLiteral("Seven"));

    // The exchange was logged, but neither the password, its hash nor the token.
    QVERIFY(log.contains(QStringLiteral("user/auth/login/pwd")));
    // The request path found above shows that the capture was working, so the absences checked
    // here mean something.
    for (const QString &line : log.lines()) {
        // Each string contains the empty string, so the row with no password would fail here
        // without this condition.
        if (!password.isEmpty())
            QVERIFY2(!line.contains(password), qPrintable(line));
        QVERIFY2(!line.contains(sentPwd), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("tok-from-service")), qPrintable(line));
    }
}

void TestLoginManager::otherSignIns_data()
{
    QTest::addColumn<bool>("byCode");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QJsonObject>("body");
    // The code is text in the body: sent as a number, "0042" would lose its zeros and arrive as
    // 42.
    QTest::newRow("SMS code") << true << QByteArray("/user/auth/login/msg")
                              << QJsonObject{{QStringLiteral("phone"), kPhone}, {QStringLiteral("code"), "0042"}};
    QTest::newRow("stored token") << false << QByteArray("/user/auth/login/token")
                                  << QJsonObject{{QStringLiteral("phone"), kPhone},
                                                 {QStringLiteral("token"), "stored-token"}};
}

void TestLoginManager::otherSignIns()
{
    QFETCH(bool, byCode);
    QFETCH(QByteArray, path);
    QFETCH(QJsonObject, body);
    m_service.setReply(path, Reply::json(signInReply(QStringLiteral("fresh-token"), 55)));
    PLoginManager *login = PLoginManager::getInstance();
    const QUuid id = byCode ? login->loginByVerifyCode(kPhone, QStringLiteral("0042"))
                            : login->loginByToken(kPhone, QStringLiteral("stored-token"));
    WAIT_OUTCOME(1);
    QCOMPARE(m_ok->size(), 1);
    QCOMPARE(m_ok->first().at(0).toUuid(), id);
    QCOMPARE(bodyOf(m_service.requests(path).first()), body);
    QCOMPARE(login->getInfo().uid, 55);
    QCOMPARE(login->getInfo().token, QStringLiteral("fresh-token"));

    // From now on every API request carries the new session.
    m_service.setReply("/user/org/list", Reply::json(okReply({})));
    login->requestOrgList();
    // The count runs from the start of the test: one outcome for the sign-in and one for the
    // organisation list.
    WAIT_OUTCOME(2);
    const TestService::Request next = m_service.requests("/user/org/list").first();
    QCOMPARE(next.header("kx-uid"), QByteArray("55"));
    QCOMPARE(next.header("kx-token"), QByteArray("fresh-token"));
    QCOMPARE(next.header("kx-orgid"), QByteArray("7"));
}

void TestLoginManager::replyMissingKeysKeepsFields()
{
    PLoginManager *login = PLoginManager::getInstance();
    PLoginManager::LoginInfo before;
    // Filled beforehand with values that the reply leaves out, so that overwriting them with
    // defaults would show.
    before.monitor = 1;
    before.org_name = QStringLiteral("Kept org");
    before.photo_url = QStringLiteral("kept.png");
    login->setInfo(before);
    const QJsonObject data{{QStringLiteral("uid"), 9}, {QStringLiteral("token"), "t-9"}};
    m_service.setReply("/user/auth/login/token", Reply::json(okReply(data)));
    LogCapture log;
    login->loginByToken(kPhone, QStringLiteral("t-0"));
    WAIT_OUTCOME(1);
    const PLoginManager::LoginInfo info = login->getInfo();
    QCOMPARE(info.uid, 9);
    QCOMPARE(info.token, QStringLiteral("t-9"));
    QCOMPARE(info.monitor, 1);
    QCOMPARE(info.org_name, QStringLiteral("Kept org"));
    QCOMPARE(info.photo_url, QStringLiteral("kept.png"));
    // Each missing key is logged by name, while the token that did arrive must not appear in the
    // log.
    QVERIFY(log.contains(QStringLiteral("json has no key=monitor")));
    QVERIFY(log.contains(QStringLiteral("json has no key=org_name")));
    QVERIFY(!log.contains(QStringLiteral("t-9")));
}

void TestLoginManager::secondSignInWins()
{
    // The first request's answer is slow: the second request is out, and answered, before it.
    Reply first = Reply::json(signInReply(QStringLiteral("token-one"), 1));
    first.delayMs = 200;
    // The replies are handed out in order of arrival: the slow one to the first request, the quick
    // one to the second.
    m_service.setReplies("/user/auth/login/pwd", {first, Reply::json(signInReply(QStringLiteral("token-two"), 2))});
    PLoginManager *login = PLoginManager::getInstance();
    const QUuid one = login->loginByPassword(QStringLiteral("111"), QStringLiteral("a"), false);
    // The second call waits until the first request has arrived. Sent together, the two could
    // arrive in either order and get each other's reply.
    QTRY_COMPARE(m_service.requests().size(), 1);
    const QUuid two = login->loginByPassword(QStringLiteral("222"), QStringLiteral("b"), false);
    WAIT_OUTCOME(2);
    QCOMPARE(m_ok->size(), 2);
    QCOMPARE(m_ok->at(0).at(0).toUuid(), two);
    // The overtaken sign-in still reports success under its own id, so its caller is not left
    // waiting. Only its data is dropped: the uid stays 2 although the reply with uid 1 came last.
    QCOMPARE(m_ok->at(1).at(0).toUuid(), one);
    QCOMPARE(m_ok->at(1).at(1), QVariant(0));
    QCOMPARE(login->getInfo().uid, 2);
    QCOMPARE(login->getInfo().token, QStringLiteral("token-two"));
}

void TestLoginManager::failedSignIn_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<bool>("secretsKept");
    // The service answered and refused, so its code and message are passed on, and the saved
    // password and token are to be dropped.
    QTest::newRow("wrong password") << Reply::json(R"({"code":20001,"msg":"密码错误"})") << 20001
                                    << QStringLiteral("密码错误") << false;
    // The connection breaks without an answer. That says nothing about the password, so the saved
    // secrets stay, and the code is -999 with the local message.
    QTest::newRow("network failure") << Reply::cut() << -999 << kNetError << true;
}

void TestLoginManager::failedSignIn()
{
    QFETCH(Reply, reply);
    QFETCH(int, code);
    QFETCH(QString, msg);
    QFETCH(bool, secretsKept);
    // Saved values for the failure handler to keep or clear; they differ from the password typed
    // below.
    KX::GlobalConfig::GetInstance().SetLoginInfo(kPhone, "Stored-pass", 3);
    PLoginManager::storeToken(QStringLiteral("stored-token"));
    PLoginManager *login = PLoginManager::getInstance();
    PLoginManager::LoginInfo before;
    before.uid = 3;
    before.token = QStringLiteral("session-before");
    // A failed attempt must leave a running session as it was, so one is set up here and compared
    // afterwards.
    login->setInfo(before);

    m_service.setReply("/user/auth/login/pwd", reply);
    const QUuid id = login->loginByPassword(kPhone, QStringLiteral("typed"), false);
    WAIT_OUTCOME(1);
    QCOMPARE(m_ok->size(), 0);
    QCOMPARE(m_error->first().at(0).toUuid(), id);
    QCOMPARE(m_error->first().at(1).toInt(), code);
    QCOMPARE(m_error->first().at(2).toString(), msg);
    QCOMPARE(login->getInfo().uid, 3);
    QCOMPARE(login->getInfo().token, QStringLiteral("session-before"));

    // What the page that started the sign-in does with the failure.
    PLoginManager::handleManualSignInFailure(kPhone, m_error->first().at(1).toInt());
    QString account;
    QByteArray pwd;
    // Starting at -1, which neither row expects, shows up a read that leaves the flag unset.
    int flag = -1;
    KX::GlobalConfig::GetInstance().GetLoginInfo(account, pwd, flag);
    // The account name stays in both cases; a refusal clears just the password, the flag and the
    // token.
    QCOMPARE(account, kPhone);
    QCOMPARE(pwd, secretsKept ? QByteArray("Stored-pass") : QByteArray());
    QCOMPARE(flag, secretsKept ? 3 : 0);
    QCOMPARE(PLoginManager::storedToken(), secretsKept ? QStringLiteral("stored-token") : QString());
}

void TestLoginManager::keepAlive_data()
{
    QTest::addColumn<QJsonObject>("data");
    QTest::addColumn<bool>("renewed");
    // Only a token that is neither empty nor equal to the held one counts as renewed. The other
    // three rows must leave the session, the saved token and the settings file as they were.
    QTest::newRow("new token") << QJsonObject{{QStringLiteral("token"), "new-token"},
                                              {QStringLiteral("server_now_ts"), 1700000000}}
                               << true;
    QTest::newRow("same token") << QJsonObject{{QStringLiteral("token"), "old-token"},
                                               {QStringLiteral("server_now_ts"), 1700000000}}
                                << false;
    QTest::newRow("empty token") << QJsonObject{{QStringLiteral("token"), ""},
                                                {QStringLiteral("server_now_ts"), 1700000000}}
                                 << false;
    QTest::newRow("no token") << QJsonObject{{QStringLiteral("server_now_ts"), 1700000000}} << false;
}

void TestLoginManager::keepAlive()
{
    QFETCH(QJsonObject, data);
    QFETCH(bool, renewed);
    PLoginManager *login = PLoginManager::getInstance();
    PLoginManager::LoginInfo info;
    info.token = QStringLiteral("old-token");
    login->setInfo(info);
    // The old token is put in both places, memory and storage, because a renewal has to replace
    // both.
    PLoginManager::storeToken(QStringLiteral("old-token"));
    const QString iniPath = KX::GlobalConfig::GetInstance().FilePath();
    // Read after the old token is saved, so any later difference comes from the keep-alive itself.
    const QByteArray iniBefore = readFile(iniPath);

    m_service.setReply("/user/auth/keepalive", Reply::json(okReply(data)));
    QSignalSpy finished(login, &PLoginManager::sigRequestFinished);
    BusSpy renewedBus(PSignalMiddleware::SIG_TOKEN_RENEWED);
    LogCapture log;
    const QUuid id = login->requestKeepAlive();
    // Waits for the signal that carries the decoded reply. The check of m_ok below has no wait of
    // its own, so the outcome signal must have come by then.
    QTRY_COMPARE(finished.size(), 1);
    const auto finish = finished.first().first().value<WYXHttp::FinishData>();
    QCOMPARE(finish.uuid, id);
    QCOMPARE(finish.data.value<WYXHttp::RspKeepliveInfo>().server_now_ts, 1700000000LL);
    QCOMPARE(m_ok->size(), 1);
    QCOMPARE(m_ok->first().at(1), QVariant(0));

    QCOMPARE(renewedBus.count(), renewed ? 1 : 0);
    const QString expected = renewed ? QStringLiteral("new-token") : QStringLiteral("old-token");
    QCOMPARE(login->getInfo().token, expected);
    QCOMPARE(PLoginManager::storedToken(), expected);
    const QByteArray iniAfter = readFile(iniPath);
    if (renewed) {
        // The file must not show the new token as plain text or as Base64, which anyone can turn
        // back.
        QVERIFY(!iniAfter.contains("new-token"));
        QVERIFY(!iniAfter.contains(QByteArray("new-token").toBase64()));
    } else {
        // With nothing renewed, the file has to be the same byte for byte.
        QCOMPARE(iniAfter, iniBefore);
    }
    for (const QString &line : log.lines()) {
        QVERIFY2(!line.contains(QStringLiteral("new-token")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("old-token")), qPrintable(line));
    }
}

void TestLoginManager::verifyCode_data()
{
    QTest::addColumn<int>("purpose");
    QTest::addColumn<QJsonObject>("data");
    QTest::addColumn<int>("value");
    // The wait in cd_secs travels as the signal's second argument, so 60 gives 60. A reply without
    // the key gives 0, as the next row shows.
    QTest::newRow("sign-in code") << int(PLoginManager::CODE_FOR_LOGIN) << QJsonObject{{"cd_secs", 60}} << 60;
    QTest::newRow("reset code, no wait given") << int(PLoginManager::CODE_FOR_RESET_PASSWORD) << QJsonObject() << 0;
}

void TestLoginManager::verifyCode()
{
    QFETCH(int, purpose);
    QFETCH(QJsonObject, data);
    QFETCH(int, value);
    m_service.setReply("/user/auth/msg/code", Reply::json(okReply(data)));
    const QUuid id = PLoginManager::getInstance()->requestVerifyCode(kPhone, purpose);
    WAIT_OUTCOME(1);
    QCOMPARE(m_ok->first().at(0).toUuid(), id);
    QCOMPARE(m_ok->first().at(1).toInt(), value);
    const QJsonObject body = bodyOf(m_service.requests().first());
    // The purpose travels as decimal text.
    QCOMPARE(body.value(QStringLiteral("biz_type")), QJsonValue(QString::number(purpose)));
    QCOMPARE(body.value(QStringLiteral("phone")).toString(), kPhone);
}

void TestLoginManager::resetPasswordSendsHash()
{
    m_service.setReply("/user/auth/reset/pwd", Reply::json(okReply({})));
    PLoginManager *login = PLoginManager::getInstance();
    // This is the password of the "plain" row in passwordSignIn, and the expected hash is the same
    // too. If the two calls hashed differently, a password set here could not be used to sign in.
    login->resetPassword(kPhone, QStringLiteral("7788"), QStringLiteral("Secret-pass-1"));
    WAIT_OUTCOME(1);
    QCOMPARE(bodyOf(m_service.requests().first()),
             (QJsonObject{{QStringLiteral("phone"), kPhone},
                          {QStringLiteral("code"), "7788"},
                          {QStringLiteral("pwd"), "8e6689121a878c7c68fd36bdac174810"}}));
    // A reset does not sign the user in, so the token stays as empty as init() left it.
    QCOMPARE(login->getInfo().token, QString());
}

void TestLoginManager::organisations()
{
    PLoginManager *login = PLoginManager::getInstance();
    // The third entry has no id. It must still be listed, with the missing key logged, so one
    // incomplete entry does not cost the rest of the list.
    const QJsonArray orgs{QJsonObject{{"org_id", 7}, {"org_name", "Seven"}},
                          QJsonObject{{"org_id", 9}, {"org_name", "Nine"}},
                          QJsonObject{{"org_name", "No id"}}};
    m_service.setReply("/user/org/list", Reply::json(okReply({{"org_list", orgs}})));
    m_service.setReply("/user/org/update", Reply::json(okReply({})));
    PLoginManager::LoginInfo info;
    // The session starts in organisation 7, which makes the first step to 9 a real change.
    info.org_id = 7;
    info.org_name = QStringLiteral("Seven");
    login->setInfo(info);

    LogCapture log;
    login->requestOrgList();
    WAIT_OUTCOME(1);
    QCOMPARE(login->getInfo().org_list.size(), 3);
    QCOMPARE(login->getInfo().org_list.at(1).org_name, QStringLiteral("Nine"));
    QCOMPARE(login->getInfo().org_list.at(2).org_name, QStringLiteral("No id"));
    QVERIFY(log.contains(QStringLiteral("json has no key=org_id:jsonObj={\"org_name\":\"No id\"}")));

    struct Step
    {
        int orgId;
        // The number of change signals expected on the bus during this step.
        int signals8;
        QString name;
    };
    // Another org, the same again, one the list does not know.
    const QList<Step> steps{{9, 1, QStringLiteral("Nine")}, {9, 0, QStringLiteral("Nine")}, {42, 1, QString()}};
    // Starts at 1 because the list request above has already produced one outcome.
    int outcomes = 1;
    for (const Step &step : steps) {
        // A new spy for each step counts from zero. Choosing 9 a second time still sends a request
        // and has an outcome, but puts no signal on the bus.
        BusSpy changed(PSignalMiddleware::SIG_ORGANIZATION_CHANGED);
        login->requestChangeOrg(step.orgId);
        ++outcomes;
        WAIT_OUTCOME(outcomes);
        QCOMPARE(changed.count(), step.signals8);
        QCOMPARE(login->getInfo().org_id, step.orgId);
        // The name is looked up in the list fetched earlier. For 42 there is none, so it must
        // become empty and not stay "Nine".
        QCOMPARE(login->getInfo().org_name, step.name);
    }
    // The org id is a JSON number.
    QCOMPARE(m_service.requests("/user/org/update").first().body.simplified(), QByteArray("{ \"org_id\": 9 }"));
}

void TestLoginManager::nickNameFromSentBody()
{
    // The reply carries a different name on purpose: the session has to take the name that was
    // sent.
    m_service.setReply("/user/update", Reply::json(okReply({{"nick_name", "not this"}})));
    PLoginManager *login = PLoginManager::getInstance();
    login->requestUpdateNickName(QStringLiteral("新名字"));
    WAIT_OUTCOME(1);
    QCOMPARE(login->getInfo().nick_name, QStringLiteral("新名字"));
}

void TestLoginManager::avatarUpload_data()
{
    QTest::addColumn<QString>("filePath");
    QTest::addColumn<QByteArray>("fileKey");
    // The key is "avatar_", the MD5 of the file's bytes in hex, a dot and the suffix. The bytes
    // are "abc" in each row, so the hash is the same and only the suffix varies.
    QTest::newRow("capital suffix kept") << QStringLiteral("/pictures/Face.PNG")
                                         << QByteArray("avatar_900150983cd24fb0d6963f7d28e17f72.PNG");
    // The dot is written even when no suffix follows it.
    QTest::newRow("no suffix") << QStringLiteral("/pictures/face")
                               << QByteArray("avatar_900150983cd24fb0d6963f7d28e17f72.");
    QTest::newRow("last dot counts") << QStringLiteral("/pictures/me.v2.jpg")
                                     << QByteArray("avatar_900150983cd24fb0d6963f7d28e17f72.jpg");
}

void TestLoginManager::avatarUpload()
{
    QFETCH(QString, filePath);
    QFETCH(QByteArray, fileKey);
    m_service.setReply("/user/photo/upload", Reply::json(okReply({{"photo_url", "https://img.example/new.png"}})));
    PLoginManager *login = PLoginManager::getInstance();
    // The path is needed only for its suffix and need not exist, since the bytes are passed
    // separately. They form the request body unchanged.
    login->uploadAvatar(filePath, "abc");
    WAIT_OUTCOME(1);
    const TestService::Request sent = m_service.requests().first();
    QCOMPARE(sent.header("X-Key-Filekey"), fileKey);
    QCOMPARE(sent.body, QByteArray("abc"));
    QCOMPARE(login->getInfo().photo_url, QStringLiteral("https://img.example/new.png"));
}

void TestLoginManager::xorBytes_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("result");
    // An empty key gives an empty result, not the data unchanged.
    QTest::newRow("empty key") << QByteArray() << QByteArray("abc") << QByteArray();
    QTest::newRow("empty data") << QByteArray("k") << QByteArray() << QByteArray();
    // The two key bytes take turns: 61^01 and 62^02 are both 60, then 63^01 is 62, 64^02 is 66 and
    // 65^01 is 64, which spells "``bfd".
    QTest::newRow("key repeats") << QByteArray("\x01\x02", 2) << QByteArray("abcde")
                                 << QByteArray("``bfd");
}

void TestLoginManager::xorBytes()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, result);
    QCOMPARE(PLoginManager::xorBytes(key, data), result);
    // XOR with the same key undoes itself. Empty results are left out because with an empty key
    // the data cannot be brought back.
    if (!result.isEmpty())
        QCOMPARE(PLoginManager::xorBytes(key, result), data);
}

void TestLoginManager::noSecretInClearAfterSignIn()
{
    const QString password = QStringLiteral("Secret-pass-1");
    // The hash is treated as a secret too, because it is what a sign-in sends as pwd.
    const QString hash = QStringLiteral("8e6689121a878c7c68fd36bdac174810");
    m_service.setReply("/user/auth/login/pwd", Reply::json(signInReply(QStringLiteral("first-token"))));
    m_service.setReply("/user/auth/keepalive", Reply::json(okReply({{"token", "second-token"}})));

    // The program's own log file, at the test environment's DEBUG minimum.
    KX::Log &logFile = KX::Log::GetInstance();
    logFile.SetName(QStringLiteral("Tavrin"));
    KX::Log::SetMinLevel(KX::DEBUG);
    // Sends the WYX log lines to the same file as the program's own, so one file holds all that is
    // searched below.
    WYX::setLogSink(&KX::Log::LogCallSink);
    QVERIFY(logFile.Init());
    const QString logPath = logFile.LogFilePath();

    PLoginManager *login = PLoginManager::getInstance();
    login->loginByPassword(kPhone, password, false);
    WAIT_OUTCOME(1);
    // What the login page stack keeps of a manual sign-in.
    KX::GlobalConfig::GetInstance().SetLoginInfo(login->getInfo().phone, password.toUtf8(), 3);
    // The first token is saved before the keep-alive, so the renewal has a stored token to
    // replace, and both tokens have had their chance to leak into the files.
    PLoginManager::storeToken(login->getInfo().token);
    login->requestKeepAlive();
    WAIT_OUTCOME(2);
    QCOMPARE(login->getInfo().token, QStringLiteral("second-token"));
    QCOMPARE(PLoginManager::storedToken(), QStringLiteral("second-token"));

    // The log is shut down before it is read. The sink and the level belong to the whole process,
    // so they are set back here.
    logFile.UnInit();
    WYX::setLogSink(nullptr);
    KX::Log::SetMinLevel(KX::INFO);

    const QByteArray logText = readFile(logPath);
    const QByteArray ini = readFile(KX::GlobalConfig::GetInstance().FilePath());
    // These three checks come first because an empty or unreadable file would pass all the checks
    // for absence.
    QVERIFY(logText.contains("user/auth/login/pwd"));
    QVERIFY(logText.contains("user/auth/keepalive"));
    QVERIFY(ini.contains("[user_info]"));
    for (const QString &secret : {password, hash, QStringLiteral("first-token"), QStringLiteral("second-token")}) {
        const QByteArray bytes = secret.toUtf8();
        QVERIFY2(!logText.contains(bytes), qPrintable(secret));
        QVERIFY2(!ini.contains(bytes), qPrintable(secret));
        // The settings file is also searched for the Base64 form, since encoding alone does not
        // hide a value.
        QVERIFY2(!ini.contains(bytes.toBase64()), qPrintable(secret));
    }
}

QTEST_GUILESS_MAIN(TestLoginManager)
#include "tst_loginmanager.moc"
