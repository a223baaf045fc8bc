#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Pieces the transfer benchmarks share: the sample file, its digest, and timing a whole child
// process with its own peak memory.
namespace bench {

// Writes size bytes of seeded random data to path; their MD5, or empty when it cannot write.
QByteArray makeFile(const QString &path, qint64 size, quint32 seed);
QByteArray fileMd5(const QString &path);

struct Run
{
    bool ok = false;
    double seconds = 0;
    long maxRssKiB = 0;
    double cpuSeconds = 0; // the child's own, user and system
};

// Runs a program to its end; wall time from fork to exit, the child's own peak memory and CPU time.
Run runChild(const QStringList &args);

} // namespace bench
