#include "singleapplication.h"
#include "temphome.h"

#include <QtTest>

namespace {

// One run of the built program, with its error output collected as it comes.
class Run
{
public:
    explicit Run(const QStringList &arguments)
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
    QString output() const { return m_stderr; }
    bool saw(const QString &text) const { return m_stderr.contains(text); }
    QStringList runTimeTags() const
    {
        QStringList tags;
        static const QRegularExpression re(QStringLiteral("\\[C:RUN TIME:([^:]+):run_msec=\\d+\\]"));
        auto it = re.globalMatch(m_stderr);
        while (it.hasNext())
            tags << it.next().captured(1);
        return tags;
    }
    bool finished() const { return m_process.state() == QProcess::NotRunning; }

private:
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

class TestStartup : public QObject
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
        QTRY_VERIFY_WITH_TIMEOUT(first.saw(QStringLiteral("message=app_show")), 5000);
        QVERIFY(!first.finished());

        QVERIFY(sendToRunning(QStringLiteral("app_exit")));
        QVERIFY(first.process().waitForFinished(5000));
        QCOMPARE(first.process().exitStatus(), QProcess::NormalExit);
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

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
