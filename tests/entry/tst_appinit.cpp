#include "appinit.h"
#include "mrlog.h"
#include "puengine.h"
#include "temphome.h"
#include "wyxhttpcourse.h"
#include "wyxlog.h"

#include <QtTest>
#include <QtWidgets>

#include <cstdio>
#include <memory>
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
    ~StderrCapture()
    {
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    QString text()
    {
        std::fflush(stderr);
        QFile file(m_file.fileName());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

const QString kStamp = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}");

} // namespace

// The sink's lines are looked for on stderr and in any log file below the test home, so the test
// holds wherever the log writer of the build puts them.
class TestAppInit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TempHome>();
        m_stderr = std::make_unique<StderrCapture>();
        KX::AppInit();
        // The string table's notice about its own repeated id is held for the log file.
        QVERIFY(!m_stderr->text().contains(QStringLiteral("repeated key")));
    }
    void cleanupTestCase()
    {
        KX::AppCleanup();
        m_stderr.reset();
        m_home.reset();
    }

    void foundationSettings()
    {
        QCOMPARE(QApplication::font().family(), QString::fromUtf8("微软雅黑"));
        QCOMPARE(WYX::logFieldMask(), 29);
        QCOMPARE(PUEngine::theme(), 1);
        QCOMPARE(PUEngine::getThemeColor(QStringLiteral("#8034BFCE")), QStringLiteral("#80FF8000"));
        // A course theme without colours of its own takes the themed video colour.
        QCOMPARE(WYXHttp::WatermarkConfig().videoBgColor(), QStringLiteral("#A3755E"));
    }

    void sinkLevels_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("logTag");
        QTest::addColumn<QString>("recorderTag");
        QTest::newRow("1") << 1 << "INFO" << "INFO";
        QTest::newRow("2") << 2 << "WARNING" << "WARNING";
        QTest::newRow("3") << 3 << "ERROR" << "ERROR";
    }
    void sinkLevels()
    {
        QFETCH(int, level);
        QFETCH(QString, logTag);
        QFETCH(QString, recorderTag);
        const QString marker = QStringLiteral("level%1").arg(level);
        KX::LogSink(level, QStringLiteral("[C:h\u00e9llo %1]").arg(marker).toUtf8().constData());
        // The recorder library reaches the log through the callback start-up handed it.
        MediaFileRecorder::mrLog(level, QStringLiteral("encoder \u5f00 %1").arg(marker));
        const QRegularExpression sinkLine(
            QStringLiteral("(^|\n)%1\\[%2\\]:\\[C:h\u00e9llo %3\\]\r\n").arg(kStamp, logTag, marker));
        const QRegularExpression recorderLine(
            QStringLiteral("(^|\n)%1\\[%2\\]:media_record:encoder \u5f00 %3\r\n").arg(kStamp, recorderTag, marker));
        QTRY_VERIFY2_WITH_TIMEOUT(sinkLine.match(logged()).hasMatch(), qPrintable(logged()), 5000);
        QTRY_VERIFY2_WITH_TIMEOUT(recorderLine.match(logged()).hasMatch(), qPrintable(logged()), 5000);
    }

    void fatalIsFiledAsError()
    {
        KX::LogSink(WYX::LOG_LEVEL_FATAL, "[C:fatal line]");
        const QRegularExpression line(QStringLiteral("(^|\n)%1\\[ERROR\\]:\\[C:fatal line\\]\r\n").arg(kStamp));
        QTRY_VERIFY2_WITH_TIMEOUT(line.match(logged()).hasMatch(), qPrintable(logged()), 5000);
    }

    void logCallReachesTheSink()
    {
        LOG_WARNING(QStringLiteral("tag:key=%1").arg(7));
        const QRegularExpression line(
            QStringLiteral("(^|\n)%1\\[WARNING\\]:\\[F:tst_appinit\\.cpp\\]  \\[LN:\\d+\\]  "
                           "\\[FUN:logCallReachesTheSink\\]  \\[TID:-?\\d+\\]  \\[C:tag:key=7\\]\r\n")
                .arg(kStamp));
        QTRY_VERIFY2_WITH_TIMEOUT(line.match(logged()).hasMatch(), qPrintable(logged()), 5000);
    }

    // A rule left open by an edit makes Qt drop the whole sheet, and with it every look.
    void styleSheetParses()
    {
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { warnings << message; });
        QWidget widget;
        widget.setStyleSheet(KX::ApplicationStyleSheet());
        widget.ensurePolished();
        qInstallMessageHandler(previous);
        QVERIFY(!KX::ApplicationStyleSheet().isEmpty());
        QVERIFY2(warnings.filter(QStringLiteral("Could not parse")).isEmpty(), qPrintable(warnings.join('\n')));
    }

private:
    QString logged()
    {
        QString text = m_stderr->text();
        QDirIterator it(m_home->path(), {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<StderrCapture> m_stderr;
};

QTEST_MAIN(TestAppInit)
#include "tst_appinit.moc"
