// The uploader in process: its header map and endpoints, which files it may delete, its exit
// checks and the end of a run whose files all fail.
#include "logcapture.h"
#include "ppathmanager.h"
#include "temphome.h"
#include "uploader.h"
#include "uploadservice.h"

#include <QSignalSpy>
#include <QtTest>

using KX::LogUploadRecord;
using KX::Uploader;

// Nothing in these tests waits on the event loop: they call the static builders, or start an
// uploader and then make its progress reports, timer passes and exit checks by hand. That is why a
// test can count checks and failures exactly. Tests that need the log folder create a TempHome
// first, then ask PPathManager for the path.
class TestUploader : public QObject
{
    Q_OBJECT
private slots:
    // The application name is part of Qt's AppDataLocation, which productionEndpoints() compares
    // against, so it has to be set before any test runs.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Tavrin")); }

    void headers_data()
    {
        QTest::addColumn<QString>("v1");
        QTest::addColumn<QString>("orderId");
        QTest::newRow("order id given") << QStringLiteral("9001") << QStringLiteral("9001");
        // The fallback id is the phone number followed by the date as yyyyMMdd: 13800000042 and
        // 20230114 give 1380000004220230114.
        QTest::newRow("no order id: phone and local date") << QString() << QStringLiteral("1380000004220230114");
    }
    void headers()
    {
        QFETCH(QString, v1);
        QFETCH(QString, orderId);
        LogUploadRecord::UploadRecord r;
        r.logType = QStringLiteral("11");
        r.createTime = QStringLiteral("1673703662");
        r.platform = QStringLiteral("PC");
        r.key = QStringLiteral("Tavrin");
        r.v1 = v1;
        r.v2 = QStringLiteral("PD");
        r.uid = QStringLiteral("42");
        // A name outside ASCII shows that the header carries its UTF-8 bytes.
        r.userName = QStringLiteral("名字");
        r.userPhoneNum = QStringLiteral("13800000042");
        r.system = QStringLiteral("Debian GNU/Linux 12");
        r.version = QStringLiteral("2.3.2.2");
        r.model = QStringLiteral("x86_64");
        // The full path has no header of its own in the expected map; only the file name travels,
        // as X-Key-Filekey.
        r.filePath = QStringLiteral("/x/log/b.dmp");
        r.fileName = QStringLiteral("b.dmp");
        r.flag = 1;
        // The user id is expected under two headers. The fallback touches X-Key-Order-Id alone:
        // with no order id given, X-Brisko-V1 stays an empty string but must still be present.
        const std::map<std::string, std::string> expected{
            {"X-Key-Biz", "kexora"},
            {"X-Key-Uid", "42"},
            {"X-Key-Order-Id", orderId.toStdString()},
            {"X-File-Type", "11"},
            {"X-Key-Telephone", "13800000042"},
            {"X-Key-Filekey", "b.dmp"},
            {"X-Brisko-Create-Time", "1673703662"},
            {"X-Brisko-Platform", "PC"},
            {"X-Brisko-Key", "Tavrin"},
            {"X-Brisko-V1", v1.toStdString()},
            {"X-Brisko-V2", "PD"},
            {"X-Brisko-Uid", "42"},
            {"X-Brisko-User-Name", QStringLiteral("名字").toUtf8().toStdString()},
            {"X-Brisko-Os", "Debian GNU/Linux 12"},
            {"X-Brisko-App", "2.3.2.2"},
            {"X-Brisko-Model", "x86_64"},
            {"Forward-Service-Name", "default"},
        };
        // The date is passed in rather than read from the clock, so the fallback id is the same on
        // whatever day the test runs.
        const auto actual = Uploader::BuildHeaders(r, QDate(2023, 1, 14));
        for (const auto &entry : expected) {
            // Checked before at(), which would throw on a missing key; here the failure names the
            // missing header instead.
            QVERIFY2(actual.count(entry.first), entry.first.c_str());
            QCOMPARE(QString::fromStdString(actual.at(entry.first)), QString::fromStdString(entry.second));
        }
        // Every expected header was found above, so equal sizes mean that no additional header was
        // built.
        QCOMPARE(actual.size(), expected.size());
    }

    void productionEndpoints()
    {
        TempHome home;
        const FileConfig c = Uploader::BuildFileConfig();
        const QString auth = QString::fromStdString(c.auth_url);
        QVERIFY(auth.startsWith(QStringLiteral("https://")));
        QVERIFY2(!auth.contains(QStringLiteral("-rd")), qPrintable(auth));
        QCOMPARE(QUrl(auth).path(), QStringLiteral("/filesys/ask_auth"));
        QCOMPARE(QUrl(QString::fromStdString(c.check_url)).path(), QStringLiteral("/filesys/try_upload"));
        const QUrl data(QString::fromStdString(c.upload_url));
        QCOMPARE(data.scheme(), QStringLiteral("http"));
        // QUrl::port() gives -1 when the URL names no port, so this also requires the port to be
        // written out.
        QCOMPARE(data.port(), 23620);
        QCOMPARE(data.path(), QStringLiteral("/upload"));
        QCOMPARE(QUrl(QString::fromStdString(c.meta_url)).path(), QStringLiteral("/filesys/fetch"));
        QCOMPARE(QString::fromStdString(c.data_dir),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/log_uploader"));
    }

    // The paths in the rows are relative to the parent of the log folder. A "link:" prefix asks
    // the test to create a symbolic link at the rest of the path.
    void deletableFiles_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("inside");
        QTest::newRow("in the log folder") << "log/a_u.txt" << true;
        QTest::newRow("in a folder of the log folder") << "log/sub/a_u.txt" << true;
        QTest::newRow("elsewhere") << "other/a_u.txt" << false;
        // As plain text this path starts with the log folder; only once the ".." is resolved does
        // it lead to other/a_u.txt.
        QTest::newRow("dot-dot out of the log folder") << "log/../other/a_u.txt" << false;
        QTest::newRow("link in the log folder to elsewhere") << "link:log/l_u.txt" << false;
        // Comparing path prefixes without a closing separator would accept this one, since "log2"
        // starts with "log".
        QTest::newRow("folder of a similar name") << "log2/a_u.txt" << false;
        // A path with no file behind it is refused although it would lie in the folder.
        QTest::newRow("missing") << "log/missing_u.txt" << false;
    }
    void deletableFiles()
    {
        QFETCH(QString, where);
        QFETCH(bool, inside);
        TempHome home;
        const QString logDir = PPathManager::getInstance()->getLogPath();
        // The rows spell the folder as "log", so they only work while the last part of
        // getLogPath() has that name.
        const QString root = QFileInfo(logDir).absolutePath();
        QVERIFY(QDir().mkpath(root + QStringLiteral("/other")));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/log2")));
        QVERIFY(QDir().mkpath(logDir + QStringLiteral("/sub")));
        // All targets but the "missing" one really exist, so a false result for the others comes
        // from where the file lies and not from its absence.
        for (const char *name : {"log/a_u.txt", "log/sub/a_u.txt", "other/a_u.txt", "log2/a_u.txt"}) {
            QFile f(root + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QString path;
        if (where.startsWith(QStringLiteral("link:"))) {
            // Skips the five characters of "link:", so "link:log/l_u.txt" becomes log/l_u.txt
            // under the root.
            path = root + QLatin1Char('/') + where.mid(5);
            QVERIFY(QFile::link(root + QStringLiteral("/other/a_u.txt"), path));
        } else {
            path = root + QLatin1Char('/') + where;
        }
        QCOMPARE(Uploader::IsInsideLogFolder(path), inside);
    }

    // Every completed upload allows one more check without the main program; the queue here
    // never empties, so only the count ends the program.
    void exitChecks_data()
    {
        QTest::addColumn<int>("completed");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("three") << 3;
    }
    void exitChecks()
    {
        QFETCH(int, completed);
        TempHome home;
        const QString logDir = PPathManager::getInstance()->getLogPath();
        // The fixture and the uploader must use the same database path, or the uploader would
        // start with an empty queue.
        const QString db = logDir + QStringLiteral("/upload_info");
        {
            // The block ends the fixture's life, and closes the file, before the uploader opens
            // the same database.
            LogUploadRecord fixture(QStringLiteral("fixture"));
            QVERIFY(fixture.Init(db));
            fixture.SetUserInfo({7, QStringLiteral("13800000007"), QStringLiteral("n")});
            QFile f(logDir + QStringLiteral("/growing.txt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(fixture.AddLogRecord(f.fileName(), LogUploadRecord::TypeLog, LogUploadRecord::FlagPending));
        }
        Uploader uploader;
        QSignalSpy exits(&uploader, &Uploader::exitRequested);
        QVERIFY(uploader.Start(db)); // its pass makes the first check
        int checks = 1;
        for (int i = 0; i < completed; ++i) {
            // The path is neither queued nor on disk, yet a report of 100 still counts as a
            // completed upload. It also makes an exit check of its own, hence the increment below.
            uploader.OnUploadProgress(QStringLiteral("/nowhere/done%1_u.txt").arg(i), 100);
            ++checks;
        }
        QCOMPARE(uploader.MaxCheckExitCount(), Uploader::kInitialMaxCheckExitCount + completed);
        QCOMPARE(exits.count(), 0);
        // The bound of 100 keeps a missing exit from looping forever; the comparison after the
        // loop then fails.
        while (exits.isEmpty() && checks < 100) {
            uploader.CheckExitCondition();
            ++checks;
        }
        // Checks 1 to 9 + completed leave the counter above the allowance; the next one ends it.
        QCOMPARE(checks, 10 + completed);
        QCOMPARE(exits.first().at(0).toInt(), 0);
    }

    // A file whose transfers keep failing is given up for the run; with the main program gone
    // and nothing else to send, the program ends at the next check and says why.
    void failingFilesEndTheRun()
    {
        TempHome home;
        const QString logDir = PPathManager::getInstance()->getLogPath();
        const QString db = logDir + QStringLiteral("/upload_info");
        const QString file = logDir + QStringLiteral("/d_u.txt");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        {
            LogUploadRecord fixture(QStringLiteral("fixture"));
            QVERIFY(fixture.Init(db));
            fixture.SetUserInfo({7, QStringLiteral("13800000007"), QStringLiteral("n")});
            // Unlike the pending record in exitChecks(), this one is ready to be sent, so its
            // failures decide when the run ends.
            QVERIFY(fixture.AddLogRecord(file, LogUploadRecord::TypeLog, LogUploadRecord::FlagReady));
        }
        // Must exist before the uploader ends the run, or the reason it logs would be missed.
        LogCapture log;
        Uploader uploader;
        QSignalSpy exits(&uploader, &Uploader::exitRequested);
        QVERIFY(uploader.Start(db));
        // Stops one short of the limit: each failed report raises the file's count by one, and a
        // check in between must not end the run.
        for (int i = 1; i < Uploader::kMaxFailedTransfers; ++i) {
            uploader.OnUploadProgress(file, -1);
            QCOMPARE(uploader.FailedTransfers(file), i);
            uploader.CheckExitCondition();
            QCOMPARE(exits.count(), 0); // still worth another try
        }
        uploader.OnUploadProgress(file, -1);
        // Reaching the limit does not end the run by itself; a failed report, unlike a completed
        // one, leaves that to the next check.
        QCOMPARE(exits.count(), 0);
        uploader.CheckExitCondition(); // the next pass's check
        QCOMPARE(exits.count(), 1);
        // Giving up on files still ends with exit code 0, the same as in exitChecks().
        QCOMPARE(exits.first().at(0).toInt(), 0);
        QVERIFY(log.contains(QStringLiteral("logferry ends:reason=the file service took none of 1 file(s)")));
        // The file is not handed over again, and stays queued for the next start.
        uploader.OnUploadFileTimer();
        QCOMPARE(uploader.FailedTransfers(file), Uploader::kMaxFailedTransfers);
        QVERIFY(QFile::exists(file));
        // A fresh record object reads the queue back from the database, so the row is seen as
        // stored and not as the uploader remembers it.
        LogUploadRecord fixture(QStringLiteral("fixture2"));
        QVERIFY(fixture.Init(db));
        QVector<LogUploadRecord::UploadRecord> rows;
        QVERIFY(fixture.GetRecord(rows));
        QCOMPARE(rows.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestUploader)
#include "tst_uploader.moc"
