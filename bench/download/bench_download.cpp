// Downloads one generated file from a loopback server twice, with the ranged downloader and with
// the curl program, and prints the throughput of each, their ratio and each one's peak memory.
//
//   bench_download [size-MiB]            run the comparison (default 256 MiB)
//   bench_download serve <file>          (internal) the server, prints its port
//   bench_download fetch <url> <target>  (internal) one ranged download

#include "benchfileserver.h"
#include "pdownloadobject.h"
#include "wyxlog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

int serve(const QString &file)
{
    BenchFileServer server(file);
    if (!server.listen())
        return 1;
    std::printf("%u\n", unsigned(server.port()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

int fetch(const QString &url, const QString &target)
{
    WYX::setLogMinLevel(WYX::LOG_LEVEL_WARNING);
    PDownloadObject object(target, url);
    QObject::connect(&object, &PDownloadObject::sigStateUpdated, [&object](int) {
        if (object.isEnded())
            QCoreApplication::quit();
    });
    object.start();
    if (!object.isEnded())
        QCoreApplication::exec();
    return object.status() == PDownloadObject::STATUS_FINISHED ? 0 : 2;
}

QByteArray makeFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Md5);
    QRandomGenerator generator(20261207);
    std::vector<quint32> block(1 << 18);  // 1 MiB
    for (qint64 done = 0; done < size;) {
        generator.fillRange(block.data(), qsizetype(block.size()));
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

struct Run
{
    bool ok = false;
    double seconds = 0;
    long maxRssKiB = 0;
};

// Runs a program to its end; wall time from fork to exit and the child's own peak memory.
Run runChild(const QStringList &args)
{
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
        _exit(127);
    }
    if (pid < 0)
        return run;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = double(clock.nsecsElapsed()) / 1e9;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.maxRssKiB = usage.ru_maxrss;
    return run;
}

int compare(qint64 sizeMiB)
{
    QTextStream out(stdout);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const qint64 size = sizeMiB * 1024 * 1024;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    const QByteArray expected = makeFile(source, size);

    QProcess server;
    server.start(QCoreApplication::applicationFilePath(), {QStringLiteral("serve"), source});
    if (!server.waitForReadyRead(10000)) {
        out << "server did not start\n";
        return 1;
    }
    const QString url =
        QStringLiteral("http://127.0.0.1:%1/source.bin").arg(QString::fromLatin1(server.readLine().trimmed()));

    const QString ranged = dir.filePath(QStringLiteral("ranged.bin"));
    const QString curled = dir.filePath(QStringLiteral("curl.bin"));
    const Run mine = runChild({QCoreApplication::applicationFilePath(), QStringLiteral("fetch"), url, ranged});
    const bool mineSame = fileMd5(ranged) == expected;
    const Run curl = runChild({QStringLiteral("curl"), QStringLiteral("-s"), QStringLiteral("-f"),
                               QStringLiteral("-o"), curled, url});
    const bool curlSame = fileMd5(curled) == expected;
    server.kill();
    server.waitForFinished();

    const double mb = double(size) / 1e6;
    out << QStringLiteral("file: %1 MiB over loopback HTTP\n").arg(sizeMiB);
    out << QStringLiteral("ranged downloader: %1 MB/s  (%2 s, peak RSS %3 MiB, %4)\n")
               .arg(mb / mine.seconds, 0, 'f', 1)
               .arg(mine.seconds, 0, 'f', 2)
               .arg(double(mine.maxRssKiB) / 1024.0, 0, 'f', 1)
               .arg(mine.ok && mineSame ? QStringLiteral("md5 ok") : QStringLiteral("FAILED"));
    out << QStringLiteral("curl -o:           %1 MB/s  (%2 s, peak RSS %3 MiB, %4)\n")
               .arg(mb / curl.seconds, 0, 'f', 1)
               .arg(curl.seconds, 0, 'f', 2)
               .arg(double(curl.maxRssKiB) / 1024.0, 0, 'f', 1)
               .arg(curl.ok && curlSame ? QStringLiteral("md5 ok") : QStringLiteral("FAILED"));
    out << QStringLiteral("ratio ranged/curl: %1\n").arg(curl.seconds / mine.seconds, 0, 'f', 2);
    return mine.ok && mineSame && curl.ok && curlSame ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("serve"))
        return serve(args.value(2));
    if (args.value(1) == QLatin1String("fetch"))
        return fetch(args.value(2), args.value(3));
    bool ok = false;
    const qint64 sizeMiB = args.value(1).toLongLong(&ok);
    return compare(ok && sizeMiB > 0 ? sizeMiB : 256);
}
