#include "appinit.h"
#include "log.h"
#include "mrlog.h"
#include "puengine.h"
#include "temphome.h"
#include "wyxlog.h"

#include <QtTest>
#include <QtWidgets>

namespace {

const QString kStamp = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}");

// The lines that reach the run's log file, once the writer thread has flushed them.
bool logMatches(const QRegularExpression &expected, QString *text)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QFile file(KX::Log::GetInstance().LogFilePath());
        if (file.open(QIODevice::ReadOnly)) {
            *text = QString::fromUtf8(file.readAll());
            if (expected.match(*text).hasMatch())
                return true;
        }
        QTest::qWait(10);
    } while (timer.elapsed() < 5000);
    return false;
}

} // namespace

class TestAppInit : public QObject
{
    Q_OBJECT
    TempHome m_home; // the log file and the settings land here
private slots:
    void initTestCase()
    {
        QTest::ignoreMessage(QtWarningMsg, "repeated key: IDS_SCREEN_SHOT");
        KX::AppInit();
    }

    void foundationSettings()
    {
        QCOMPARE(QApplication::font().family(), QString::fromUtf8("微软雅黑"));
        QCOMPARE(WYX::logFieldMask(), 29);
        QCOMPARE(WYX::logMinLevel(), int(WYX::LOG_LEVEL_INFO));
        QCOMPARE(PUEngine::theme(), 1);
        QCOMPARE(PUEngine::getThemeColor(QStringLiteral("#8034BFCE")), QStringLiteral("#80FF8000"));
    }

    void sinkLevels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("logTag");
        QTest::addColumn<QString>("recorderTag");
        QTest::newRow("0") << 0 << "DEBUG" << "DEBUG";
        QTest::newRow("1") << 1 << "INFO" << "INFO";
        QTest::newRow("2") << 2 << "WARNING" << "WARNING";
        QTest::newRow("3") << 3 << "ERROR" << "ERROR";
        QTest::newRow("4") << 4 << "ERROR" << "DEBUG";
        QTest::newRow("-1") << -1 << "DEBUG" << "DEBUG";
    }
    void sinkLevels()
    {
        QFETCH(int, level);
        QFETCH(QString, logTag);
        QFETCH(QString, recorderTag);
        KX::Log::SetMinLevel(KX::DEBUG); // every mapped level reaches the file
        const QString marker = QStringLiteral("h\u00e9llo %1").arg(QTest::currentDataTag());
        KX::LogSink(level, QStringLiteral("[C:%1]").arg(marker).toUtf8().constData());
        // The recorder library reaches the log through the callback start-up handed it.
        MediaFileRecorder::mrLog(level, QString::fromUtf8("encoder \xe5\xbc\x80 ") + QTest::currentDataTag());
        KX::Log::SetMinLevel(KX::INFO);
        const QRegularExpression expected(
            QStringLiteral("(^|\n)%1\\[%2\\]:\\[C:%3\\]\r\n%1\\[%4\\]:media_record:encoder \u5f00 %5\r\n")
                .arg(kStamp, logTag, QRegularExpression::escape(marker), recorderTag,
                     QRegularExpression::escape(QString::fromLatin1(QTest::currentDataTag()))));
        QString text;
        QVERIFY2(logMatches(expected, &text), qPrintable(text.right(2000)));
    }

    void logCallReachesTheSink()
    {
        LOG_DEBUG(QStringLiteral("tag:dropped=1"));
        LOG_WARNING(QStringLiteral("tag:key=%1").arg(7));
        const QRegularExpression expected(
            QStringLiteral("(^|\n)%1\\[WARNING\\]:\\[F:tst_appinit\\.cpp\\]  \\[LN:\\d+\\]  \\[FUN:logCallReachesTheSink\\]  "
                           "\\[TID:-?\\d+\\]  \\[C:tag:key=7\\]\r\n").arg(kStamp));
        QString text;
        QVERIFY2(logMatches(expected, &text), qPrintable(text.right(2000)));
        QVERIFY(!text.contains(QStringLiteral("tag:dropped=1")));
    }

    void cleanupIsRepeatable()
    {
        KX::AppCleanup();
        KX::AppCleanup();
    }
};

QTEST_MAIN(TestAppInit)
#include "tst_appinit.moc"
