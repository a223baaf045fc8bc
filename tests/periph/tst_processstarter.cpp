/*
 * Checks the three ways of starting a process: as the current user, through the elevation tool,
 * and as the normal user behind a root session. The started program is a small shell script that
 * reports its folder and user id into a file, and the tests poll for that file because the start
 * calls do not wait for the program to end. Failures must come back as false from the call itself.
 */
#include "processlauncher.h"
#include "processstarter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// A shell that writes its working folder and user id into the file given as its argument.
const QStringList kReportArgs{
    QStringLiteral("-c"),
    QStringLiteral("printf '%s %s' \"$(pwd)\" \"$(id -u)\" > \"$1.tmp\" && mv \"$1.tmp\" \"$1\""),
    QStringLiteral("report")};

// Gives an empty string while the file is missing, so callers can poll it. The script writes to a
// ".tmp" name and renames it when done, so a poll sees no report or a whole one, not half a line.
QString readReport(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Sets or clears an environment variable for one scope.
class EnvScope
{
public:
    // A null value clears the variable, while an empty but non-null one sets it to nothing. The
    // old state is read in the initializers, before the body changes it. The name is kept as a
    // pointer and must outlive the object.
    EnvScope(const char *name, const QByteArray &value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    // m_had keeps "was unset" apart from "was set but empty", since qgetenv gives an empty array
    // for both.
    ~EnvScope() { m_had ? qputenv(m_name, m_old) : qunsetenv(m_name); }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

class TestProcessStarter : public QObject
{
    Q_OBJECT
private slots:
    void startsInFolder();
    void reportsFailure_data();
    void reportsFailure();
    void elevatedThroughTool();
    void normalUserFromRoot();
};

void TestProcessStarter::startsInFolder()
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    qint64 pid = 0;
    QVERIFY(startProcess(QStringLiteral("sh"), kReportArgs + QStringList{out}, dir.path(), &pid));
    QVERIFY(pid > 0);
    QTRY_COMPARE_WITH_TIMEOUT(readReport(out), QStringLiteral("%1 %2").arg(dir.path()).arg(geteuid()), 5000);

    // Arguments reach the program as they are, without a shell in between.
    const QString odd = dir.filePath(QStringLiteral("a b;$(touch pwned)"));
    // Here the program is given by its full path, and an empty folder is accepted.
    QVERIFY(startProcess(QStringLiteral("/bin/sh"), kReportArgs + QStringList{odd}, QString()));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(odd), 5000);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("pwned"))));
}

void TestProcessStarter::reportsFailure_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("directory");

    QTest::newRow("no such program") << "tavrin-no-such-program" << "";
    QTest::newRow("no such path") << "/nonexistent/bin/tool" << "";
    QTest::newRow("empty name") << "" << "";
    // The program itself exists in this row, so a true result would mean that the folder was
    // ignored.
    QTest::newRow("no such folder") << "sh" << "/nonexistent/folder";
}

void TestProcessStarter::reportsFailure()
{
    QFETCH(QString, program);
    QFETCH(QString, directory);
    const QStringList args{QStringLiteral("-c"), QStringLiteral("true")};
    QVERIFY(!startProcess(program, args, directory));
    QVERIFY(!startProcessElevated(program, args, directory));
}

// The elevation tool is replaced by env, which runs the program as it is: what it receives is
// exactly what the tool would get.
void TestProcessStarter::elevatedThroughTool()
{
    const QString saved = Platform::elevationTool();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));

    // The program could run by itself, but without the tool the call must fail rather than start
    // it unelevated.
    Platform::setElevationTool(QStringLiteral("tavrin-no-such-tool"));
    QVERIFY(!startProcessElevated(QStringLiteral("sh"), kReportArgs + QStringList{out}, dir.path()));

    Platform::setElevationTool(QStringLiteral("env"));
    QVERIFY(startProcessElevated(QStringLiteral("sh"), kReportArgs + QStringList{out}, dir.path()));
    Platform::setElevationTool(saved);
    // Only the part before the first blank, the folder, is compared; the user id is left open.
    QTRY_COMPARE_WITH_TIMEOUT(readReport(out).section(QLatin1Char(' '), 0, 0), dir.path(), 5000);
}

void TestProcessStarter::normalUserFromRoot()
{
    if (geteuid() != 0)
        QSKIP("needs root: a normal user's process starts as itself");
    QTemporaryDir dir;
    // The folder must take the other user's report.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                  | QFileDevice::WriteOther | QFileDevice::ExeOther));
    const QString out = dir.filePath(QStringLiteral("out"));
    {
        // Nobody to hand the program to: it is not started as root instead.
        EnvScope pkexec("PKEXEC_UID", QByteArray());
        EnvScope sudo("SUDO_UID", QByteArray());
        // The variables are cleared, not set to empty, and the call must refuse when neither names
        // a user.
        QVERIFY(!startProcessAsNormalUser(QStringLiteral("sh"), kReportArgs + QStringList{out}, dir.path()));
    }
    {
        EnvScope pkexec("PKEXEC_UID", QByteArray());
        // With PKEXEC_UID cleared, this is the one source of the user id, and the same number must
        // come back from "id -u".
        EnvScope sudo("SUDO_UID", QByteArray("65534"));
        QVERIFY(startProcessAsNormalUser(QStringLiteral("sh"), kReportArgs + QStringList{out}, dir.path()));
        QTRY_COMPARE_WITH_TIMEOUT(readReport(out), QStringLiteral("%1 65534").arg(dir.path()), 5000);
    }
}

QTEST_GUILESS_MAIN(TestProcessStarter)
#include "tst_processstarter.moc"
