/*
 * Drives the WYX logging calls and compares each finished line, read back through a LogCapture
 * that lives for the length of the test. Minimum level, field mask and brackets are set through
 * global functions and outlast a test, so cleanup() puts them back after each one.
 */
#include "logcapture.h"
#include "wyxlog.h"

#include <QtTest>

class TestLogCall : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        WYX::setLogMinLevel(WYX::LOG_LEVEL_INFO);
        WYX::setLogFieldMask(63);
        WYX::setLogBrackets(QStringLiteral("["), QStringLiteral("]"));
    }

    void mask29Line()
    {
        LogCapture capture;
        // 29 is 16 + 8 + 4 + 1: four bits for the four fields expected before the message, which
        // prints under any mask.
        WYX::setLogFieldMask(29);
        WYX::wyx_log_out(QStringLiteral("Start log process:ret=true"),
                         QStringLiteral("void __thiscall KX::Log::StartUploadProc(void)"),
                         QStringLiteral("d:\\src\\base\\log\\log.cpp"), QStringLiteral("318"),
                         WYX::LOG_LEVEL_INFO);
        QCOMPARE(capture.lines().size(), 1);
        // The thread id differs from run to run, so the expected text takes it from the current
        // thread, converted to a decimal number.
        const QString tid = QString::number(
            static_cast<qint64>(reinterpret_cast<quintptr>(QThread::currentThreadId())));
        QCOMPARE(capture.lines().first(),
                 QStringLiteral("[F:log.cpp]  [LN:318]  [FUN:StartUploadProc]  [TID:%1]  "
                                "[C:Start log process:ret=true]").arg(tid));
        QCOMPARE(capture.levels().first(), int(WYX::LOG_LEVEL_INFO));
    }

    void functionNames_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("expected");
        QTest::newRow("member") << "void __thiscall KX::Log::StartUploadProc(void)" << "StartUploadProc";
        QTest::newRow("free") << "int __cdecl main(int,char *[])" << "main";
        QTest::newRow("gcc") << "static void KX::Log::Init()" << "Init";
        QTest::newRow("no paren") << "plain" << "plain";
        // With nothing in front of the parenthesis there is no name to cut out, so the signature
        // comes back whole.
        QTest::newRow("empty rest") << "(x)" << "(x)";
    }
    void functionNames()
    {
        QFETCH(QString, signature);
        QFETCH(QString, expected);
        QCOMPARE(WYX::shortFunctionName(signature), expected);
    }

    void levelsAndMask()
    {
        LogCapture capture;
        WYX::setLogFieldMask(0);
        // The level drops this line, not the mask: the info line below still prints its C field
        // under the same mask 0.
        WYX::wyx_log_out(QStringLiteral("dropped"), QString(), QString(), QString(), WYX::LOG_LEVEL_DEBUG);
        QVERIFY(capture.lines().isEmpty());
        WYX::wyx_log_out(QStringLiteral("a\nb"), QString(), QString(), QString(), WYX::LOG_LEVEL_INFO);
        // A line break in the message never starts a line of its own.
        QCOMPARE(capture.lines(), QStringList{QStringLiteral("[C:a\\nb]")});
        WYX::setLogFieldMask(0x20);
        // 9 lies outside the named levels; the line is still written, and the label must match
        // letter for letter.
        WYX::wyx_log_out(QStringLiteral("x"), QString(), QString(), QString(),
                         static_cast<WYX::PLOG_LEVEL>(9));
        QCOMPARE(capture.lines().last(), QStringLiteral("[LV:unknow log level]  [C:x]"));
        WYX::setLogBrackets(QString(), QString());
        WYX::setLogFieldMask(0x08);
        // Without brackets the labels, colons and the two spaces between fields stay.
        WYX::wyx_log_out(QStringLiteral("y"), QString(), QString(), QStringLiteral("7"), WYX::LOG_LEVEL_INFO);
        QCOMPARE(capture.lines().last(), QStringLiteral("LN:7  C:y"));
    }

    void autoTimerAndDebugString()
    {
        LogCapture capture;
        WYX::setLogFieldMask(0);
        { WYX_AUTO_TIMER(); }
        // The timer's scope has closed by now, so its entry line and its exit line are both
        // captured.
        QCOMPARE(capture.lines().size(), 2);
        QCOMPARE(capture.lines().at(0), QStringLiteral("[C:Enter]"));
        // The elapsed time varies, so only its form is checked.
        QVERIFY(QRegularExpression(QStringLiteral("^\\[C:Leave,\\d+ms\\]$")).match(capture.lines().at(1)).hasMatch());
        // The result ends in one space, and strings get no quotes.
        QCOMPARE(WYX::debugString(QStringLiteral("abc")), QStringLiteral("abc "));
        QCOMPARE(WYX::debugString(42), QStringLiteral("42 "));
    }
};

QTEST_GUILESS_MAIN(TestLogCall)
#include "tst_logcall.moc"
