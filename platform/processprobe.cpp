/*
 * Looks for a live process of the current user by scanning the numeric entries of /proc and
 * comparing command names. Entries are filtered by owner first, then their stat text is read and
 * split by parseProcessStat. A process that ends during the scan is passed over, since a failed
 * read just moves on to the next entry.
 */
#include "processprobe.h"

#include <QByteArray>
#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {
namespace {

bool readStat(int dirFd, const char *pid, QByteArray *comm, char *state)
{
    const QByteArray path = QByteArray(pid) + "/stat";
    const int fd = ::openat(dirFd, path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Name and state stand near the start of the text, so cutting it at 511 bytes loses nothing
    // needed.
    char buffer[512];
    const ssize_t n = ::read(fd, buffer, sizeof(buffer) - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    return parseProcessStat(QByteArray(buffer, int(n)), comm, state);
}

} // namespace

bool parseProcessStat(const QByteArray &text, QByteArray *comm, char *state)
{
    // The name may itself hold ") ", so the last closing bracket ends it.
    const int open = text.indexOf('(');
    const int close = text.lastIndexOf(')');
    // The text "42 (a) b) S 1" gives the name "a) b" and the state S.
    if (open < 0 || close < open || close + 2 >= text.size() || text.at(close + 1) != ' ')
        return false;
    *comm = text.mid(open + 1, close - open - 1);
    *state = text.at(close + 2);
    return true;
}

bool isProcessRunning(const QString &name)
{
    // The kernel keeps 15 bytes, so a longer name is cut alike and matches any process sharing
    // those first 15.
    const QByteArray wanted = QFile::encodeName(name).left(15);
    if (wanted.isEmpty())
        return false;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return false;
    const uid_t me = ::getuid();
    bool found = false;
    while (!found) {
        const dirent *entry = ::readdir(proc);
        if (!entry)
            break;
        const char *pid = entry->d_name;
        if (*pid < '1' || *pid > '9')
            continue;
        struct stat info {};
        if (::fstatat(::dirfd(proc), pid, &info, 0) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != me)
            continue;
        QByteArray comm;
        char state = 0;
        if (readStat(::dirfd(proc), pid, &comm, &state) && state != 'Z' && state != 'X' && comm == wanted)
            found = true;
    }
    ::closedir(proc);
    return found;
}

} // namespace Platform
