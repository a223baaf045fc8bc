/*
 * Checks the text that GetErrorString gives for room error codes: each table row pairs a code with
 * its exact Chinese text, and codes in the gaps, such as 108, must give the same text as 1000.
 */
#include "klocale.h"
#include "zoneframewrapper.h"

#include <QtTest>

class TestRoomErrorTexts : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the first row, so the Chinese table is loaded before any text
    // is compared.
    void initTestCase() { KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt")); }
    void texts_data();
    void texts();
};

void TestRoomErrorTexts::texts_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("text");
    const struct
    {
        // Unsigned, so that 0xFFFFFFFF fits in the braces without a narrowing error.
        uint code;
        const char *text;
    } rows[] = {
        {100, "连接超时"},     {101, "连接无效"},         {102, "连接网络异常"}, {103, "连接版本过低"},
        {104, "连接版本过高"}, {105, "用户失活"},         {106, "错误的连接"},   {107, "会议还没开始"},
        {109, "房间状态错误"}, {110, "重复的连接"},       {111, "排麦被限制"},   {112, "排麦被锁定"},
        {113, "麦序已满"},     {114, "重复的排麦"},       {115, "开麦被限制"},   {116, "开麦被锁定"},
        {117, "无权开麦"},     {118, "重复的开麦"},       {120, "开麦状态错误"}, {121, "文字聊天被限制"},
        {122, "文字聊天被锁定"}, {126, "已达最大同时开麦限制"}, {900, "请求被拒绝"}, {901, "无效的参数"},
        {902, "禁止的请求"},   {1000, "未知错误"},
        // Codes without a text of their own.
        {0, "未知错误"},       {108, "未知错误"},         {119, "未知错误"},     {123, "未知错误"},
        {125, "未知错误"},     {127, "未知错误"},         {0xFFFFFFFFu, "未知错误"},
    };
    // Rows are named by the decimal code, so 0xFFFFFFFF is reported as 4294967295.
    for (const auto &row : rows)
        QTest::newRow(qPrintable(QString::number(row.code))) << row.code << QString::fromUtf8(row.text);
}

void TestRoomErrorTexts::texts()
{
    QFETCH(uint, code);
    QFETCH(QString, text);
    QCOMPARE(KX::ZoneFrameWrapper::GetErrorString(code), text);
}

QTEST_GUILESS_MAIN(TestRoomErrorTexts)
#include "tst_roomerrortexts.moc"
