/*
 * Starts the built program as a child process in a temporary home, waits until its log reports the
 * login step, tells it to quit through the single-instance channel, and then examines what it left
 * on disk. The log path found while waiting is used again after the exit, when the log's format,
 * the upload queue's columns and the ini file are checked against their final contents.
 */
#include "singleapplication.h"
#include "temphome.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

class TestProgramRun : public QObject
{
    Q_OBJECT
private slots:
    void runWritesItsLogAndQueue()
    {
        // Made before the start and, being declared first, destroyed after the QProcess, whose
        // destructor kills a child still running when a failed check returns early.
        TempHome home;
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.setStandardOutputFile(QProcess::nullDevice());
        program.start(QStringLiteral(TAVRIN_PROGRAM), {QStringLiteral("noCheckUpdate")});
        QVERIFY(program.waitForStarted());

        const QString folder = home.dataHome() + QStringLiteral("/Tavrin/log");
        QString logPath;
        // The macro evaluates its expression again at each poll, so the folder is listed and the
        // file read afresh. No log yet means another try, and more than one never passes, so
        // logPath is unambiguous.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QStringList logs = QDir(folder).entryList({QStringLiteral("Tavrin_*.txt")}, QDir::Files);
                if (logs.size() != 1)
                    return false;
                logPath = folder + QLatin1Char('/') + logs.first();
                QFile f(logPath);
                return f.open(QIODevice::ReadOnly) && f.readAll().contains("RUN TIME:show login");
            }(),
            20000);

        // This process takes the same instance name, so it may do so only once the log shows that
        // the program is up.
        KX::SingleApplication *guard = KX::SingleApplication::createInstance(QStringLiteral("tavrin"));
        QVERIFY(guard->isRunning());
        QVERIFY(guard->sendMessage(QStringLiteral("app_exit")));
        KX::SingleApplication::destroyInstance();
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        // Year, five two-digit groups and milliseconds, for example
        // Tavrin_2023_01_14_21_41_07_123.txt.
        QVERIFY2(QRegularExpression(QStringLiteral("^Tavrin_\\d{4}(_\\d\\d){5}_\\d{3}\\.txt$"))
                     .match(QFileInfo(logPath).fileName()).hasMatch(),
                 qPrintable(logPath));
        QFile f(logPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.endsWith("\r\n"));
        const QRegularExpression callLine(QStringLiteral(
            "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\[INFO\\]:\\[F:[^\\]]+\\]  \\[LN:\\d+\\]  "
            "\\[FUN:[^\\]]+\\]  \\[TID:\\d+\\]  \\[C:.*\\]$"));
        int callLines = 0;
        // Every line ends in CR LF; a message may hold line feeds of its own.
        const QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            // The dot in the pattern does not match a line feed, so messages holding one are left
            // out.
            if (line.contains(QStringLiteral("[INFO]:[F:")) && !line.contains(QLatin1Char('\n'))) {
                QVERIFY2(callLine.match(line).hasMatch(), qPrintable(line));
                ++callLines;
            }
        }
        // Without this count the loop would also pass on a log with no matching lines.
        QVERIFY(callLines > 3);
        QVERIFY(bytes.contains("[C:show login dialog]"));
        QVERIFY(bytes.contains("Start log process:uploadProcPath="));

        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
            db.setDatabaseName(folder + QStringLiteral("/upload_info"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("pragma table_info(LogUploadRecord_v2)")));
            QStringList columns;
            while (q.next())
                columns << q.value(1).toString();
            QCOMPARE(columns.size(), 16);
            QCOMPARE(columns.last(), QStringLiteral("fileName"));
        }
        // The inner block has ended the query and the handle by now, as removeDatabase() needs.
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));

        // The system-version task ended and was kept for the next start.
        QFile ini(home.dataHome() + QStringLiteral("/Tavrin/userdata.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY(ini.readAll().contains("PUBLIC_KEY_SYS_VERSION="));
    }
};

QTEST_GUILESS_MAIN(TestProgramRun)
#include "tst_programrun.moc"
