// The log uploader as a real process against the demo's file service, each case with a fresh
// home, log folder and upload queue.
#include "demoserviceprocess.h"
#include "loguploadrecord.h"
#include "temphome.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QJsonDocument>
#include <QElapsedTimer>
#include <QtTest>

#include <memory>
#include <signal.h>

using KX::LogUploadRecord;

namespace {

// Runs the uploader program as a child process and judges it from outside: by exit code, its log
// files, the rows left in the queue database, the files on disk and the requests the demo service
// recorded. One demo service is shared by all cases, while init() gives each case a new home, log
// folder and queue path. A case typically writes files, queues them with addRecord(), starts the
// program through ferry() and then compares the service's stored copies with the local ones by
// MD5. cleanup() kills whatever is still running before the home goes away.
const char *const kHeaders[] = {
    "x-key-biz", "x-key-uid", "x-key-order-id", "x-file-type", "x-key-telephone", "x-key-filekey",
    "x-brisko-create-time", "x-brisko-platform", "x-brisko-key", "x-brisko-v1", "x-brisko-v2",
    "x-brisko-uid", "x-brisko-user-name", "x-brisko-os", "x-brisko-app", "x-brisko-model",
    "forward-service-name"};

// Streams the file through the hash instead of loading it whole. A file that cannot be opened
// gives an empty array, which never equals the 32 hex digits of a real file, so a missing upload
// shows up as a mismatch.
QByteArray md5Of(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result().toHex();
}

// Fills the file by repeating one 64 KiB block and cutting the last write short: 100000 bytes are
// one block of 65536 and a rest of 34464. The bytes depend on the position and the length of the
// path, so with a path of 40 characters they begin 40, 171, 46. The file is closed on return,
// before another process reads it.
QString writeFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QByteArray block(64 * 1024, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char((i * 131 + path.size()) & 0xff);
    for (qint64 left = size; left > 0; left -= block.size())
        file.write(block.constData(), qMin<qint64>(left, block.size()));
    return path;
}

} // namespace

// Qt Test runs the private slots as cases, so helpers have to stay above that section. A QVERIFY
// or QCOMPARE that fails inside a helper records the failure but returns from the helper only; the
// calling case goes on.
class TestLogFerry : public QObject
{
    Q_OBJECT
private:
    DemoServiceProcess m_demo;
    std::unique_ptr<TempHome> m_home;
    QString m_logDir;
    QString m_db;
    std::unique_ptr<QProcess> m_ferry;
    QList<QProcess *> m_others;

    // Uploads are looked up by file key, which is the plain file name. init() does not itself
    // empty this folder, so each test function uses file names of its own and cannot pass on
    // another one's upload.
    QString stored(const QString &key) const { return m_demo.folder() + QStringLiteral("/filestore/files/") + key; }

    // Queues one file. Flag 1 marks a file ready to send at once; flag 0 marks one that has to
    // wait until the main program is no longer running. The file need not exist, which is how a
    // record for a vanished file is made.
    void addRecord(const QString &path, int flag, const QString &type = QStringLiteral("4"))
    {
        LogUploadRecord db(QStringLiteral("fixture"));
        QVERIFY(db.Init(m_db));
        LogUploadRecord::UploadRecord r;
        r.logType = type;
        r.createTime = QStringLiteral("1673703662");
        r.platform = QStringLiteral("PC");
        r.key = QStringLiteral("Tavrin");
        r.v2 = QStringLiteral("PD");
        r.uid = QStringLiteral("42");
        r.userName = QStringLiteral("demo");
        r.userPhoneNum = QStringLiteral("13800000042");
        r.system = QStringLiteral("Debian GNU/Linux 12");
        r.version = QStringLiteral("2.3.2.2");
        r.model = QStringLiteral("x86_64");
        r.filePath = QDir::toNativeSeparators(path);
        r.fileName = QFileInfo(path).fileName();
        r.flag = flag;
        QVERIFY(db.AddRecord(r));
    }
    // Opens the queue anew on each call, so it sees what the uploader process has written since.
    // The list is empty when no records are left and also when Init fails.
    QVector<LogUploadRecord::UploadRecord> rows() const
    {
        LogUploadRecord db(QStringLiteral("fixture"));
        QVector<LogUploadRecord::UploadRecord> out;
        if (db.Init(m_db))
            db.GetRecord(out);
        return out;
    }
    QStringList rowPaths() const
    {
        QStringList out;
        for (const auto &r : rows())
            out << r.filePath;
        return out;
    }
    // The service description reaches the child through an environment variable, so it must be set
    // before start(). Passing another serviceFile points the program at a different service than
    // the shared one. Forwarded channels put the child's output into the test's own.
    void startFerry(QProcess &process, const QStringList &args, const QString &serviceFile = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVRIN_SERVICE_FILE"), serviceFile.isEmpty() ? m_demo.descriptionFile() : serviceFile);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(LOGFERRY_PROGRAM), args);
        QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    }
    // The fixture owns the process, so cleanup() can end it after a failed case. A second call
    // destroys the previous QProcess, and references returned earlier are invalid from then on.
    QProcess &ferry(const QStringList &args)
    {
        m_ferry.reset(new QProcess);
        startFerry(*m_ferry, args);
        return *m_ferry;
    }
    // waitForFinished() also returns false for a process already known to have finished, so call
    // this once, while the process still counts as running. A crash fails the check even if the
    // exit code reads 0.
    static bool endsWithZero(QProcess &process, int msecs)
    {
        return process.waitForFinished(msecs) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }
    // A program named "tavrin": a copy of a small system program under that name.
    QProcess *startFakeMainProgram()
    {
        const QString program = m_home->path() + QStringLiteral("/tavrin");
        if (!QFile::exists(program)
            && (!QFile::copy(QStringLiteral("/bin/sleep"), program)
                || !QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner)))
            return nullptr;
        auto *p = new QProcess;
        m_others << p;
        p->start(program, {QStringLiteral("600")});
        return p->waitForStarted() ? p : nullptr;
    }
    // Joins the logs of all uploader runs in this case, so counts add up over runs. Files are read
    // without text conversion, which keeps the "\r\n" that some searches rely on.
    QByteArray ferryLog() const
    {
        QByteArray all;
        for (const QFileInfo &f : QDir(m_logDir).entryInfoList({QStringLiteral("logferry_*.txt")}, QDir::Files)) {
            QFile file(f.filePath());
            if (file.open(QIODevice::ReadOnly))
                all += file.readAll();
        }
        return all;
    }
    // Counts recorded requests to one endpoint for one file key. Header names are matched in lower
    // case, as the service records them; an entry without the header is not counted.
    int requestsFor(const QString &path, const QString &key) const
    {
        int n = 0;
        for (const QJsonValue &v : m_demo.logEntries(path))
            if (v.toObject().value(QStringLiteral("headers")).toObject().value(QStringLiteral("x-key-filekey")).toString() == key)
                ++n;
        return n;
    }
    void setSwitches(const QJsonObject &s)
    {
        // The default of -1 makes a reply without a code fail instead of passing as 0.
        QCOMPARE(m_demo.control(QStringLiteral("filesys"), s).value(QStringLiteral("code")).toInt(-1), 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_demo.start(), qPrintable(m_demo.errorString()));
    }
    void init()
    {
        m_home.reset(new TempHome);
        QVERIFY(m_home->isValid());
        // The program's application data folder is the main program's: "Tavrin".
        m_logDir = m_home->dataHome() + QStringLiteral("/Tavrin/log");
        QVERIFY(QDir().mkpath(m_logDir));
        m_db = m_logDir + QStringLiteral("/upload_info");
        // The service outlives the case, so the switches and request log of the previous case are
        // reset here. Without the clearing, checks for zero requests would count old ones.
        setSwitches({});
        m_demo.control(QStringLiteral("log/clear"));
    }
    // Runs after failed cases too. Processes are killed and waited for before the home is removed,
    // because the fake main program's file and the uploader's log and queue lie in it.
    void cleanup()
    {
        for (QProcess *p : qAsConst(m_others)) {
            p->kill();
            p->waitForFinished();
            delete p;
        }
        m_others.clear();
        if (m_ferry && m_ferry->state() != QProcess::NotRunning) {
            m_ferry->kill();
            m_ferry->waitForFinished();
        }
        m_ferry.reset();
        m_home.reset();
    }

    void sendsReadyRecordsAndEnds()
    {
        const QString copy = writeFile(m_logDir + QStringLiteral("/a_u.txt"), 100000);
        const QString dump = writeFile(m_logDir + QStringLiteral("/b.dmp"), 30000);
        const QString pending = writeFile(m_logDir + QStringLiteral("/pending_a.txt"), 2000);
        // The digests are taken before the run, since the uploader deletes the first file once it
        // is sent.
        const QByteArray copyMd5 = md5Of(copy), dumpMd5 = md5Of(dump), pendingMd5 = md5Of(pending);
        addRecord(copy, 1);
        addRecord(dump, 1, QStringLiteral("11"));
        addRecord(pending, 0);
        // This file is never written. Its record must leave the queue without a single request for
        // it.
        addRecord(m_logDir + QStringLiteral("/gone.txt"), 1);

        QProcess &p = ferry({m_db});
        QVERIFY2(endsWithZero(p, 15000), ferryLog().right(3000).constData());

        QCOMPARE(md5Of(stored(QStringLiteral("a_u.txt"))), copyMd5);
        QCOMPARE(md5Of(stored(QStringLiteral("b.dmp"))), dumpMd5);
        QCOMPARE(md5Of(stored(QStringLiteral("pending_a.txt"))), pendingMd5);
        // Of the three files sent, only the ready log text is deleted locally. The dump and the
        // file queued with flag 0 stay, though their records are gone.
        QVERIFY(!QFile::exists(copy));
        QVERIFY(QFile::exists(dump));
        QVERIFY(QFile::exists(pending));
        QCOMPARE(rows().size(), 0);
        QCOMPARE(requestsFor(QStringLiteral("/filesys/ask_auth"), QStringLiteral("gone.txt")), 0);

        // The identity goes to the HTTPS endpoints only.
        for (const QString &path : {QStringLiteral("/filesys/ask_auth"), QStringLiteral("/filesys/try_upload")}) {
            const QJsonArray entries = m_demo.logEntries(path);
            // An empty list would let the loop below pass without checking anything.
            QVERIFY(!entries.isEmpty());
            for (const QJsonValue &v : entries) {
                const QJsonObject h = v.toObject().value(QStringLiteral("headers")).toObject();
                for (const char *name : kHeaders)
                    QVERIFY2(h.contains(QLatin1String(name)), name);
                if (h.value(QStringLiteral("x-key-filekey")).toString() == QLatin1String("b.dmp")) {
                    QCOMPARE(h.value(QStringLiteral("x-file-type")).toString(), QStringLiteral("11"));
                    // The order id is the phone number followed by today's date: on 5 March 2024
                    // it would be 1380000004220240305.
                    QCOMPARE(h.value(QStringLiteral("x-key-order-id")).toString(),
                             QStringLiteral("13800000042") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
                    QCOMPARE(h.value(QStringLiteral("x-key-biz")).toString(), QStringLiteral("kexora"));
                    QCOMPARE(h.value(QStringLiteral("forward-service-name")).toString(), QStringLiteral("default"));
                }
            }
        }
        QVERIFY(!m_demo.logEntries(QStringLiteral("/filesys/fetch")).isEmpty());
        const QJsonArray data = m_demo.logEntries(QStringLiteral("/upload"));
        QVERIFY(!data.isEmpty());
        // The data requests must carry none of the headers required above, neither the user's
        // details nor the file key.
        for (const QJsonValue &v : data) {
            const QJsonObject h = v.toObject().value(QStringLiteral("headers")).toObject();
            for (const char *name : kHeaders)
                QVERIFY2(!h.contains(QLatin1String(name)), name);
        }
    }

    void waitsWhileMainProgramRuns()
    {
        const QString pending = writeFile(m_logDir + QStringLiteral("/pending_b.txt"), 5000);
        addRecord(pending, 0);
        QProcess *main = startFakeMainProgram();
        QVERIFY(main);

        QProcess &p = ferry({m_db});
        // Two passes have looked at the record: five seconds apart, the main program still there.
        QTRY_VERIFY_WITH_TIMEOUT(ferryLog().count("  pending_b.txt\r\n") >= 2, 15000);
        QCOMPARE(p.state(), QProcess::Running);
        QCOMPARE(rows().value(0).flag, 0);
        QCOMPARE(requestsFor(QStringLiteral("/filesys/ask_auth"), QStringLiteral("pending_b.txt")), 0);

        main->kill();
        // Waiting also reaps the killed process, so no zombie named "tavrin" is left in the
        // process table when the uploader looks again.
        QVERIFY(main->waitForFinished());
        QVERIFY2(endsWithZero(p, 20000), ferryLog().right(3000).constData());
        QCOMPARE(md5Of(stored(QStringLiteral("pending_b.txt"))), md5Of(pending));
        QCOMPARE(rows().size(), 0);
        QVERIFY(QFile::exists(pending));
    }

    void killedTransferIsSentWholeNextRun()
    {
        const qint64 size = 8 * 1024 * 1024;
        const QString big = writeFile(m_logDir + QStringLiteral("/big_u.txt"), size);
        const QByteArray md5 = md5Of(big);
        addRecord(big, 1);
        // 16 s for the whole file: the second pass comes while it is on its way.
        setSwitches({{QStringLiteral("throttle_bps"), 512 * 1024}});

        QProcess &p = ferry({m_db});
        const QString partial = m_demo.folder() + QStringLiteral("/filestore/partial");
        // Sums what the service has so far of unfinished uploads. It is above zero while the
        // transfer runs and must stay below the full size after the kill.
        auto received = [&partial]() {
            qint64 n = 0;
            for (const QFileInfo &f : QDir(partial).entryInfoList(QDir::Files))
                n += f.size();
            return n;
        };
        // Each pass writes the name of every record on a line of its own.
        QTRY_VERIFY_WITH_TIMEOUT(ferryLog().count("  big_u.txt\r\n") >= 2, 20000);
        QVERIFY(received() > 0);
        // The file in flight was handed to the service once, not again by the second pass.
        QCOMPARE(ferryLog().count("X-Key-Filekey:big_u.txt"), 1);
        QCOMPARE(requestsFor(QStringLiteral("/filesys/ask_auth"), QStringLiteral("big_u.txt")), 1);
        ::kill(pid_t(p.processId()), SIGKILL);
        QVERIFY(p.waitForFinished());
        QVERIFY(received() < size);
        QVERIFY(!QFile::exists(stored(QStringLiteral("big_u.txt"))));
        QCOMPARE(rowPaths(), QStringList{big});
        QCOMPARE(md5Of(big), md5);

        setSwitches({});
        // From here p refers to a destroyed object; only again may be used.
        QProcess &again = ferry({m_db});
        QVERIFY2(endsWithZero(again, 30000), ferryLog().right(3000).constData());
        QCOMPARE(md5Of(stored(QStringLiteral("big_u.txt"))), md5);
        QCOMPARE(rows().size(), 0);
        QVERIFY(!QFile::exists(big));
    }

    // The service is told it already holds a file with this key, size and digest, the same values
    // as the file just written. The uploader must then send no data, yet treat the record as done:
    // the row goes and so does the local file.
    void heldFileIsNotSentAgain()
    {
        const QString held = writeFile(m_logDir + QStringLiteral("/held_u.txt"), 40000);
        setSwitches({{QStringLiteral("hold"),
                      QJsonObject{{QStringLiteral("key"), QStringLiteral("held_u.txt")},
                                  {QStringLiteral("size"), 40000},
                                  {QStringLiteral("md5"), QString::fromLatin1(md5Of(held))}}}});
        addRecord(held, 1);
        QProcess &p = ferry({m_db});
        QVERIFY2(endsWithZero(p, 15000), ferryLog().right(3000).constData());
        QCOMPARE(m_demo.logEntries(QStringLiteral("/upload")).size(), 0);
        QCOMPARE(rows().size(), 0);
        QVERIFY(!QFile::exists(held));
    }

    // Both files are uploaded, but deletion stops at the log folder. The link lies inside that
    // folder and points out of it, so the case also proves that its target is not removed through
    // the link.
    void filesOutsideLogFolderAreKept()
    {
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        const QString outside = writeFile(elsewhere.filePath(QStringLiteral("out_u.txt")), 3000);
        const QString target = writeFile(elsewhere.filePath(QStringLiteral("target.txt")), 4000);
        const QString link = m_logDir + QStringLiteral("/link_u.txt");
        QVERIFY(QFile::link(target, link));
        addRecord(outside, 1);
        addRecord(link, 1);
        QProcess &p = ferry({m_db});
        QVERIFY2(endsWithZero(p, 15000), ferryLog().right(3000).constData());
        QCOMPARE(md5Of(stored(QStringLiteral("out_u.txt"))), md5Of(outside));
        QCOMPARE(md5Of(stored(QStringLiteral("link_u.txt"))), md5Of(target));
        QCOMPARE(rows().size(), 0);
        QVERIFY(QFile::exists(outside));
        QVERIFY(QFile::exists(target));
    }

    void secondCopyEndsAtOnce()
    {
        const QString pending = writeFile(m_logDir + QStringLiteral("/pending_c.txt"), 100);
        addRecord(pending, 0);
        // With the main program present, the flag 0 record has to wait, which keeps the first copy
        // alive for the rest of the case.
        QVERIFY(startFakeMainProgram());
        QProcess &first = ferry({m_db});
        // The second copy is started only after the first has logged the record, so the first is
        // certain to be at work on the queue.
        QTRY_VERIFY_WITH_TIMEOUT(ferryLog().contains("pending_c.txt"), 10000);
        const QStringList logsBefore = QDir(m_logDir).entryList({QStringLiteral("logferry_*.txt")});

        QProcess second;
        startFerry(second, {m_db});
        QVERIFY(endsWithZero(second, 5000));
        // The second copy must end before creating a log file of its own, so the list of names is
        // unchanged.
        QCOMPARE(QDir(m_logDir).entryList({QStringLiteral("logferry_*.txt")}), logsBefore);
        QCOMPARE(rowPaths(), QStringList{pending});
        QCOMPARE(first.state(), QProcess::Running);
    }

    // The main program is gone and the file service has stopped: a bounded number of tries,
    // then the program ends, says why, and leaves the queue for the next start.
    void endsWhenTheServiceIsGone()
    {
        // A service that answered once and is gone now: its description outlives it.
        QString serviceFile;
        {
            DemoServiceProcess gone;
            QVERIFY2(gone.start(), qPrintable(gone.errorString()));
            QFile description(gone.descriptionFile());
            QVERIFY(description.open(QIODevice::ReadOnly));
            QJsonObject json = QJsonDocument::fromJson(description.readAll()).object();
            const QString ca = m_home->path() + QStringLiteral("/gone_ca.pem");
            // The certificate authority file is copied into the home and the description changed
            // to match, so the uploader can still read both after the service's own folder is
            // gone. What fails is then the connection, not the setup.
            QVERIFY(QFile::copy(json.value(QStringLiteral("authority")).toString(), ca));
            json.insert(QStringLiteral("authority"), ca);
            serviceFile = m_home->path() + QStringLiteral("/gone_service.json");
            QFile copy(serviceFile);
            QVERIFY(copy.open(QIODevice::WriteOnly));
            copy.write(QJsonDocument(json).toJson());
            // Terminated inside the block, so nothing listens by the time the uploader starts.
            // Leaving the block also closes the rewritten description, which puts its content on
            // disk.
            QVERIFY(gone.terminate());
        }
        const QString copy = writeFile(m_logDir + QStringLiteral("/e_u.txt"), 5000);
        addRecord(copy, 1);
        QElapsedTimer clock;
        clock.start();
        QProcess p;
        startFerry(p, {m_db}, serviceFile);
        // The checks alone would end it after ten passes (about 50 s); it ends before that.
        QVERIFY2(endsWithZero(p, 45000), ferryLog().right(3000).constData());
        QVERIFY2(clock.elapsed() < 40000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(ferryLog().contains("logferry ends:reason=the file service took none of 1 file(s)"),
                 ferryLog().right(3000).constData());
        QCOMPARE(rowPaths(), QStringList{QDir::toNativeSeparators(copy)});
        QVERIFY(QFile::exists(copy));
    }

    // Supplies the rows for endsWithoutWork(), which runs once per row with its own init() and
    // cleanup().
    void endsWithoutWork_data()
    {
        QTest::addColumn<bool>("withArgument");
        QTest::addColumn<QByteArray>("logText");
        QTest::newRow("no argument") << false << QByteArray("error arguments");
        QTest::newRow("database cannot be opened") << true << QByteArray("ret=false");
    }
    // Either way the program ends with exit code 0, so the log text is what tells the two causes
    // apart. The real queue at m_db holds a ready record throughout, and it must stay there, with
    // its file kept and no request made.
    void endsWithoutWork()
    {
        QFETCH(bool, withArgument);
        QFETCH(QByteArray, logText);
        const QString copy = writeFile(m_logDir + QStringLiteral("/d_u.txt"), 100);
        addRecord(copy, 1);
        // A folder where the database should be.
        const QString folder = m_logDir + QStringLiteral("/not_a_db");
        QVERIFY(QDir().mkpath(folder));
        QProcess &p = ferry(withArgument ? QStringList{folder} : QStringList{});
        QVERIFY(endsWithZero(p, 10000));
        QVERIFY2(ferryLog().contains(logText), ferryLog().right(2000).constData());
        QCOMPARE(rowPaths(), QStringList{copy});
        QVERIFY(QFile::exists(copy));
        QCOMPARE(m_demo.logEntries(QStringLiteral("/filesys/ask_auth")).size(), 0);
    }
};

// Creates a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestLogFerry)
#include "tst_logferry.moc"
