#pragma once

#include <QFileDevice>

namespace KX {

// The user's data and caches (sessions, class content, logs) are no one else's: from this call
// on, every file the process makes is readable by its user alone (0600) and every folder 0700.
// Called first thing in main, before the first file or thread.
void restrictNewFilesToUser();

// The permissions a new file would have had under the user's own umask: what a file the user
// saves to a place of their choosing (a board file exported to their documents) is given.
QFileDevice::Permissions userFilePermissions();

// Gives an existing folder of the program's the owner-only mode; false when it could not.
bool makeFolderPrivate(const QString &path);

} // namespace KX
