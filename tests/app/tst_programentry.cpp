#include "singleapplication.h"
#include "temphome.h"

#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

// Text files below the test home: where the log file writer puts its files.
QStringList logFiles()
{
    QStringList files;
    QDirIterator it(qEnvironmentVariable("HOME"), {QStringLiteral("*.txt")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// One run of the built program. Its log lines are read from its error output and from the log
// files it creates, whichever the build writes them to.
class Run
{
public:
    explicit Run(const QStringList &arguments) : m_filesBefore(logFiles())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.setProgram(QStringLiteral(TAVRIN_PROGRAM));
        m_process.setArguments(arguments);
        QObject::connect(&m_process, &QProcess::readyReadStandardError,
                         [this] { m_stderr += QString::fromUtf8(m_process.readAllStandardError()); });
        m_process.start();
    }
    ~Run()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    QProcess &process() { return m_process; }
    QStringList newFiles() const
    {
        QStringList files;
        for (const QString &path : logFiles())
            if (!m_filesBefore.contains(path))
                files << path;
        return files;
    }
    QString output() const
    {
        QString text = m_stderr;
        for (const QString &path : newFiles()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }
    bool saw(const QString &text) const { return output().contains(text); }
    QString errorOutput() const { return m_stderr; }
    QStringList runTimeTags() const
    {
        QStringList tags;
        static const QRegularExpression re(QStringLiteral("\\[C:RUN TIME:([^:]+):run_msec=\\d+\\]"));
        auto it = re.globalMatch(output());
        while (it.hasNext())
            tags << it.next().captured(1);
        return tags;
    }
    bool finished() const { return m_process.state() == QProcess::NotRunning; }

private:
    QStringList m_filesBefore;
    QProcess m_process;
    QString m_stderr;
};

// Delivers one message to the running program the way a second copy does.
bool sendToRunning(const QString &message)
{
    KX::SingleApplication sender(QStringLiteral("tavrin"));
    return sender.isRunning() && sender.sendMessage(message);
}

} // namespace

class TestProgramEntry : public QObject
{
    Q_OBJECT
private slots:
    void secondStartAndAppExit()
    {
        TempHome home;
        Run first({QStringLiteral("noCheckUpdate")});
        QTRY_VERIFY_WITH_TIMEOUT(first.saw(QStringLiteral("RUN TIME:show login")), 15000);
        QCOMPARE(first.runTimeTags(),
                 (QStringList{"GlobalInit", "update finished", "show login"}));
        QVERIFY(first.saw(QStringLiteral("[C:show login dialog]")));
        QVERIFY(first.output().contains(QRegularExpression(
            QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\[INFO\\]:\\[F:main\\.cpp\\]  \\[LN:\\d+\\]  "
                           "\\[FUN:main\\]  \\[TID:\\d+\\]  \\[C:RUN TIME:GlobalInit:run_msec=\\d+\\]\r\n"))));

        Run second({QStringLiteral("noCheckUpdate")});
        QVERIFY(second.process().waitForFinished(5000));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY(!second.saw(QStringLiteral("RUN TIME:")));
        // The one who started it is told why it ended at once.
        QVERIFY2(second.errorOutput().contains(QStringLiteral("tavrin: a copy is already running for this home (%1)")
                                                   .arg(home.path())),
                 qPrintable(second.errorOutput()));
        QTRY_VERIFY_WITH_TIMEOUT(first.saw(QStringLiteral("message=app_show")), 5000);
        QVERIFY(!first.finished());

        QVERIFY(sendToRunning(QStringLiteral("app_exit")));
        QVERIFY(first.process().waitForFinished(5000));
        QCOMPARE(first.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.process().exitCode(), 0);
        // A start in a fresh home has nothing to tell on stderr: the string table's notices
        // about its own entries go to the log file.
        QCOMPARE(first.errorOutput(), QString());
    }

    // Another home of the same user, sharing its runtime folder (a second participant started by
    // hand with HOME set), is a program of its own, and its guard is its own.
    void otherHomeIsAnotherCopy()
    {
        TempHome home;
        Run first({QStringLiteral("noCheckUpdate")});
        QTRY_VERIFY_WITH_TIMEOUT(first.saw(QStringLiteral("RUN TIME:show login")), 15000);
        // Its own home and folders, the same runtime folder (TempHome puts the folders back).
        QTemporaryDir other;
        QVERIFY(other.isValid());
        qputenv("HOME", other.path().toUtf8());
        qputenv("XDG_DATA_HOME", (other.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (other.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_CACHE_HOME", (other.path() + QStringLiteral("/cache")).toUtf8());
        {
            Run second({QStringLiteral("noCheckUpdate")});
            QTRY_VERIFY_WITH_TIMEOUT(second.saw(QStringLiteral("RUN TIME:show login")) || second.finished(), 15000);
            QVERIFY2(!second.finished(), qPrintable(second.errorOutput()));
            QVERIFY(sendToRunning(QStringLiteral("app_exit")));
            QVERIFY(second.process().waitForFinished(5000));
            QCOMPARE(second.process().exitCode(), 0);
        }
        QVERIFY(!first.finished());
        qputenv("HOME", home.path().toUtf8());
        QVERIFY(sendToRunning(QStringLiteral("app_exit")));
        QVERIFY(first.process().waitForFinished(5000));
        QCOMPARE(first.process().exitCode(), 0);
    }

    void updateCheckRunsWithoutTheSwitch()
    {
        TempHome home;
        // A bare word inside a joined argument is no switch.
        Run run({QStringLiteral("a=1&&noCheckUpdate")});
        QTRY_VERIFY_WITH_TIMEOUT(run.saw(QStringLiteral("RUN TIME:show login")), 15000);
        QCOMPARE(run.runTimeTags(),
                 (QStringList{"GlobalInit", "update info", "update info", "update finished", "show login"}));
        QVERIFY(sendToRunning(QStringLiteral("app_exit")));
        QVERIFY(run.process().waitForFinished(5000));
        QCOMPARE(run.process().exitCode(), 0);
    }

    // Being told to stop by the system ends the run as "app_exit" does.
    void terminationSignals_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void terminationSignals()
    {
        QFETCH(int, signalNumber);
        TempHome home;
        Run run({QStringLiteral("noCheckUpdate")});
        QTRY_VERIFY_WITH_TIMEOUT(run.saw(QStringLiteral("RUN TIME:show login")), 15000);
        const QString socket = KX::SingleApplication::serverName(QStringLiteral("tavrin"));
        QVERIFY(QFileInfo::exists(socket));
        QCOMPARE(::kill(pid_t(run.process().processId()), signalNumber), 0);
        QVERIFY(run.process().waitForFinished(5000));
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process().exitCode(), 0);
        QVERIFY(run.saw(QStringLiteral("termination signal:signal=%1,handled as app_exit").arg(signalNumber)));
        QVERIFY(run.saw(QStringLiteral("event loop ended")));
        QVERIFY(!QFileInfo::exists(socket));
    }

    // What the program keeps is the user's alone: the data folder and every folder in it 0700,
    // every file 0600, also when an earlier run left the data folder open to others.
    void dataFolderIsPrivate()
    {
        TempHome home;
        const QString data = home.dataHome() + QStringLiteral("/Tavrin");
        QVERIFY(QDir().mkpath(data));
        QVERIFY(QFile::setPermissions(data, QFileDevice::Permissions(0x7755)));
        {
            Run run({QStringLiteral("noCheckUpdate")});
            QTRY_VERIFY_WITH_TIMEOUT(run.saw(QStringLiteral("RUN TIME:show login")), 15000);
            QVERIFY(!run.newFiles().isEmpty());
            QVERIFY2(run.newFiles().first().startsWith(data + QLatin1Char('/')), qPrintable(run.newFiles().first()));
            QVERIFY(sendToRunning(QStringLiteral("app_exit")));
            QVERIFY(run.process().waitForFinished(10000));
        }
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther
                                                | QFileDevice::ExeOther;
        QCOMPARE(QFileInfo(data).permissions() & others, QFileDevice::Permissions());
        int files = 0;
        QDirIterator it(data, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry(it.next());
            if (entry.isSymLink())
                continue;
            QVERIFY2((entry.permissions() & others) == QFileDevice::Permissions(), qPrintable(entry.filePath()));
            files += entry.isFile() ? 1 : 0;
        }
        QVERIFY(files > 0);
    }

    void killedRunDoesNotBlockTheNext()
    {
        TempHome home;
        {
            Run victim({QStringLiteral("noCheckUpdate")});
            QTRY_VERIFY_WITH_TIMEOUT(victim.saw(QStringLiteral("RUN TIME:show login")), 15000);
            victim.process().kill(); // SIGKILL: neither segment nor socket is cleaned up
            QVERIFY(victim.process().waitForFinished(3000));
        }
        Run next({QStringLiteral("noCheckUpdate")});
        QTRY_VERIFY_WITH_TIMEOUT(next.saw(QStringLiteral("RUN TIME:show login")) || next.finished(), 15000);
        if (next.finished())
            qWarning().noquote() << "the next run ended, exit code" << next.process().exitCode() << ":"
                                 << next.output();
        QVERIFY(!next.finished());

        Run second({QStringLiteral("noCheckUpdate")});
        QVERIFY(second.process().waitForFinished(5000));
        QCOMPARE(second.process().exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(next.saw(QStringLiteral("message=app_show")), 5000);

        QVERIFY(sendToRunning(QStringLiteral("app_exit")));
        QVERIFY(next.process().waitForFinished(5000));
        QCOMPARE(next.process().exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestProgramEntry)
#include "tst_programentry.moc"
