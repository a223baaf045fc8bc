/*
 * Runs the built program as a separate process in a temporary home whose files are missing,
 * damaged or of the wrong kind, then judges it by its output, its exit code and what is left on
 * disk. Each test prepares the files, starts the program through a small process wrapper, polls
 * its output until the start has got far enough, and ends it with an "app_exit" message sent over
 * the single-instance channel. The temporary home must exist before the wrapper is built, because
 * the wrapper copies the environment in its constructor. Files are compared only after the process
 * has ended, so writes made on exit count too.
 */
#include "singleapplication.h"
#include "temphome.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// 35 characters repeated 100 times give 3500 bytes without a line break and without the header of
// an SQLite file, so the same bytes serve as a broken database and as the tail of a broken
// settings file.
const QByteArray kGarbage = QByteArray("this is not what the program wrote ").repeated(100);

// A file that cannot be opened gives the same empty array as an empty file, so comparing two
// results proves something only where the content is known not to be empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces existing content. The folder must already be there, since opening a file for writing
// does not create it, and a short write counts as failure.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// link() fails when the two paths lie on different file systems, and the copy then takes over. A
// symbolic link would not do for the program, because /proc/self/exe resolves it back to the build
// folder.
void linkOrCopy(const QString &from, const QString &to)
{
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        QFile::copy(from, to);
}

// The program started from a folder of its own, so that its "config" can be anything.
class Start
{
public:
    // Only prepares the run; start() launches it, so a test can still change files in between. The
    // folder must exist already, or neither link nor copy can be made.
    Start(const QString &appDir) : m_appDir(appDir)
    {
        const QString program = appDir + QStringLiteral("/tavrin");
        // A hard link keeps the copy cheap; /proc/self/exe then names this folder.
        linkOrCopy(QStringLiteral(TAVRIN_PROGRAM), program);
        // The program finds its shared libraries (KXPdf) beside itself.
        const QDir binDir = QFileInfo(QStringLiteral(TAVRIN_PROGRAM)).dir();
        // The second pattern catches versioned names: libfoo.so.1 does not end in ".so" and would
        // be left out by the first.
        for (const QString &lib : binDir.entryList({QStringLiteral("*.so"), QStringLiteral("*.so.*")}, QDir::Files))
            linkOrCopy(binDir.filePath(lib), appDir + QLatin1Char('/') + lib);
        // A snapshot of the test's environment as it is now; later changes to HOME or the XDG
        // variables do not reach this run.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.setProgram(program);
        m_process.setArguments({QStringLiteral("noCheckUpdate")});
        // Standard error is collected as it arrives, which needs a running event loop or one of
        // the QProcess wait calls; the QTRY macros used by the tests provide the former.
        QObject::connect(&m_process, &QProcess::readyReadStandardError,
                         [this] { m_stderr += QString::fromUtf8(m_process.readAllStandardError()); });
    }
    // A failed check returns from the test function at once, so the process may still be running
    // here. It is killed before the temporary home, declared earlier in the test, is destroyed.
    ~Start()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    void start() { m_process.start(); }
    QProcess &process() { return m_process; }
    QString errors() const { return m_stderr; }
    // Error output and every log file of the run.
    QString output(const QString &logFolder) const
    {
        // The log files are read anew on each call, so polling this sees lines as they are added.
        // With no log folder the list is empty and just the error output remains.
        QString text = m_stderr;
        for (const QFileInfo &file : QDir(logFolder).entryInfoList({QStringLiteral("Tavrin_*.txt")}, QDir::Files))
            text += QString::fromUtf8(readFile(file.absoluteFilePath()));
        return text;
    }
    // Also true before start() and after a failed launch, so it means "not running now" rather
    // than "has run".
    bool finished() const { return m_process.state() == QProcess::NotRunning; }

private:
    QString m_appDir;
    QProcess m_process;
    QString m_stderr;
};

// The name must be the one the program itself uses. If no running copy is found, the result is
// false and no message is sent.
bool sendToRunning(const QString &message)
{
    KX::SingleApplication sender(QStringLiteral("tavrin"));
    return sender.isRunning() && sender.sendMessage(message);
}

} // namespace

// Files in a state the program did not leave them in: each start reaches the login dialog's
// event loop, names the file in a WARNING or ERROR line (or one line on stderr where there is
// no log), loses nothing, and ends cleanly on "app_exit".
class TestStartUp : public QObject
{
    Q_OBJECT
private slots:
    // The kind selects both the preparation and the final check in badFiles(), so a new row needs
    // a branch in the first chain, and one in the second if something must survive. The last
    // column tells where the line is expected: in the log, or on stderr alone.
    void badFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("line");    // what the run must say; %1: the file's path
        QTest::addColumn<bool>("hasLogFile");
        QTest::newRow("config is a FIFO") << "config-fifo" << "config file ignored:file=%1,reason=is not a regular file" << true;
        QTest::newRow("config links to /dev/zero") << "config-zero" << "config file ignored:file=%1,reason=is not a regular file" << true;
        QTest::newRow("config is a folder") << "config-dir" << "config file ignored:file=%1,reason=is a folder" << true;
        QTest::newRow("config larger than 1 MiB") << "config-big" << "config file ignored:file=%1,reason=is larger than 1 MiB" << true;
        QTest::newRow("userdata.ini is a folder") << "ini-dir" << "settings file not used:file=%1,reason=is a folder" << true;
        QTest::newRow("userdata.ini unparsable") << "ini-broken" << "settings file not used:file=%1,reason=cannot be parsed" << true;
        QTest::newRow("userdata.ini unreadable") << "ini-loop" << "settings file not used:file=%1,reason=is not a regular file" << true;
        QTest::newRow("upload_info corrupt") << "upload-corrupt" << "log upload database corrupt, moved aside:file=%1" << true;
        QTest::newRow("log folder unwritable") << "log-file" << "log file not written:reason=no log folder" << false;
        QTest::newRow("read-only home") << "home-file" << "log file not written:reason=no log folder" << false;
    }

    void badFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, line);
        QFETCH(bool, hasLogFile);
        TempHome home;
        const QString appDir = home.path() + QStringLiteral("/app");
        const QString dataDir = home.dataHome() + QStringLiteral("/Tavrin");
        const QString logDir = dataDir + QStringLiteral("/log");
        const QString config = appDir + QStringLiteral("/config");
        const QString ini = dataDir + QStringLiteral("/userdata.ini");
        const QString upload = logDir + QStringLiteral("/upload_info");
        QVERIFY(QDir().mkpath(appDir));
        QVERIFY(QDir().mkpath(dataDir));
        QString named; // the file the line must name
        if (kind == QLatin1String("config-fifo")) {
            // Nothing ever opens the other end, so a plain blocking open for reading would hang
            // the start. The file's type has to be found out before it is opened.
            QCOMPARE(::mkfifo(QFile::encodeName(config).constData(), 0600), 0);
            named = config;
        } else if (kind == QLatin1String("config-zero")) {
            // The device opens and reads without error but never reaches an end, so reading it
            // whole would not finish.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), config));
            named = config;
        } else if (kind == QLatin1String("config-dir")) {
            QVERIFY(QDir().mkpath(config));
            named = config;
        } else if (kind == QLatin1String("config-big")) {
            // Starts with a well-formed line, so it is the size that counts: 7 bytes plus 2 MiB is
            // 2097159, above the limit of 1048576.
            QVERIFY(writeFile(config, "ENV=rd\n" + QByteArray(2 * 1024 * 1024, '/')));
            named = config;
        } else if (kind == QLatin1String("ini-dir")) {
            // The inner folder makes the outer one non-empty, so a plain rmdir cannot remove it
            // and a replacement would show afterwards.
            QVERIFY(QDir().mkpath(ini + QStringLiteral("/inside")));
            named = ini;
        } else if (kind == QLatin1String("ini-broken")) {
            // The section header lacks its closing bracket, which is what spoils the syntax.
            QVERIFY(writeFile(ini, "[user_info\naccount=13800138000\n" + kGarbage));
            named = ini;
        } else if (kind == QLatin1String("ini-loop")) {
            QVERIFY(QFile::link(ini, ini)); // opening it fails for root too
            named = ini;
        } else if (kind == QLatin1String("upload-corrupt")) {
            QVERIFY(QDir().mkpath(logDir));
            QVERIFY(writeFile(upload, kGarbage));
            named = upload;
        } else if (kind == QLatin1String("log-file")) {
            // A regular file in the folder's place stops its creation for root as well, which
            // permission bits would not.
            QVERIFY(writeFile(logDir, "a file where the log folder goes"));
        } else if (kind == QLatin1String("home-file")) {
            // The data folder made above has to go first, since a file cannot take the name of an
            // existing folder.
            QVERIFY(QDir(home.dataHome()).removeRecursively());
            QVERIFY(writeFile(home.dataHome(), "a file where the data folder goes"));
        }
        // QString::arg() prints a warning when the text has no place marker, so the rows without
        // %1 are used as they are.
        const QString expected = line.contains(QLatin1String("%1")) ? line.arg(named) : line;
        const QByteArray iniBefore = readFile(ini);

        Start run(appDir);
        run.start();
        QVERIFY(run.process().waitForStarted(5000));
        if (hasLogFile) {
            // Waiting for either outcome lets a run that dies early fail at once instead of after
            // 15 seconds; the next check tells the two apart.
            QTRY_VERIFY_WITH_TIMEOUT(run.output(logDir).contains(QStringLiteral("RUN TIME:show login")) || run.finished(),
                                     15000);
            QVERIFY2(!run.finished(), qPrintable(run.errors()));
            // The expected text and the level must stand on the same line. There is no further
            // waiting, so the line must have been written by the time the login line is seen.
            QString said;
            for (const QString &text : run.output(logDir).split(QLatin1Char('\n')))
                if (text.contains(expected))
                    said = text;
            QVERIFY2(!said.isEmpty(), qPrintable(run.output(logDir)));
            QVERIFY2(said.contains(QLatin1String("[WARNING]:")) || said.contains(QLatin1String("[ERROR]:")), qPrintable(said));
        } else {
            // With no log file the login line is not looked for; the notice on stderr is the sign
            // to go on.
            QTRY_VERIFY_WITH_TIMEOUT(run.errors().contains(expected) || run.finished(), 15000);
            QVERIFY2(!run.finished(), qPrintable(run.errors()));
        }
        // The event loop after the login dialog answers; the run then ends cleanly.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(KX::SingleApplication::serverName(QStringLiteral("tavrin"))), 5000);
        QVERIFY(sendToRunning(QStringLiteral("app_exit")));
        QVERIFY(run.process().waitForFinished(10000));
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process().exitCode(), 0);
        // The notice is given once per run, not again for each line that could not be written.
        if (!hasLogFile)
            QCOMPARE(run.errors().count(QStringLiteral("log file not written")), 1);

        // Nothing of the user's was replaced.
        if (kind == QLatin1String("ini-dir")) {
            QVERIFY(QFileInfo(ini + QStringLiteral("/inside")).isDir());
        } else if (kind == QLatin1String("ini-broken")) {
            QCOMPARE(readFile(ini), iniBefore);
        } else if (kind == QLatin1String("ini-loop")) {
            QCOMPARE(QFile::symLinkTarget(ini), ini);
        } else if (kind == QLatin1String("config-big")) {
            QCOMPARE(QFileInfo(config).size(), qint64(7 + 2 * 1024 * 1024));
        } else if (kind == QLatin1String("upload-corrupt")) {
            // Exactly one file set aside, with its bytes unchanged, shows that the damaged
            // database was renamed rather than rewritten.
            const QStringList aside =
                QDir(logDir).entryList({QStringLiteral("upload_info.corrupt-*")}, QDir::Files);
            QCOMPARE(aside.size(), 1);
            QCOMPARE(readFile(logDir + QLatin1Char('/') + aside.first()), kGarbage);
            // Made again with its schema: the run's own log file is queued in it.
            {
                // The database and query objects must be gone before removeDatabase(), or Qt warns
                // that the connection is still in use; the inner block sees to that. The query
                // succeeds if the table exists, whatever its row count.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
                db.setDatabaseName(upload);
                QVERIFY(db.open());
                QSqlQuery query(db);
                QVERIFY(query.exec(QStringLiteral("select count(*) from LogUploadRecord_v2")));
            }
            QSqlDatabase::removeDatabase(QStringLiteral("peek"));
        } else if (kind == QLatin1String("log-file")) {
            QCOMPARE(readFile(logDir), QByteArray("a file where the log folder goes"));
        } else if (kind == QLatin1String("home-file")) {
            QVERIFY(QFileInfo(home.dataHome()).isFile());
            // Never beside the root in place of the missing folder.
            QVERIFY(!QFileInfo::exists(QStringLiteral("/upload_info")));
            QVERIFY(!QFileInfo::exists(QStringLiteral("/userdata.ini")));
        }
    }

    // A record an earlier version wrote with the password in the clear is protected by the start.
    void clearPasswordGoneAfterStart()
    {
        TempHome home;
        const QString appDir = home.path() + QStringLiteral("/app");
        const QString dataDir = home.dataHome() + QStringLiteral("/Tavrin");
        const QString ini = dataDir + QStringLiteral("/userdata.ini");
        QVERIFY(QDir().mkpath(appDir));
        QVERIFY(QDir().mkpath(dataDir));
        QVERIFY(writeFile(ini, "[user_info]\naccount=13800138000\npwd=Secret123\nflag=0\n"));
        Start run(appDir);
        run.start();
        QTRY_VERIFY_WITH_TIMEOUT(
            run.output(dataDir + QStringLiteral("/log")).contains(QStringLiteral("RUN TIME:show login")) || run.finished(),
            15000);
        QVERIFY2(!run.finished(), qPrintable(run.errors()));
        QVERIFY(sendToRunning(QStringLiteral("app_exit")));
        QVERIFY(run.process().waitForFinished(10000));
        QCOMPARE(run.process().exitCode(), 0);
        const QByteArray after = readFile(ini);
        // The whole file is searched, so the password would be found under another key as well.
        QVERIFY2(!after.contains("Secret123"), after.constData());
        QVERIFY(after.contains("account=13800138000"));
        QVERIFY(after.contains("flag=3"));
        // Qt keeps separate bits for owner, user, group and others, one hex digit each. The mask
        // drops the owner digit, so 0x6600 becomes 0x0600: read and write for the user, nothing
        // for group and others.
        QCOMPARE(QFile::permissions(ini) & 0x0fff, QFileDevice::Permissions(0x0600));
    }
};

QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_startup.moc"
