/*
 * Hands each kind of start, plain, elevated or as a normal user, to its counterpart in Platform
 * with the arguments unchanged, and returns that call's result; nothing is checked or logged on
 * the way.
 */
#include "processstarter.h"

#include "processlauncher.h"

bool startProcess(const QString &application, const QStringList &arguments,
                  const QString &currentDirectory, qint64 *pid)
{
    return Platform::launchDetached(application, arguments, currentDirectory, pid);
}

bool startProcessElevated(const QString &file, const QStringList &parameters,
                          const QString &directory, qint64 *pid)
{
    return Platform::launchElevated(file, parameters, directory, pid);
}

bool startProcessAsNormalUser(const QString &application, const QStringList &arguments,
                              const QString &currentDirectory, qint64 *pid)
{
    return Platform::launchAsNormalUser(application, arguments, currentDirectory, pid);
}
