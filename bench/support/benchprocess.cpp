/*
 * Makes repeatable random files, takes MD5 digests and measures child programs. makeFile() hashes
 * the bytes as it writes them, so its result can be held against fileMd5() of a copy made
 * elsewhere. runChild() forks, executes and waits, and fills the Run only once the child has been
 * reaped.
 */
#include "benchprocess.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace bench {

QByteArray makeFile(const QString &path, qint64 size, quint32 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Md5);
    QRandomGenerator generator(seed);
    std::vector<quint32> block(1 << 18); // 1 MiB
    for (qint64 done = 0; done < size;) {
        generator.fillRange(block.data(), qsizetype(block.size()));
        // The last block may be short: for 2.5 MiB the steps are 1, 1 and 0.5 MiB.
        const qint64 step = qMin<qint64>(size - done, qint64(block.size() * sizeof(quint32)));
        const char *bytes = reinterpret_cast<const char *>(block.data());
        file.write(bytes, step);
        hash.addData(bytes, int(step));
        done += step;
    }
    return hash.result();
}

QByteArray fileMd5(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return hash.result();
}

Run runChild(const QStringList &args)
{
    // argv points into these byte arrays, so they must stay untouched until execvp() has used
    // them.
    std::vector<QByteArray> storage;
    for (const QString &a : args)
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    Run run;
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv.data());
        // A failed exec must end the child here, or it would go on running the caller's code.
        _exit(127);
    }
    if (pid < 0)
        return run;
    int status = 0;
    struct rusage usage {};
    // wait4() reports this child's usage alone, whereas getrusage() would merge all children.
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.maxRssKiB = usage.ru_maxrss;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                     + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

} // namespace bench
