// The program and the demo service as two processes on the shared display: a stored token signs
// in by itself, the push channel logs in, and "app_exit" ends the program.
#include "demoserviceprocess.h"
#include "globalconfig.h"
#include "singleapplication.h"
#include "temphome.h"

#include <QtTest>

#include <unistd.h>

namespace {
// The program as a child process that is killed when the test leaves, passed or failed.
class ProgramRun
{
public:
    explicit ProgramRun(const QString &serviceFile)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVRIN_SERVICE_FILE"), serviceFile);
        // The program itself must cope with a root start, as run.sh gives it.
        env.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&m_process, &QProcess::readyRead, [this] { m_output += m_process.readAll(); });
        m_process.setProgram(QStringLiteral(TAVRIN_PROGRAM));
        m_process.setArguments({QStringLiteral("noCheckUpdate")});
        m_process.start();
    }
    ~ProgramRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    QProcess &process() { return m_process; }
    QByteArray output() const { return m_output; }

private:
    QProcess m_process;
    QByteArray m_output;
};
// Every log file of the program below a home.
QString logText(const QString &home)
{
    QString text;
    QDirIterator it(home, {QStringLiteral("Tavrin_*.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}
} // namespace

class TestDemoRun : public QObject
{
    Q_OBJECT
private slots:
    void storedTokenSignsInAndAppExitEnds()
    {
        TempHome home;
        // The program's own settings file: the same application data folder as tavrin's.
        QCoreApplication::setApplicationName(QStringLiteral("Tavrin"));
        DemoServiceProcess demo;
        QVERIFY2(demo.start(), qPrintable(demo.errorString()));
        const QString token = demo.signIn();
        QVERIFY(!token.isEmpty());
        const QString phone = demo.account().value(QStringLiteral("phone")).toString();
        KX::GlobalConfig &settings = KX::GlobalConfig::GetInstance();
        QVERIFY(settings.FilePath().startsWith(home.path()));
        settings.SetLoginInfo(phone, QByteArray(), 0);
        settings.SetToken(token);
        // Stored protected, never in the clear.
        QFile stored(settings.FilePath());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY(!stored.readAll().contains(token.toLatin1()));

        ProgramRun run(demo.descriptionFile());
        QVERIFY(run.process().waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!demo.logEntries(QStringLiteral("/user/auth/login/token")).isEmpty(), 30000);
        const QJsonObject signIn = demo.logEntries(QStringLiteral("/user/auth/login/token")).first().toObject();
        const QJsonObject body = QJsonDocument::fromJson(signIn.value(QStringLiteral("body")).toString().toUtf8()).object();
        QCOMPARE(body.value(QStringLiteral("token")).toString(), token);
        QCOMPARE(body.value(QStringLiteral("phone")).toString(), phone);

        QTRY_VERIFY_WITH_TIMEOUT(!demo.logEntries(QStringLiteral("100")).isEmpty(), 30000);
        const QJsonObject login = QJsonDocument::fromJson(
            demo.logEntries(QStringLiteral("100")).first().toObject().value(QStringLiteral("body")).toString().toUtf8())
                                      .object();
        QCOMPARE(login.value(QStringLiteral("token")).toString(), token);
        // After the sign-in every API request carries the session.
        QTRY_VERIFY_WITH_TIMEOUT(!demo.logEntries(QStringLiteral("/user/auth/keepalive")).isEmpty(), 30000);
        const QJsonObject alive = demo.logEntries(QStringLiteral("/user/auth/keepalive")).first().toObject();
        QCOMPARE(alive.value(QStringLiteral("headers")).toObject().value(QStringLiteral("kx-token")).toString(), token);

        if (::geteuid() == 0) {
            QTRY_VERIFY_WITH_TIMEOUT(logText(home.path()).contains(
                                         QStringLiteral("web engine sandbox off: the program runs as root")),
                                     15000);
        }

        KX::SingleApplication sender(QStringLiteral("tavrin"));
        QVERIFY(sender.isRunning());
        QVERIFY(sender.sendMessage(QStringLiteral("app_exit")));
        QVERIFY(run.process().waitForFinished(15000));
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process().exitCode(), 0);

        // The run's log file, queued at the sign-in and ready at the end, reaches the file
        // service through the uploader that the program started.
        auto sentLogs = [&demo]() {
            QStringList keys;
            for (const QJsonValue &v : demo.logEntries(QStringLiteral("/filesys/fetch"))) {
                const QString key = v.toObject().value(QStringLiteral("headers")).toObject()
                                        .value(QStringLiteral("x-key-filekey")).toString();
                if (key.startsWith(QStringLiteral("Tavrin_")) && key.endsWith(QStringLiteral(".txt")))
                    keys << key;
            }
            return keys;
        };
        QTRY_VERIFY_WITH_TIMEOUT(!sentLogs().isEmpty(), 20000);
        QVERIFY(QFile::exists(demo.folder() + QStringLiteral("/filestore/files/") + sentLogs().first()));
        QVERIFY(demo.terminate());
    }

    void refusedServiceFileStopsTheStart()
    {
        TempHome home;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("service.json"));
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("{\"api\": \"https://127.0.0.1:1/\"");
        broken.close();
        ProgramRun run(path);
        QVERIFY(run.process().waitForStarted(10000));
        // It says why and stops at a message box, before any request or the login dialog.
        QTRY_VERIFY_WITH_TIMEOUT(run.output().contains("service file refused"), 20000);
        QVERIFY(run.output().contains(path.toUtf8()));
        QVERIFY(!run.output().contains("show login dialog"));
    }
};

QTEST_MAIN(TestDemoRun)
#include "tst_demorun.moc"
