/*
 * Checks the program's log file: its name and line format, levels, escaping, removal by age and
 * size cap, and also the upload records and the uploader process. Log is one shared object, so a
 * test that writes first makes a TempHome, then calls Init, logs, and calls UnInit, after which
 * the file can be read in full. While the log is open, lines arrive with a delay, and the tests
 * poll for them with waitForText. LOG_INFO calls are led into the file by setting the sink to
 * Log::LogCallSink.
 */
#include "log.h"
#include "loguploadrecord.h"
#include "ppathmanager.h"
#include "temphome.h"
#include "uploadrecords.h"
#include "wyxlog.h"

#include <QSqlDatabase>
#include <QtTest>

#include <unistd.h>

using KX::Log;

namespace {
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Reads just the end, because sizeCap makes the file as long as the cap. A file shorter than n is
// read from its start.
QByteArray tail(const QString &path, qint64 n)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    f.seek(qMax<qint64>(0, f.size() - n));
    return f.read(n);
}

using UploadRecords::Row;
QList<Row> rows(const QString &db) { return UploadRecords::read(db); }

// Every line reaches the file once the writer has flushed its batch.
bool waitForText(const QString &path, const QByteArray &text, int ms = 5000)
{
    // Looks again until the text shows up or ms have passed, but only in the last 64 KiB: text
    // followed by more than that is not found.
    return QTest::qWaitFor([&] { return tail(path, 64 * 1024).contains(text); }, ms);
}
} // namespace

class TestLog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Tavrin"));
        Log::GetInstance().SetName(QStringLiteral("Tavrin"));
    }
    // Runs after each test, failed ones too, so that sink, field mask and level do not leak into
    // the next.
    void cleanup()
    {
        WYX::setLogSink(nullptr);
        WYX::setLogFieldMask(63);
        Log::SetMinLevel(KX::INFO);
    }

    void fileNameAndLineFormat()
    {
        TempHome home;
        Log &log = Log::GetInstance();
        log.LogMsg(KX::ERROR, QStringLiteral("before init")); // no file yet: dropped
        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(log.Init());
        const QString path = log.LogFilePath();
        QCOMPARE(QFileInfo(path).absolutePath(), PPathManager::getInstance()->getLogPath());
        const QString name = QFileInfo(path).fileName();
        QVERIFY2(QRegularExpression(QStringLiteral("^Tavrin_\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d{3}\\.txt$"))
                     .match(name).hasMatch(), qPrintable(name));
        // "Tavrin_" takes 7 characters and the stamp 23, from the year to the milliseconds.
        const QDateTime stamp = QDateTime::fromString(name.mid(7, 23), QStringLiteral("yyyy_MM_dd_hh_mm_ss_zzz"));
        QVERIFY(qAbs(stamp.msecsTo(before)) < 5000);

        WYX::setLogFieldMask(29);
        WYX::setLogSink(&Log::LogCallSink);
        // The macro records its own line number, so the logging call must stay directly below this
        // line. Anything put between them, even a comment, breaks the expected LN value.
        const int infoLine = __LINE__ + 1;
        LOG_INFO(QStringLiteral("tag:key=%1").arg(QStringLiteral("ü")));
        LOG_DEBUG(QStringLiteral("below the minimum"));
        log.LogMsg(KX::WARNING, QStringLiteral("plain"));
        log.LogFormatMsg(KX::INFO, "formatted %d %s", 5, "\xc3\xa9");
        // Formatted, this is 5005 bytes. Of the 4095 that are kept, "long:" takes 5, so 4090 x
        // remain.
        log.LogFormatMsg(KX::INFO, "long:%s", QByteArray(5000, 'x').constData());
        // Level 7 is outside the enum: the line is still written, with nothing in front of the
        // colon.
        log.LogMsg(static_cast<KX::LogLevel>(7), QStringLiteral("no tag"));
        // Lets debug lines through from here on. The Qt warning must stay out even so, while Qt's
        // critical and info messages are taken.
        Log::SetMinLevel(KX::DEBUG);
        log.LogMsg(KX::DEBUG, QStringLiteral("now shown"));
        qWarning("qt warning");
        // As with infoLine, the qCritical call has to stay on the very next line.
        const int criticalLine = __LINE__ + 1;
        qCritical("qt critical");
        qInfo("qt info");
        // Must come before the file is read, since it writes out what is still queued. A call
        // after it is dropped, like one before Init.
        log.UnInit();
        log.LogMsg(KX::ERROR, QStringLiteral("after uninit"));

        const QByteArray bytes = readAll(path);
        QVERIFY(!bytes.startsWith("\xef\xbb\xbf"));
        const QString text = QString::fromUtf8(bytes);
        QVERIFY(text.endsWith(QStringLiteral("\r\n")));
        const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // The stamp is 23 characters long, as in 2026-01-01 00:00:00.000, and find() below cuts
        // off just that much.
        const QString stampRe = QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}");
        for (const QString &line : lines)
            QVERIFY2(QRegularExpression(stampRe).match(line).hasMatch(), qPrintable(line));
        // Gives the first line that holds the needle, without its stamp, so a needle must fit one
        // line only. The blank result for no match is what the isEmpty checks further down rely
        // on.
        auto find = [&](const QString &needle) {
            for (const QString &line : lines)
                if (line.contains(needle))
                    return line.mid(23);
            return QString();
        };
        // The log prints the thread id as a signed decimal number, so the expected text is built
        // the same way.
        const QString tid = QString::number(qint64(reinterpret_cast<quintptr>(QThread::currentThreadId())));
        QCOMPARE(find(QStringLiteral("tag:key")),
                 QStringLiteral("[INFO]:[F:tst_log.cpp]  [LN:%1]  [FUN:fileNameAndLineFormat]  [TID:%2]  [C:tag:key=ü]")
                     .arg(infoLine).arg(tid));
        QCOMPARE(find(QStringLiteral("plain")), QStringLiteral("[WARNING]:plain"));
        QCOMPARE(find(QStringLiteral("no tag")), QStringLiteral(":no tag"));
        QCOMPARE(find(QStringLiteral("formatted")), QStringLiteral("[INFO]:formatted 5 \u00e9"));
        QCOMPARE(find(QStringLiteral("now shown")), QStringLiteral("[DEBUG]:now shown"));
        // A formatted text is cut at 4095 bytes.
        QCOMPARE(find(QStringLiteral("long:x")), QStringLiteral("[INFO]:long:") + QString(4095 - 5, QLatin1Char('x')));
        QCOMPARE(find(QStringLiteral("qt critical")),
                 QStringLiteral("[ERROR]:File:(tst_log.cpp) Line:(%1)  qt critical").arg(criticalLine));
        QVERIFY(find(QStringLiteral("qt info")).startsWith(QStringLiteral("[INFO]:File:(tst_log.cpp)")));
        QVERIFY(find(QStringLiteral(" version:")).contains(QStringLiteral("2.3.2.2")));
        // Start-up facts are information, not errors.
        QVERIFY(find(QStringLiteral(" version:")).startsWith(QStringLiteral("[INFO]:")));
        QVERIFY(find(QStringLiteral("CreateConnections")).startsWith(QStringLiteral("[INFO]:")));
        QVERIFY(find(QStringLiteral("below the minimum")).isEmpty());
        QVERIFY(find(QStringLiteral("qt warning")).isEmpty());
        QVERIFY(find(QStringLiteral("before init")).isEmpty());
        QVERIFY(find(QStringLiteral("after uninit")).isEmpty());
    }

    // Outside input cannot start a line of its own: every road into the file escapes it.
    void controlCharactersEscaped_data()
    {
        // Road 0 goes through LOG_INFO and the sink, 1 straight to LogMsg, and 2 through Qt's
        // message handler.
        QTest::addColumn<int>("road");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        const QString forged = QStringLiteral("name=a\r\n2026-01-01 00:00:00.000[ERROR]:forged");
        const QString escaped = QStringLiteral("name=a\\r\\n2026-01-01 00:00:00.000[ERROR]:forged");
        QTest::newRow("log call") << 0 << forged << escaped;
        QTest::newRow("file writer") << 1 << forged << escaped;
        QTest::newRow("Qt message") << 2 << forged << escaped;
        // A tab has a short form, the escape character becomes its hex code, and U+2028, a line
        // break to some viewers, becomes its Unicode number.
        QTest::newRow("tab, escape, line separator")
            << 1 << QStringLiteral("t\tx\x1b[2Jy\u2028z") << QStringLiteral("t\\tx\\x1b[2Jy\\u2028z");
    }
    void controlCharactersEscaped()
    {
        QFETCH(int, road);
        QFETCH(QString, text);
        QFETCH(QString, written);
        TempHome home;
        Log &log = Log::GetInstance();
        QVERIFY(log.Init());
        const QString path = log.LogFilePath();
        WYX::setLogSink(&Log::LogCallSink);
        // The Qt message is sent with noquote because QDebug would otherwise escape the line break
        // itself, and the row would pass without the log's own escaping.
        if (road == 0)
            LOG_INFO(text);
        else if (road == 1)
            log.LogMsg(KX::INFO, text);
        else
            qCritical().noquote() << text;
        log.UnInit();
        const QString all = QString::fromUtf8(readAll(path));
        QVERIFY2(all.contains(written), qPrintable(all));
        for (const QString &line : all.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            QVERIFY2(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')), qPrintable(line));
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d ")).match(line).hasMatch(), qPrintable(line));
        }
        // The forged text starts with a date, so as a line of its own it would get past the date
        // check in the loop. This search catches it.
        QVERIFY(!all.contains(QStringLiteral("\n2026-01-01")));
    }

    // The two scales differ: critical and fatal both become ERROR, and a number outside 0 to 4
    // becomes DEBUG.
    void levelMapping_data()
    {
        QTest::addColumn<int>("callLevel");
        QTest::addColumn<int>("lineLevel");
        QTest::newRow("debug") << 0 << int(KX::DEBUG);
        QTest::newRow("info") << 1 << int(KX::INFO);
        QTest::newRow("warning") << 2 << int(KX::WARNING);
        QTest::newRow("critical") << 3 << int(KX::ERROR);
        QTest::newRow("fatal") << 4 << int(KX::ERROR);
        QTest::newRow("other") << 9 << int(KX::DEBUG);
    }
    void levelMapping()
    {
        QFETCH(int, callLevel);
        QFETCH(int, lineLevel);
        QCOMPARE(int(Log::FromLogCallLevel(callLevel)), lineLevel);
    }

    void retentionByAge()
    {
        TempHome home;
        const QString folder = PPathManager::getInstance()->getLogPath();
        const QDateTime now = QDateTime::currentDateTime();
        struct Case { const char *name; int days; bool kept; };
        // Init removes .txt and .dmp files more than 7 days old: 8 days is gone, 7 is kept. The
        // upload database and old.log stay even at 30 days, because their names do not match.
        const Case cases[] = {{"old.txt", 8, false}, {"old.dmp", 30, false}, {"week.txt", 7, true},
                              {"fresh.dmp", 0, true}, {"upload_info", 30, true}, {"old.log", 30, true}};
        for (const Case &c : cases) {
            QFile f(folder + QLatin1Char('/') + QLatin1String(c.name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            // Without the flush the byte would be written at close, which sets the modification
            // time to now and undoes the age given below.
            f.flush();
            QVERIFY(f.setFileTime(now.addDays(-c.days), QFileDevice::FileModificationTime));
        }
        Log &log = Log::GetInstance();
        QVERIFY(log.Init());
        for (const Case &c : cases)
            QVERIFY2(QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(c.name)) == c.kept, c.name);
        QVERIFY(QFileInfo::exists(log.LogFilePath()));
        log.UnInit();
    }

    // The cap stops the file from growing instead of deleting the run's log.
    void sizeCap()
    {
        TempHome home;
        Log &log = Log::GetInstance();
        QVERIFY(log.Init());
        const QString path = log.LogFilePath();
        log.LogMsg(KX::INFO, QStringLiteral("first line"));
        QVERIFY(waitForText(path, "first line"));
        {
            QFile grow(path); // sparse: no real gigabyte is written
            QVERIFY(grow.open(QIODevice::ReadWrite));
            // One byte under the cap a line is still accepted, although it takes the file past the
            // limit. The line after that is left out, and a notice with the words "size cap" is
            // written instead.
            QVERIFY(grow.resize(Log::kMaxFileSize - 1));
        }
        log.LogMsg(KX::INFO, QStringLiteral("just under"));
        QVERIFY(waitForText(path, "just under"));
        QVERIFY(QFileInfo(path).size() >= Log::kMaxFileSize);
        log.LogMsg(KX::INFO, QStringLiteral("over the cap"));
        QVERIFY(waitForText(path, "size cap"));
        log.LogMsg(KX::INFO, QStringLiteral("later still"));
        log.UnInit();
        const QByteArray end = tail(path, 4096);
        QVERIFY(!end.contains("over the cap"));
        QVERIFY(!end.contains("later still"));
        // The 4096 bytes of room cover the line that crossed the cap and the notice.
        QVERIFY(QFileInfo(path).size() < Log::kMaxFileSize + 4096);
        QFile head(path);
        QVERIFY(head.open(QIODevice::ReadOnly));
        QVERIFY(head.read(4096).contains("first line")); // the start of the run is still there
    }

    void uploadRecordsOfTheRun()
    {
        TempHome home;
        Log &log = Log::GetInstance();
        QVERIFY(log.Init());
        const QString db = PPathManager::getInstance()->getLogPath() + QStringLiteral("/upload_info");
        {
            // A log file left pending by an earlier run.
            KX::LogUploadRecord earlier(QStringLiteral("earlier"));
            // Works on the run's own database and is closed before MarkPendingRecords turns the
            // flag of its row from 0 to 1.
            QVERIFY(earlier.Init(db));
            earlier.SetUserInfo({1, QStringLiteral("a"), QStringLiteral("b")});
            QFile old(home.path() + QStringLiteral("/Tavrin_old.txt"));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.close();
            QVERIFY(earlier.AddLogRecord(old.fileName(), 4, 0));
            earlier.Close();
        }
        log.MarkPendingRecords();
        QCOMPARE(log.UploadRecordPath(), db);
        // Still the earlier row alone: this run gets its rows from SetUserInfo, not from Init.
        QCOMPARE(rows(db).size(), 1);
        QCOMPARE(rows(db).first().flag, 1);

        log.SetUserInfo(42, QStringLiteral("13800000000"), QStringLiteral("Li"));
        // Setting the same user twice adds two rows, which makes three with the earlier one.
        // SetOrderId then fills v1 in both rows of this run.
        log.SetUserInfo(42, QStringLiteral("13800000000"), QStringLiteral("Li"));
        log.SetOrderId(QStringLiteral("9001"));
        auto now = rows(db);
        QCOMPARE(now.size(), 3);
        for (int i = 1; i < 3; ++i) {
            QCOMPARE(now.at(i).filePath, log.LogFilePath());
            QCOMPARE(now.at(i).logType, QStringLiteral("4"));
            QCOMPARE(now.at(i).v1, QStringLiteral("9001"));
            QCOMPARE(now.at(i).flag, 0);
        }
        log.UnInit();
        // UnInit turns the flag of this run's rows from 0 to 1, as MarkPendingRecords did for the
        // earlier row.
        now = rows(db);
        QCOMPARE(now.at(1).flag, 1);
        QCOMPARE(now.at(2).flag, 1);
        // Closing must also take the named connection out of Qt's process-wide list.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("sqlite1")));
    }

    void uploadCopyAndMissingUploader()
    {
        TempHome home;
        Log &log = Log::GetInstance();
        // A path where no uploader is: nothing is started, and the log says so.
        const QString missing = home.path() + QStringLiteral("/no-such-uploader");
        log.SetUploaderPath(missing);
        QVERIFY(log.Init());
        log.MarkPendingRecords();
        WYX::setLogFieldMask(0);
        WYX::setLogSink(&Log::LogCallSink);
        log.LogMsg(KX::INFO, QStringLiteral("content to copy"));
        // The line has to be in the file before UploadLogFile copies it.
        QVERIFY(waitForText(log.LogFilePath(), "content to copy"));
        log.SetUserInfo(1, QStringLiteral("acc"), QStringLiteral("n"));
        log.UploadLogFile();
        // Taking off the 4 characters of ".txt" turns a name like Tavrin_x.txt into
        // Tavrin_x_u.txt.
        const QString copy = log.LogFilePath().chopped(4) + QStringLiteral("_u.txt");
        QVERIFY(readAll(copy).contains("content to copy"));
        const auto list = rows(log.UploadRecordPath());
        // The newest row names the copy, not the log that is still growing, and already has flag
        // 1.
        QCOMPARE(list.last().filePath, copy);
        QCOMPARE(list.last().flag, 1);
        QVERIFY(waitForText(log.LogFilePath(), "Start log process:uploadProcPath="));
        log.UnInit();
        const QString text = QString::fromUtf8(readAll(log.LogFilePath()));
        QVERIFY(text.contains(QStringLiteral("uploadProcPath=%1,").arg(missing)));
        QVERIFY(text.contains(QStringLiteral(",ret=false")));
        // The shared Log outlives the test, so the path is cleared for the tests that follow.
        log.SetUploaderPath(QString());
    }

    // The uploader is started detached with the upload database as its only argument.
    void uploaderGetsTheDatabase()
    {
        TempHome home;
        const QString seen = home.path() + QStringLiteral("/uploader-args");
        const QString script = home.path() + QStringLiteral("/uploader.sh");
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The shell's printf repeats its format for each argument, so a single bar at the end
        // proves a single argument. Writing to .tmp and renaming keeps the wait below from seeing
        // a half-written file.
        file.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(seen).toUtf8());
        // Linux refuses to run a file that is still open for writing, so it is closed before the
        // start.
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
        Log &log = Log::GetInstance();
        log.SetUploaderPath(script);
        QVERIFY(log.Init());
        log.StartUploadProc();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(seen), 10000);
        QCOMPARE(QString::fromUtf8(readAll(seen)), log.UploadRecordPath() + QLatin1Char('|'));
        log.UnInit();
        log.SetUploaderPath(QString());
    }

    // The uploader runs in a session of its own, holds none of the program's standard streams
    // (a pipe the program's caller reads would stay open while the uploader works on), and, once
    // it has ended, is gone: no zombie is left behind for the rest of the program's run.
    void uploaderIsDetachedAndCollected()
    {
        TempHome home;
        const QString seen = home.path() + QStringLiteral("/uploader-session");
        const QString script = home.path() + QStringLiteral("/uploader.sh");
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The streams are read before any redirection of the script's own touches them.
        file.write(QStringLiteral("#!/bin/sh\nstreams=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\n"
                                  "awk '{print $1, $6}' /proc/$$/stat > '%1.tmp' && "
                                  "echo $streams >> '%1.tmp' && mv '%1.tmp' '%1'\n")
                       .arg(seen)
                       .toUtf8());
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
        Log &log = Log::GetInstance();
        log.SetUploaderPath(script);
        QVERIFY(log.Init());
        log.StartUploadProc();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(seen), 10000);
        // Five words: process id and session, which are fields 1 and 6 of the stat file, then the
        // targets of streams 0 to 2. Inside $(...) the $$ is still the script's own id, so the
        // links are not those of the subshell. A space in the script's name would shift the fields
        // awk counts.
        const QStringList fields = QString::fromUtf8(readAll(seen)).simplified().split(u' ');
        QCOMPARE(fields.size(), 5);
        for (int fd = 0; fd < 3; ++fd)
            QCOMPARE(fields.at(2 + fd), QStringLiteral("/dev/null"));
        const qint64 pid = fields.at(0).toLongLong();
        const qint64 session = fields.at(1).toLongLong();
        QVERIFY(pid > 0);
        // A process whose id equals its session id leads that session, as after setsid. The next
        // check makes sure that it is not the session of the test program.
        QCOMPARE(session, pid);
        QVERIFY(session != qint64(getsid(0)));
        // An ended child that nobody collects keeps its entry as a zombie.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)), 10000);
        log.UnInit();
        log.SetUploaderPath(QString());
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
