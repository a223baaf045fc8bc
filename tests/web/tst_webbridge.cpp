/*
 * Checks two steps between a web page and the program, each with a table of rows. One sorts a
 * value handed over by a page into a text signal or a JSON signal; the other fills a message
 * struct from JSON text through a table of field converters. Qt Test runs each test once per row
 * of the matching _data slot. No view is made here, so a main without a GUI is enough.
 */
#include "webcourseinfomsg.h"
#include "webenginejscontext.h"

#include <QSize>
#include <QSignalSpy>
#include <QtTest>

class TestWebBridge : public QObject
{
    Q_OBJECT
private slots:
    void pageValues_data();
    void pageValues();
    void courseInfoTable_data();
    void courseInfoTable();
};

void TestWebBridge::pageValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");   // expected on recvdMsg, null when none
    QTest::addColumn<bool>("json");      // expected on recvdJsonMsg

    QTest::newRow("text") << QVariant(QStringLiteral("{\"cmd\":1}")) << QStringLiteral("{\"cmd\":1}") << false;
    QTest::newRow("number goes as its text") << QVariant(42) << QStringLiteral("42") << false;
    QTest::newRow("object goes as json") << QVariant(QVariantMap{{QStringLiteral("a"), 1}}) << QString() << true;
    QTest::newRow("list goes as json") << QVariant(QVariantList{1, 2}) << QString() << true;
    QTest::newRow("neither is dropped") << QVariant(QSize(1, 2)) << QString() << false;
}

void TestWebBridge::pageValues()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QFETCH(bool, json);
    KX::WebEngineJsContext context;
    // The spies have to exist before onMsg is called, since a spy records only what is emitted
    // after its construction.
    QSignalSpy texts(&context, &KX::WebEngineJsContext::recvdMsg);
    QSignalSpy jsons(&context, &KX::WebEngineJsContext::recvdJsonMsg);
    context.onMsg(value);
    // A null text means that no text signal is expected; "42" for the number row means exactly
    // one.
    QCOMPARE(texts.size(), text.isNull() ? 0 : 1);
    if (!text.isNull())
        QCOMPARE(texts.first().first().toString(), text);
    QCOMPARE(jsons.size(), json ? 1 : 0);
    if (json)
        QCOMPARE(jsons.first().first().value<QJsonValue>().toVariant(), value);
}

void TestWebBridge::courseInfoTable_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("courseName");
    QTest::addColumn<int>("gameType");

    QTest::newRow("all members") << R"({"url":"https://h/x","courseName":"N","gameType":3})" << true
                                 << "https://h/x" << "N" << 3;
    // A null leaves the field as it was, while text that is no number still writes 0 over the
    // preset -1. Neither counts as a failure.
    QTest::newRow("null name, type not a number")
        << R"({"url":"u","courseName":null,"gameType":"nine"})" << true << "u" << "keep" << 0;
    QTest::newRow("type as number text") << R"({"gameType":"7"})" << true << "keep" << "keep" << 7;
    // The url member is an object and fails first, so the valid "N" and 2 behind it are not read
    // and the presets stay.
    QTest::newRow("failed member stops the reading")
        << R"({"url":{"a":1},"courseName":"N","gameType":2})" << false << "keep" << "keep" << -1;
    QTest::newRow("not an object") << R"([1,2])" << false << "keep" << "keep" << -1;
}

void TestWebBridge::courseInfoTable()
{
    QFETCH(QString, message);
    QFETCH(bool, ok);
    QFETCH(QString, url);
    QFETCH(QString, courseName);
    QFETCH(int, gameType);
    KX::FieldConverterTable<KX::WebCourseInfoMsg> table;
    KX::WebCourseInfoMsg::fieldConverters(table);
    QCOMPARE(int(table.size()), 3);
    // The order of the table matters, as the row with the failed member relies on url being read
    // before the others.
    QCOMPARE(table.at(0)->name(), QStringLiteral("url"));
    QCOMPARE(table.at(2)->name(), QStringLiteral("gameType"));

    KX::WebCourseInfoMsg msg;
    // None of the messages carries these presets, so a field that was left alone can be told from
    // one that was written.
    msg.url = QStringLiteral("keep");
    msg.courseName = QStringLiteral("keep");
    msg.gameType = -1;
    QCOMPARE(KX::readFields(message, table, &msg), ok);
    QCOMPARE(msg.url, url);
    QCOMPARE(msg.courseName, courseName);
    QCOMPARE(msg.gameType, gameType);
}

QTEST_GUILESS_MAIN(TestWebBridge)
#include "tst_webbridge.moc"
