#pragma once

#include <QString>
#include <QStringList>

// Starting other programs detached from this one: as the current user, with the rights of
// the administrator (through the polkit agent), or, from a program that runs as root, with the
// rights of the user who started it. No shell is involved: arguments are passed as given.
namespace Platform {

// Starts program with arguments in directory (the current one when empty). True when the
// program was started; pid receives its process id.
bool launchDetached(const QString &program, const QStringList &arguments,
                    const QString &directory, qint64 *pid = nullptr);

// Starts program as root through the elevation tool ("pkexec" unless set otherwise). True
// when the tool was started; whether the user then grants the rights is the tool's to ask,
// and a refusal ends it without starting the program.
bool launchElevated(const QString &program, const QStringList &arguments,
                    const QString &directory, qint64 *pid = nullptr);

// The tool launchElevated runs, by name (looked up in PATH) or path.
void setElevationTool(const QString &tool);
QString elevationTool();

// Starts program without administrator rights. When this process runs as root it runs the
// program as the user who elevated it (PKEXEC_UID or SUDO_UID), and fails when that user is
// unknown rather than start the program as root.
bool launchAsNormalUser(const QString &program, const QStringList &arguments,
                        const QString &directory, qint64 *pid = nullptr);

} // namespace Platform
