/*
 * Sends requests to a local test service and checks how the reply envelope of code, msg and data
 * becomes a finish signal, parser hook calls and, for code 7, a signal on the shared bus. A test
 * sets its reply under a path, starts an action through a TestOwner and lets the event loop run
 * until the signals arrive. All tests share one service, which is started once and becomes the API
 * base URL. It is cleared before each test, so replies have to be set inside the test that needs
 * them.
 */
#include "klocale.h"
#include "psignalmiddleware.h"
#include "roadtestactions.h"
#include "serverconfig.h"
#include "testservice.h"

#include <QJsonDocument>
#include <QtTest>

using Reply = TestService::Reply;
// addColumn and QFETCH carry a Reply inside a QVariant, which needs this declaration before the
// first use of the column.
Q_DECLARE_METATYPE(TestService::Reply)

class TestEnvelope : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void envelope_data();
    void envelope();
    void tokenInvalidRaisesBusAfterResult();
    void timeoutIsNetError();
    void keptUuids();
    void finishDataIsRegistered();

private:
    TestService m_service;
};

void TestEnvelope::initTestCase()
{
    // The service has to be running before its URL becomes the base address below. If a check
    // fails here, QtTest does not run the test functions.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
    KX::ServerConfig::SetApiBaseUrlOverride(m_service.httpsUrl());
    // The network error rows compare against Chinese text, so the translations are loaded before
    // any request is made.
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
}

// QtTest calls this before every test function and also before every data row, so no row sees the
// replies or requests of the one before.
void TestEnvelope::init() { m_service.clear(); }

void TestEnvelope::envelope_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("requestOk");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("msg");
    QTest::addColumn<QString>("hooks");
    // A null array marks a row that ends in the error hook; any other value is the object the ok
    // hook must receive.
    QTest::addColumn<QByteArray>("okObject");

    const QString net = QStringLiteral("网络错误，请检查网络");
    QTest::newRow("code 0 with data") << Reply::json(R"({"code":0,"msg":"fine","data":{"a":1}})") << true << true
                                      << 0 << "fine" << "ok,parse" << QByteArray(R"({"a":1})");
    // With code 0, data that is not an object still counts as success: [1,2] reaches the ok hook
    // as an empty object.
    QTest::newRow("code 0, data an array") << Reply::json(R"({"code":0,"data":[1,2]})") << true << true << 0 << ""
                                           << "ok,parse" << QByteArray("{}");
    QTest::newRow("code 0, data a string") << Reply::json(R"({"code":0,"data":"x"})") << true << true << 0 << ""
                                           << "ok,parse" << QByteArray("{}");
    QTest::newRow("service error") << Reply::json(R"({"code":55,"msg":"full"})") << false << true << 55 << "full"
                                   << "error,parse" << QByteArray();
    // A code that is missing, is text or has a fraction becomes -1, while msg is still taken from
    // the body. Even the text "0" is no success.
    QTest::newRow("msg without code") << Reply::json(R"({"msg":"m"})") << false << true << -1 << "m"
                                      << "error,parse" << QByteArray();
    QTest::newRow("code as text") << Reply::json(R"({"code":"0","msg":"t"})") << false << true << -1 << "t"
                                  << "error,parse" << QByteArray();
    QTest::newRow("fractional code") << Reply::json(R"({"code":2.5})") << false << true << -1 << ""
                                     << "error,parse" << QByteArray();
    // The transport worked, so requestOk stays true, but a body that is not a JSON object gives
    // -999 and the general network message.
    QTest::newRow("empty body") << Reply::json("") << false << true << -999 << net << "error,parse" << QByteArray();
    QTest::newRow("html page") << Reply::json("<html><body>busy</body></html>") << false << true << -999 << net
                               << "error,parse" << QByteArray();
    QTest::newRow("json array") << Reply::json("[1,2]") << false << true << -999 << net << "error,parse"
                                << QByteArray();
    // Here requestOk is false as well, and neither 3 nor "no" from the body shows up in the
    // result.
    QTest::newRow("error body under HTTP 500 is not read")
        << Reply::json(R"({"code":3,"msg":"no"})", 500) << false << false << -999 << net << "error,parse"
        << QByteArray();
    QTest::newRow("cut connection") << Reply::cut() << false << false << -999 << net << "error,parse"
                                    << QByteArray();
}

void TestEnvelope::envelope()
{
    QFETCH(Reply, reply);
    QFETCH(bool, success);
    QFETCH(bool, requestOk);
    QFETCH(int, code);
    QFETCH(QString, msg);
    QFETCH(QString, hooks);
    QFETCH(QByteArray, okObject);

    m_service.setReply("/env", reply);
    TestOwner owner;
    // Both spies are connected before the request starts, so an early signal cannot be missed.
    QSignalSpy spy(&owner, &PWyxBaseRequest::sigRequestFinished);
    QSignalSpy bus(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal);
    const QUuid uuid = owner.startRequest(new TestApiAction(QStringLiteral("env"))).uuid;
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 5000);

    // The spy keeps signal arguments as QVariants, so the result has to be unpacked to its type.
    const auto finish = spy.first().first().value<WYXHttp::FinishData>();
    QCOMPARE(finish.uuid, uuid);
    QCOMPARE(finish.success, success);
    QCOMPARE(finish.requestOk, requestOk);
    QCOMPARE(finish.code, code);
    QCOMPARE(finish.msg, msg);
    // The base parser hands the message on.
    QCOMPARE(finish.data.toString(), finish.msg);
    // The joined list checks the order of the hooks too: ok or error comes first, then parse.
    QCOMPARE(owner.calls.join(QLatin1Char(',')), hooks);
    // The test is for null, not empty: "{}" takes the first branch, a default QByteArray() the
    // second.
    if (!okObject.isNull()) {
        QCOMPARE(owner.okObject, QJsonDocument::fromJson(okObject).object());
    } else {
        QCOMPARE(owner.errorCode, code);
        QCOMPARE(owner.errorMsg, msg);
    }
    // No row uses code 7, the one code shown here to raise the bus, so it must stay silent.
    QVERIFY(bus.isEmpty());
}

void TestEnvelope::tokenInvalidRaisesBusAfterResult()
{
    m_service.setReply("/env", Reply::json(R"({"code":7,"msg":"token expired"})"));
    TestOwner owner;
    // Both handlers append to this one list, which shows the order between the two signals; two
    // separate spies would not.
    QStringList order;
    connect(&owner, &PWyxBaseRequest::sigRequestFinished, this, [&order](const WYXHttp::FinishData &d) {
        order << QStringLiteral("result:%1").arg(d.code);
    });
    // The connection is kept because the sender and the receiver both outlive this function, while
    // the lambda refers to a local list.
    auto connection = connect(PSignalMiddleware::getInstance(), &PSignalMiddleware::sigPublicSignal, this,
                              [&order](int id, const QVariant &value) {
                                  order << QStringLiteral("bus:%1:%2").arg(id).arg(value.toString());
                              });
    owner.startRequest(new TestApiAction(QStringLiteral("env")));
    QTRY_VERIFY(!order.isEmpty());
    // A second request's result comes after anything the first one raised.
    m_service.setReply("/env/next", Reply::json(R"({"code":0})"));
    owner.startRequest(new TestApiAction(QStringLiteral("env/next")));
    QTRY_COMPARE(order.size(), 3);
    // Cut before the list goes out of scope, or a later bus signal would write to a dead object.
    disconnect(connection);
    QCOMPARE(order, QStringList({"result:7", "bus:6:token expired", "result:0"}));
    QCOMPARE(owner.calls, QStringList({"error", "parse", "ok", "parse"}));
    QCOMPARE(owner.errorCode, 7);
}

void TestEnvelope::timeoutIsNetError()
{
    Reply slow = Reply::json(R"({"code":0})");
    // The reply is held for 1000 ms and the action gives up after 100 ms, so the time-out comes
    // first.
    slow.delayMs = 1000;
    m_service.setReply("/env", slow);
    TestOwner owner;
    QSignalSpy spy(&owner, &PWyxBaseRequest::sigRequestFinished);
    auto *action = new TestApiAction(QStringLiteral("env"));
    action->setTimeout(100);
    owner.startRequest(action);
    QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 1, 3000);
    const auto finish = spy.first().first().value<WYXHttp::FinishData>();
    QCOMPARE(finish.requestOk, false);
    QCOMPARE(finish.success, false);
    QCOMPARE(finish.code, -999);
}

void TestEnvelope::keptUuids()
{
    m_service.setReply("/env", Reply::json(R"({"code":0})"));
    TestOwner owner;
    QSignalSpy spy(&owner, &PWyxBaseRequest::sigRequestFinished);
    QUuid slot;
    // The new uuid is both returned and written to the slot. The second call overwrites the slot,
    // yet the first request still runs to its end.
    const QUuid first = owner.sendRequest(new TestApiAction(QStringLiteral("env")), slot);
    QCOMPARE(slot, first);
    const QUuid second = owner.sendRequest(new TestApiAction(QStringLiteral("env")), slot);
    QCOMPARE(slot, second);
    QVERIFY(first != second);
    QList<QUuid> pending;
    // This variant adds the uuid to a list instead of replacing a single value.
    const QUuid listed = owner.sendListedRequest(new TestApiAction(QStringLiteral("env")), pending);
    QCOMPARE(pending, QList<QUuid>{listed});
    QTRY_COMPARE(spy.size(), 3);
    QSet<QUuid> seen;
    for (const auto &args : spy)
        seen << args.first().value<WYXHttp::FinishData>().uuid;
    // A set is compared because the three requests may finish in any order. The extra parentheses
    // keep the commas from splitting the macro's arguments.
    QCOMPARE(seen, (QSet<QUuid>{first, second, listed}));
}

void TestEnvelope::finishDataIsRegistered()
{
    TestOwner owner;
    // Looks the type up by name at run time, which works only after registration, not merely after
    // a declaration.
    QVERIFY(QMetaType::type("WYXHttp::FinishData") != QMetaType::UnknownType);
}

QTEST_GUILESS_MAIN(TestEnvelope)
#include "tst_envelope.moc"
