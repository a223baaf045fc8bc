#pragma once

#include <QByteArray>
#include <QString>

namespace Platform {

// True when a process of the current user runs under the given name (the kernel's command
// name, as /proc/<pid>/stat gives it; the name is cut at 15 bytes there too). Zombies do not
// count. Only /proc is read, never a process's memory, so the probe cannot hang on another
// process and runs no command.
bool isProcessRunning(const QString &name);

// Reads the command name and state of one /proc/<pid>/stat text ("pid (comm) S ..."); false
// when the text has no such form. Any process of the user can give itself any name.
bool parseProcessStat(const QByteArray &text, QByteArray *comm, char *state);

} // namespace Platform
