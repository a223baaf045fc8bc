/*
 * Checks what a crash leaves on disk by letting a separate helper process crash for real and then
 * reading its log folder. Each test makes its own temporary home, runs the helper with a mode, and
 * compares the dump, the text report, the log and the upload records with one another. The home
 * must outlive these reads. The debug run is the exception: there the helper has to end normally
 * and leave no log file.
 */
#include "temphome.h"
#include "uploadrecords.h"

#include <QtTest>

namespace {
// A file that cannot be opened gives an empty array, so the caller fails at its content checks
// rather than here.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

using UploadRecords::Row;
QList<Row> rows(const QString &db) { return UploadRecords::read(db); }
} // namespace

class TestCrash : public QObject
{
    Q_OBJECT
private:
    // Runs the helper once; returns the log folder.
    QString runHelper(const QString &home, const QString &mode)
    {
        QProcess helper;
        // The helper's error output goes straight to the test's own, so its messages can be seen
        // when a run fails.
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(QStringLiteral(LOG_HELPER), {mode});
        // The limit must stay above the 10 s hand-over time the helper sets for the modes other
        // than "stuck". False also comes back when the helper could not be started.
        if (!helper.waitForFinished(30000)) {
            helper.kill();
            helper.waitForFinished();
            return QString();
        }
        // A normal exit counts as a failure: the signal has to end the process even after the
        // crash has been written down. An empty string tells the caller so.
        if (helper.exitStatus() != QProcess::CrashExit)
            return QString();
        return home + QStringLiteral("/data/Tavrin/log");
    }

private slots:
    void crashLeavesDumpReportAndRecord_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("gui thread") << "gui";
        QTest::newRow("worker thread") << "worker";
        QTest::newRow("gui thread waiting for the crashing one") << "stuck";
    }
    void crashLeavesDumpReportAndRecord()
    {
        QFETCH(QString, mode);
        TempHome home;
        const QString folder = runHelper(home.path(), mode);
        QVERIFY(!folder.isEmpty());

        const QStringList dumps = QDir(folder).entryList({QStringLiteral("*.dmp")}, QDir::Files);
        QCOMPARE(dumps.size(), 1);
        // Four digits and four pairs with nothing after them, which holds for the first dump in a
        // folder.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d\\.dmp$")).match(dumps.first()).hasMatch());
        const QByteArray dump = readAll(folder + QLatin1Char('/') + dumps.first());
        QVERIFY(dump.startsWith("TAVRIN-CRASH-DUMP 1\n"));
        QVERIFY(dump.contains("signal 11"));
        QVERIFY(dump.contains("\nmaps\n"));

        // The report shares the dump's base name: chopped(4) drops ".dmp" and the suffix is put in
        // its place.
        const QString reportName = dumps.first().chopped(4) + QStringLiteral("_report.txt");
        const QString report = QString::fromUtf8(readAll(folder + QLatin1Char('/') + reportName));
        QVERIFY2(report.startsWith(QStringLiteral("Unhandled signal: 11 (SIGSEGV)")), qPrintable(report.left(200)));
        // The helper writes to address 0x10; the report gives it in hex without a prefix. Its
        // lines end in CR LF.
        QVERIFY(report.contains(QStringLiteral("Access address: 10\r\n")));
        QVERIFY(report.contains(QStringLiteral(" (Crashed)\r\n")));
        QVERIFY(report.contains(QStringLiteral("log_helper!0x")));
        QVERIFY(report.contains(QStringLiteral("\r\nLoaded modules:\r\nBase Address      Module\r\n")));

        const QList<Row> list = rows(folder + QStringLiteral("/upload_info"));
        // Two rows in all, and both flags must end up true, so there is exactly one record for the
        // dump and one for the log.
        QCOMPARE(list.size(), 2);
        bool sawDump = false;
        bool sawLog = false;
        for (const Row &row : list) {
            QCOMPARE(row.flag, 1); // everything goes out with the dump
            QCOMPARE(row.userPhoneNum, QStringLiteral("13800000000"));
            if (row.logType == QLatin1String("11")) {
                sawDump = row.fileName == dumps.first();
            } else if (row.logType == QLatin1String("4")) {
                sawLog = true;
                // Read through the path in the record, which proves that the record points to the
                // real log.
                const QString log = QString::fromUtf8(readAll(row.filePath));
                QVERIFY(log.contains(QStringLiteral("about to crash")));
                QVERIFY(log.contains(QStringLiteral("!!!Crash happens, file:")));
                // In "stuck" mode the GUI thread is blocked waiting for the crashing thread, so
                // the hand-over runs into its 300 ms limit. In the other modes that line would
                // mean a needless wait.
                QCOMPARE(log.contains(QStringLiteral("crash hand-over timed out")), mode == QLatin1String("stuck"));
            }
        }
        QVERIFY(sawDump);
        QVERIFY(sawLog);
    }

    void debugModeWritesNoFile()
    {
        TempHome home;
        QProcess helper;
        // Started directly, because runHelper() rejects a normal exit and forwards the error
        // output that is needed here.
        helper.start(QStringLiteral(LOG_HELPER), {QStringLiteral("-debug")});
        QVERIFY(helper.waitForFinished(30000));
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper.exitCode(), 0);
        const QString err = QString::fromUtf8(helper.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("[DEBUG]:debug line shown")), qPrintable(err));
        const QString folder = home.path() + QStringLiteral("/data/Tavrin/log");
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files), QStringList());
        QVERIFY(rows(folder + QStringLiteral("/upload_info")).isEmpty()); // no record at sign-in
    }

    void twoCrashesKeepTwoDumps()
    {
        TempHome home;
        const QString folder = runHelper(home.path(), QStringLiteral("gui"));
        QVERIFY(!folder.isEmpty());
        // Run right after the first one in the same home, so both crashes may fall in the same
        // minute and must still get names of their own.
        QVERIFY(!runHelper(home.path(), QStringLiteral("gui")).isEmpty());
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.dmp")}, QDir::Files).size(), 2);
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*_report.txt")}, QDir::Files).size(), 2);
        // Counts the dump records alone; how many log records two runs leave is not fixed here.
        int dumpRows = 0;
        for (const Row &row : rows(folder + QStringLiteral("/upload_info")))
            dumpRows += row.logType == QLatin1String("11") ? 1 : 0;
        QCOMPARE(dumpRows, 2);
    }
};

// No display is needed: this process merely starts the helper and reads files.
QTEST_GUILESS_MAIN(TestCrash)
#include "tst_crash.moc"
