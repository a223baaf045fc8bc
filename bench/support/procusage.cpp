/*
 * Reads a process's CPU time and memory from /proc and turns two such readings into shares of a
 * core. usageOf() stamps the time first and sets ok last, so a reading cut short stays marked as
 * bad, and shareBetween() answers zeros for it.
 */
#include "procusage.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <time.h>
#include <unistd.h>

namespace bench {

namespace {

// utime + stime of a stat line, in seconds; the fields after the command's closing bracket.
bool ticksOf(const QString &path, double *seconds)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = f.readAll();
    // The command name may itself hold spaces and brackets, so only the last bracket ends it.
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return false;
    // Skipping the bracket and the space puts field 3 at index 0, so field 14 is at index 11.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // After the bracket: state is field 3, utime 14 and stime 15 of the whole line.
    if (fields.size() < 13)
        return false;
    *seconds = double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
    return true;
}

} // namespace

Usage usageOf(pid_t pid)
{
    Usage u;
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    u.atNs = qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    const QString base = QStringLiteral("/proc/%1").arg(pid);
    // The main thread's id equals the process id.
    if (!ticksOf(base + QStringLiteral("/stat"), &u.cpuSeconds)
        || !ticksOf(base + QStringLiteral("/task/%1/stat").arg(pid), &u.mainSeconds))
        return u;
    QFile status(base + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly))
        return u;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            u.rssKiB = line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    u.ok = true;
    return u;
}

Share shareBetween(const Usage &from, const Usage &to)
{
    Share s;
    const double wall = double(to.atNs - from.atNs) / 1e9;
    if (!from.ok || !to.ok || wall <= 0)
        return s;
    // 0.5 CPU seconds over 2 s gives 0.25; several busy threads can exceed 1.
    s.process = (to.cpuSeconds - from.cpuSeconds) / wall;
    s.main = (to.mainSeconds - from.mainSeconds) / wall;
    return s;
}

} // namespace bench
