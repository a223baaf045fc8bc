#include "appinit.h"
#include "mrlog.h"
#include "puengine.h"
#include "wyxlog.h"

#include <QtTest>
#include <QtWidgets>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Sends this process's stderr into a file while it lives.
class StderrCapture
{
public:
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

const QString kStamp = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}");

} // namespace

class TestAppInit : public QObject
{
    Q_OBJECT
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
        StderrCapture capture;
        KX::LogSink(level, "[C:h\xc3\xa9llo]");
        // The recorder library reaches the log through the callback start-up handed it.
        MediaFileRecorder::mrLog(level, QString::fromUtf8("encoder \xe5\xbc\x80"));
        const QString text = capture.text();
        const QRegularExpression expected(QStringLiteral("^%1\\[%2\\]:\\[C:h\u00e9llo\\]\r\n%1\\[%3\\]:media_record:encoder \u5f00\r\n$")
                                              .arg(kStamp, logTag, recorderTag));
        QVERIFY2(expected.match(text).hasMatch(), qPrintable(text));
    }

    void logCallReachesTheSink()
    {
        StderrCapture capture;
        LOG_WARNING(QStringLiteral("tag:key=%1").arg(7));
        LOG_DEBUG(QStringLiteral("dropped"));
        const QString text = capture.text();
        const QRegularExpression expected(
            QStringLiteral("^%1\\[WARNING\\]:\\[F:tst_appinit\\.cpp\\]  \\[LN:\\d+\\]  \\[FUN:logCallReachesTheSink\\]  "
                           "\\[TID:-?\\d+\\]  \\[C:tag:key=7\\]\r\n$").arg(kStamp));
        QVERIFY2(expected.match(text).hasMatch(), qPrintable(text));
    }

    void cleanupIsRepeatable()
    {
        KX::AppCleanup();
        KX::AppCleanup();
    }
};

QTEST_MAIN(TestAppInit)
#include "tst_appinit.moc"
