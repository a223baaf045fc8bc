// Downloads one generated file from a loopback server twice, with the ranged downloader and with
// the curl program, and prints the throughput of each, their ratio and each one's peak memory.
//
//   bench_download [size-MiB [runs]]     run the comparison (default 256 MiB, 5 runs)
//   bench_download --help                the usage
//   bench_download serve <file>          (internal) the server, prints its port
//   bench_download fetch <url> <target>  (internal) one ranged download

#include "benchfileserver.h"
#include "pdownloadobject.h"
#include "benchprocess.h"
#include "wyxlog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Runs in the child process that Server::start launches. A failed listen() ends it with 1 before
// anything is printed, so the parent sees no port. On success run() does not return, and the child
// lives until its parent kills it.
int serve(const QString &file)
{
    BenchFileServer server(file);
    if (!server.listen())
        return 1;
    std::printf("%u\n", unsigned(server.port()));
    // Standard output is a pipe here and thus fully buffered. Without the flush the port would sit
    // in the buffer while run() loops, and the parent would give up after its ten seconds.
    std::fflush(stdout);
    server.run();
    return 0;
}

// One download in a process of its own, so that the peak memory compare() reads belongs to this
// download alone. The exit code is 0 for STATUS_FINISHED and 2 for any other end.
int fetch(const QString &url, const QString &target)
{
    WYX::setLogMinLevel(WYX::LOG_LEVEL_WARNING);
    PDownloadObject object(target, url);
    // Connected before start(), so that a state change reported from within start() is not missed.
    QObject::connect(&object, &PDownloadObject::sigStateUpdated, [&object](int) {
        if (object.isEnded())
            QCoreApplication::quit();
    });
    object.start();
    // quit() has no effect before exec() runs. A download that has already ended inside start()
    // must skip the loop, or it would wait for a quit that has passed.
    if (!object.isEnded())
        QCoreApplication::exec();
    return object.status() == PDownloadObject::STATUS_FINISHED ? 0 : 2;
}

using bench::fileMd5;
using bench::Run;
using bench::runChild;

// The returned bytes are what compare() expects fileMd5() to give for each downloaded copy.
QByteArray makeFile(const QString &path, qint64 size) { return bench::makeFile(path, size, 20261207); }

// Owns a second instance of this program in serve mode. The server's memory and CPU time thus stay
// out of the processes being measured.
struct Server
{
    QProcess process;
    QString url;

    bool start(const QString &file)
    {
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("serve"), file});
        // False after ten seconds of silence, and also when the child exits without printing a
        // port.
        if (!process.waitForReadyRead(10000))
            return false;
        url = QStringLiteral("http://127.0.0.1:%1/%2")
                  .arg(QString::fromLatin1(process.readLine().trimmed()), QFileInfo(file).fileName());
        return true;
    }
    ~Server()
    {
        // The accept loop has no end of its own, so the child is killed; waiting then reaps it
        // before QProcess is destroyed.
        process.kill();
        process.waitForFinished();
    }
};

Run fetchWithUs(const QString &url, const QString &target)
{
    // The target and its two side files go first, so that no run can build on what the run before
    // it left behind.
    for (const QString &side : {target, target + QStringLiteral(".temp"), target + QStringLiteral(".cfg.ini")})
        QFile::remove(side);
    return runChild({QCoreApplication::applicationFilePath(), QStringLiteral("fetch"), url, target});
}

Run fetchWithCurl(const QString &url, const QString &target)
{
    QFile::remove(target);
    // -f turns an HTTP error into a failing exit code instead of a saved error page; -s keeps the
    // progress meter out of the output.
    return runChild({QStringLiteral("curl"), QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"), target, url});
}

// Takes a copy, so sorting leaves the caller's order alone. An even count yields the upper middle
// value: 1, 2, 3, 4 gives 3. The list must not be empty, which main() ensures by refusing runs
// below 1.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Returns 0 when every download succeeded with the right MD5. Neither the speed ratio nor the
// memory verdict changes the exit code.
int compare(qint64 sizeMiB, int runs)
{
    QTextStream out(stdout);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const qint64 size = sizeMiB * 1024 * 1024;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    const QByteArray expected = makeFile(source, size);
    // A small file beside it: the peak memory of both downloads shows whether it grows with the file.
    constexpr qint64 kSmallMiB = 8;
    const QString small = dir.filePath(QStringLiteral("small.bin"));
    const QByteArray expectedSmall = makeFile(small, kSmallMiB * 1024 * 1024);

    // Declared after dir, so both servers are stopped before the directory with their files is
    // removed.
    Server server;
    Server smallServer;
    if (!server.start(source) || !smallServer.start(small)) {
        out << "server did not start\n";
        return 1;
    }

    const QString ranged = dir.filePath(QStringLiteral("ranged.bin"));
    const QString curled = dir.filePath(QStringLiteral("curl.bin"));
    // Rates use decimal megabytes while the size is given in MiB: 256 MiB counts as 268.4 MB.
    const double mb = double(size) / 1e6;
    out << QStringLiteral("file: %1 MiB over loopback HTTP, %2 runs of each, taken in turn\n").arg(sizeMiB).arg(runs);
    bool allOk = true;
    std::vector<double> ratios;
    long peakKiB = 0;
    for (int i = 0; i < runs; ++i) {
        const Run mine = fetchWithUs(server.url, ranged);
        const bool mineSame = mine.ok && fileMd5(ranged) == expected;
        const Run curl = fetchWithCurl(server.url, curled);
        const bool curlSame = curl.ok && fileMd5(curled) == expected;
        allOk = allOk && mineSame && curlSame;
        // Both sides fetch the same bytes, so the inverse ratio of times is the ratio of
        // throughputs: curl at 2.0 s against ours at 1.6 s gives 1.25, and above 1 ours is faster.
        ratios.push_back(curl.seconds / mine.seconds);
        peakKiB = std::max(peakKiB, mine.maxRssKiB);
        out << QStringLiteral("run %1: ranged downloader %2 MB/s (%3 s, peak RSS %4 MiB, %5);"
                              " curl -o %6 MB/s (%7 s, peak RSS %8 MiB, %9)\n")
                   .arg(i + 1)
                   .arg(mb / mine.seconds, 0, 'f', 1)
                   .arg(mine.seconds, 0, 'f', 2)
                   .arg(double(mine.maxRssKiB) / 1024.0, 0, 'f', 1)
                   .arg(mineSame ? QStringLiteral("md5 ok") : QStringLiteral("FAILED"))
                   .arg(mb / curl.seconds, 0, 'f', 1)
                   .arg(curl.seconds, 0, 'f', 2)
                   .arg(double(curl.maxRssKiB) / 1024.0, 0, 'f', 1)
                   .arg(curlSame ? QStringLiteral("md5 ok") : QStringLiteral("FAILED"));
        out.flush();
    }
    const Run smallRun = fetchWithUs(smallServer.url, dir.filePath(QStringLiteral("small-ranged.bin")));
    allOk = allOk && smallRun.ok && fileMd5(dir.filePath(QStringLiteral("small-ranged.bin"))) == expectedSmall;
    // The highest peak of the large runs against the one small run: 40960 KiB and 38912 KiB differ
    // by 2.0 MiB, which is reported as flat because it is below 8.
    const double growthMiB = double(peakKiB - smallRun.maxRssKiB) / 1024.0;
    out << QStringLiteral("ratio ranged/curl (median of %1): %2\n").arg(runs).arg(median(ratios), 0, 'f', 2);
    out << QStringLiteral("memory: peak RSS %1 MiB for %2 MiB, %3 MiB for %4 MiB: %5\n")
               .arg(double(peakKiB) / 1024.0, 0, 'f', 1)
               .arg(sizeMiB)
               .arg(double(smallRun.maxRssKiB) / 1024.0, 0, 'f', 1)
               .arg(kSmallMiB)
               .arg(growthMiB < 8.0 ? QStringLiteral("flat") : QStringLiteral("GROWS WITH THE FILE"));
    return allOk ? 0 : 1;
}

void usage(QTextStream &out)
{
    out << "usage: bench_download [size-MiB [runs]]\n"
           "  Serves one generated file over loopback HTTP and downloads it, in turn, with the\n"
           "  ranged downloader and with curl -o; prints MB/s, peak memory, the median ratio and\n"
           "  whether memory stays flat. Defaults: 256 MiB, 5 runs. Needs curl.\n";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // value() yields an empty string for a missing argument, so no count check is needed. The
    // internal modes come first, before their arguments could be read as options or sizes.
    if (args.value(1) == QLatin1String("serve"))
        return serve(args.value(2));
    if (args.value(1) == QLatin1String("fetch"))
        return fetch(args.value(2), args.value(3));
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        QTextStream out(stdout);
        usage(out);
        return 0;
    }
    bool ok = false;
    const qint64 sizeMiB = args.size() > 1 ? args.value(1).toLongLong(&ok) : 256;
    bool runsOk = false;
    const int runs = args.size() > 2 ? args.value(2).toInt(&runsOk) : 5;
    // ok and runsOk stay false when their argument is absent, so each is looked at only if the
    // argument was given. Text that is not a number, zero and negative values all lead to the
    // usage and exit code 2.
    if ((args.size() > 1 && (!ok || sizeMiB <= 0)) || (args.size() > 2 && (!runsOk || runs <= 0)) || args.size() > 3) {
        QTextStream err(stderr);
        usage(err);
        return 2;
    }
    return compare(sizeMiB, runs);
}
