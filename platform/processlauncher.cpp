/*
 * Starts programs detached along three routes: directly, through an elevation tool, or from root
 * back down to the user who elevated. Each route rejects a folder that does not exist; the two
 * that go through a helper also resolve the program to an absolute path and put it, with its
 * arguments, on the helper's command line. A true result means that the process started here,
 * which may be the helper, was launched, not that the target succeeded.
 */
#include "processlauncher.h"

#include "wyxlog.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace Platform {

namespace {

QString &elevationToolName()
{
    static QString tool = QStringLiteral("pkexec");
    return tool;
}

// The executable file that program names: a path (relative ones against directory), or a
// name looked up in PATH. Empty when there is none.
QString resolveProgram(const QString &program, const QString &directory)
{
    if (program.isEmpty())
        return QString();
    // Without a slash the name is looked up in PATH, and directory plays no part.
    if (!program.contains(QLatin1Char('/')))
        return QStandardPaths::findExecutable(program);
    // For example, bin/x with directory /opt/app resolves to /opt/app/bin/x; an absolute program
    // path ignores the folder.
    const QFileInfo info(QDir(directory.isEmpty() ? QDir::currentPath() : directory), program);
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

// The given environment replaces the child's whole environment, so callers start from the system
// one instead of passing just their changes.
bool startTool(const QString &tool, const QStringList &arguments, const QString &directory,
               const QProcessEnvironment &environment, qint64 *pid)
{
    QProcess process;
    process.setProgram(tool);
    process.setArguments(arguments);
    if (!directory.isEmpty())
        process.setWorkingDirectory(directory);
    process.setProcessEnvironment(environment);
    return process.startDetached(pid);
}

// A folder that was asked for but is not there: starting elsewhere would be wrong.
bool badDirectory(const QString &directory)
{
    if (directory.isEmpty() || QFileInfo(directory).isDir())
        return false;
    LOG_WARNING(QStringLiteral("launch:no such folder,directory=%1").arg(directory));
    return true;
}

} // namespace

bool launchDetached(const QString &program, const QStringList &arguments,
                    const QString &directory, qint64 *pid)
{
    if (badDirectory(directory))
        return false;
    const bool ok = !program.isEmpty() && QProcess::startDetached(program, arguments, directory, pid);
    if (!ok)
        LOG_WARNING(QStringLiteral("launch:failed,program=%1").arg(program));
    return ok;
}

void setElevationTool(const QString &tool)
{
    elevationToolName() = tool;
}

QString elevationTool()
{
    return elevationToolName();
}

bool launchElevated(const QString &program, const QStringList &arguments,
                    const QString &directory, qint64 *pid)
{
    if (badDirectory(directory))
        return false;
    const QString tool = resolveProgram(elevationTool(), QString());
    if (tool.isEmpty()) {
        LOG_WARNING(QStringLiteral("launch:no elevation tool,tool=%1").arg(elevationTool()));
        return false;
    }
    // Resolved before the tool runs, because a relative path would later be read against another
    // folder.
    const QString target = resolveProgram(program, directory);
    if (target.isEmpty()) {
        LOG_WARNING(QStringLiteral("launch:no such program,program=%1").arg(program));
        return false;
    }
    // The elevation tool starts its program in root's home folder with a clean environment;
    // env takes the program to the wanted folder first.
    QStringList toolArguments;
    if (!directory.isEmpty()) {
        const QString env = QStandardPaths::findExecutable(QStringLiteral("env"));
        if (env.isEmpty()) {
            LOG_WARNING(QStringLiteral("launch:no env for the working folder"));
            return false;
        }
        // For the folder /opt/app the tool is given: env --chdir=/opt/app -- target arguments. The
        // double dash ends env's own options.
        toolArguments << env << QStringLiteral("--chdir=") + QDir(directory).absolutePath()
                      << QStringLiteral("--");
    }
    toolArguments << target << arguments;
    const bool ok = startTool(tool, toolArguments, directory, QProcessEnvironment::systemEnvironment(), pid);
    LOG_INFO(QStringLiteral("launch:elevated,program=%1,ok=%2").arg(target).arg(ok));
    return ok;
}

bool launchAsNormalUser(const QString &program, const QStringList &arguments,
                        const QString &directory, qint64 *pid)
{
    // The effective id decides, since it carries the rights a child would inherit.
    if (geteuid() != 0)
        return launchDetached(program, arguments, directory, pid);
    if (badDirectory(directory))
        return false;

    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    bool ok = false;
    // toUInt clears ok for a missing or non-numeric value, so SUDO_UID is consulted when
    // PKEXEC_UID gives no number.
    uint uid = system.value(QStringLiteral("PKEXEC_UID")).toUInt(&ok);
    if (!ok)
        uid = system.value(QStringLiteral("SUDO_UID")).toUInt(&ok);
    // User 0 is refused because it would start the program as root after all. getpwuid returns
    // storage that a later lookup may overwrite, so keep other user lookups out until the last use
    // of user.
    const passwd *user = ok && uid != 0 ? getpwuid(uid) : nullptr;
    if (!user) {
        LOG_WARNING(QStringLiteral("launch:no normal user to run as,program=%1").arg(program));
        return false;
    }
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const QString target = resolveProgram(program, directory);
    if (setpriv.isEmpty() || target.isEmpty()) {
        LOG_WARNING(QStringLiteral("launch:cannot start as normal user,program=%1,setpriv=%2")
                        .arg(program, setpriv));
        return false;
    }
    // The inherited environment, with the user's own identity and home.
    QProcessEnvironment environment = system;
    environment.insert(QStringLiteral("HOME"), QString::fromLocal8Bit(user->pw_dir));
    environment.insert(QStringLiteral("USER"), QString::fromLocal8Bit(user->pw_name));
    environment.insert(QStringLiteral("LOGNAME"), QString::fromLocal8Bit(user->pw_name));
    // --init-groups replaces root's supplementary groups with the user's, which changing the user
    // and group ids alone would leave in place. The double dash stops setpriv from taking the
    // target for an option.
    QStringList toolArguments{QStringLiteral("--reuid=%1").arg(user->pw_uid),
                              QStringLiteral("--regid=%1").arg(user->pw_gid),
                              QStringLiteral("--init-groups"), QStringLiteral("--"), target};
    toolArguments << arguments;
    const bool started = startTool(setpriv, toolArguments, directory, environment, pid);
    LOG_INFO(QStringLiteral("launch:as normal user,program=%1,uid=%2,ok=%3")
                 .arg(target).arg(user->pw_uid).arg(started));
    return started;
}

} // namespace Platform
