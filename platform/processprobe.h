#pragma once

#include <QString>

namespace Platform {

// True when a process of the current user runs under the given name (the kernel's command
// name, as /proc/<pid>/stat gives it; the name is cut at 15 bytes there too). Zombies do not
// count. Only /proc is read, never a process's memory, so the probe cannot hang on another
// process and runs no command.
bool isProcessRunning(const QString &name);

} // namespace Platform
