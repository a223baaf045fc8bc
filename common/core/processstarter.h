#pragma once

#include <QString>
#include <QStringList>

// Starting other programs, detached from this one. Arguments go to the program as given
// (no shell); an empty directory means the current one. pid, when given, receives the id of
// the process started (for an elevated start, the elevation tool's).

// Starts program normally, with this program's rights and environment.
bool startProcess(const QString &application, const QStringList &arguments,
                  const QString &currentDirectory, qint64 *pid = nullptr);

// Starts program with administrator rights; the system asks the user to grant them. True when
// the request was made; a refusal ends it without starting the program.
bool startProcessElevated(const QString &file, const QStringList &parameters,
                          const QString &directory, qint64 *pid = nullptr);

// Starts program with the rights of a normal user, also from a program that runs elevated.
bool startProcessAsNormalUser(const QString &application, const QStringList &arguments,
                              const QString &currentDirectory, qint64 *pid = nullptr);
