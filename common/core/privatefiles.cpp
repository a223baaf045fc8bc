/*
 * Sets the process umask to owner-only and remembers the old one, from which userFilePermissions
 * works out the mode for files the user exports. makeFolderPrivate handles folders that already
 * exist, which a umask does not affect.
 */
#include "privatefiles.h"

#include <QFileInfo>

#include <atomic>
#include <sys/stat.h>

namespace KX {

namespace {
// 022 until the first call: the usual desktop umask.
std::atomic<mode_t> g_userMask{022};
std::atomic<bool> g_restricted{false};
} // namespace

void restrictNewFilesToUser()
{
    // Once only: a second umask call would return 077 and overwrite the user's own mask with it.
    if (g_restricted.exchange(true))
        return;
    g_userMask.store(::umask(077));
}

QFileDevice::Permissions userFilePermissions()
{
    // A mask of 022 gives 0644, and one of 077 gives 0600.
    const mode_t mode = 0666 & ~g_userMask.load();
    QFileDevice::Permissions p;
    if (mode & S_IRUSR)
        p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR)
        p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP)
        p |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP)
        p |= QFileDevice::WriteGroup;
    if (mode & S_IROTH)
        p |= QFileDevice::ReadOther;
    if (mode & S_IWOTH)
        p |= QFileDevice::WriteOther;
    return p;
}

bool makeFolderPrivate(const QString &path)
{
    const QFileInfo info(path);
    // Setting permissions follows links, so a link would change the mode of a folder elsewhere.
    if (!info.isDir() || info.isSymLink())
        return false;
    const QFileDevice::Permissions owner =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
        | QFileDevice::WriteUser | QFileDevice::ExeUser;
    if (info.permissions() == owner)
        return true;
    return QFile::setPermissions(path, owner);
}

} // namespace KX
