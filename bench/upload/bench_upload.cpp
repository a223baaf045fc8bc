// Sends one generated file to the local demo service twice, through the upload service and with
// curl -T to the demo's plain PUT path, and prints the throughput of each, their ratio, both
// stored copies' MD5 check and each sender's peak memory.
//
//   bench_upload [size-MiB]                      run the comparison (default 512 MiB)
//   bench_upload --help                          this text
//   bench_upload send <service.json> <file> <key> (internal) one transfer through the service

#include "uploadservice.h"
#include "benchprocess.h"
#include "wyxlog.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <vector>

namespace {

const char kUsage[] =
    "usage: bench_upload [size-MiB]\n"
    "  Sends a generated file (default 512 MiB) to a local demo service through the upload\n"
    "  service, and does the same work by hand: md5sum of the file (the pre-upload check needs\n"
    "  the digest first), then curl -T to the demo's PUT path. Checks every stored copy by MD5,\n"
    "  prints the times, the ratio to the anchor and to curl -T alone, each sender's CPU time (the\n"
    "  demo service's is not counted on either side) and peak memory; a quarter-size transfer\n"
    "  shows whether the service's memory grows with the file.\n"
    "  Goal: at least 0.90 of the anchor's speed, peak memory within 16 MiB of the quarter-size\n"
    "  transfer's.\n";

// Carries the end of the transfer from the progress callback to send(), which sleeps on it.
QSemaphore g_done;
std::atomic<int> g_result{0};

// Only 100 or a negative value ends the transfer; other percentages are ignored. The result is
// stored before the release, so send() reads the final value once it wakes.
void onProgress(const char *, int percent, void *)
{
    if (percent == 100 || percent < 0) {
        g_result = percent;
        g_done.release();
    }
}

// The child side of the comparison: one transfer in a process of its own. It returns 0 when the
// transfer reached 100 and 2 when it failed; 3, 4 and 5 mean that the description or certificate,
// the service's start or the request itself failed.
int send(const QString &descriptionPath, const QString &file, const QString &key)
{
    WYX::setLogMinLevel(WYX::LOG_LEVEL_WARNING);
    QFile descriptionFile(descriptionPath);
    if (!descriptionFile.open(QIODevice::ReadOnly))
        return 3;
    const QJsonObject d = QJsonDocument::fromJson(descriptionFile.readAll()).object();
    const QList<QSslCertificate> authority =
        QSslCertificate::fromPath(d.value(QStringLiteral("authority")).toString());
    if (authority.isEmpty())
        return 3;
    // The demo's authority is added to the certificates already there, and the result becomes Qt's
    // default, so that later connections using the default accept the demo's certificate.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(tls.caCertificates() + authority);
    QSslConfiguration::setDefaultConfiguration(tls);

    const QString files = d.value(QStringLiteral("files")).toString();
    FileConfig config;
    // The sender's data goes beside service.json, inside the temporary folder, and so goes away
    // with it.
    config.data_dir = QFileInfo(descriptionPath).absolutePath().toStdString() + "/sender";
    config.auth_url = (files + QStringLiteral("filesys/ask_auth")).toStdString();
    config.check_url = (files + QStringLiteral("filesys/try_upload")).toStdString();
    config.upload_url = d.value(QStringLiteral("upload")).toString().toStdString();
    config.meta_url = (files + QStringLiteral("filesys/fetch_meta")).toStdString();
    if (!upload_init(config))
        return 4;
    // Registered before the upload starts, so that even a very quick end reaches the callback.
    upload_progress(&onProgress, nullptr);
    if (upload_file(QFile::encodeName(file).constData(), {{"X-Key-Filekey", key.toStdString()}, {"X-Key-Uid", "1"}}) != 0)
        return 5;
    g_done.acquire();
    upload_destory();
    return g_result == 100 ? 0 : 2;
}

using bench::fileMd5;
using bench::Run;
using bench::runChild;

// The seed is fixed, so each run sends the same bytes for a given size.
QByteArray makeFile(const QString &path, qint64 size) { return bench::makeFile(path, size, 20261219); }

// Starts the demo, sends the file through the service, then does the same by hand with md5sum and
// curl, and last sends a quarter-size file. The senders run one after another, so none slows
// another, and each stored copy is checked against the digest taken when its source was made.
int compare(qint64 sizeMiB)
{
    QTextStream out(stdout);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const qint64 size = sizeMiB * 1024 * 1024;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    const QByteArray expected = makeFile(source, size);
    const QString demoFolder = dir.filePath(QStringLiteral("demo"));
    const QString description = demoFolder + QStringLiteral("/service.json");

    QProcess demo;
    demo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    demo.start(QStringLiteral(DEMOSERVICE_PROGRAM), {demoFolder});
    QElapsedTimer wait;
    wait.start();
    // The appearance of service.json is the sign that the demo is up. The wait ends early if the
    // demo exits, and after 20 s in any case.
    while (!QFile::exists(description) && wait.elapsed() < 20000 && demo.state() != QProcess::NotRunning)
        QThread::msleep(20);
    if (!QFile::exists(description)) {
        out << "demo service did not start\n";
        return 1;
    }
    QFile descriptionFile(description);
    descriptionFile.open(QIODevice::ReadOnly);
    const QString uploadUrl = QJsonDocument::fromJson(descriptionFile.readAll()).object().value(QStringLiteral("upload")).toString();
    // The plain PUT path is on the same server: an address ending in /upload becomes one ending in
    // /put/anchor.bin.
    const QString putUrl = QString(uploadUrl).replace(QStringLiteral("/upload"), QStringLiteral("/put/anchor.bin"));

    const auto sendThroughService = [&](const QString &path, const QString &key) {
        // Runs this same program with "send", so that the service's CPU time and peak memory are
        // measured apart from this process, which also makes and hashes files.
        return runChild({QCoreApplication::applicationFilePath(), QStringLiteral("send"), description, path, key});
    };
    const Run mine = sendThroughService(source, QStringLiteral("bench.bin"));
    const bool mineSame = fileMd5(demoFolder + QStringLiteral("/filestore/files/bench.bin")) == expected;
    // The anchor: the digest first, as the check needs it, then the plain transfer.
    const Run md5sum = runChild({QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("exec md5sum \"$0\" >/dev/null"), source});
    // With -f an HTTP error gives curl a failing exit status, so a refused upload shows in ok and
    // not only in the MD5 check.
    const Run curl = runChild({QStringLiteral("curl"), QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"),
                               QStringLiteral("/dev/null"), QStringLiteral("-T"), source, putUrl});
    const bool curlSame = fileMd5(demoFolder + QStringLiteral("/filestore/put/anchor.bin")) == expected;
    // Memory flat in the file's size: the same transfer of a quarter of the file.
    const QString small = dir.filePath(QStringLiteral("small.bin"));
    // For the default 512 MiB this is 128 MiB. Another seed gives other contents, so the second
    // transfer is not a beginning of the first.
    const QByteArray smallExpected = bench::makeFile(small, qMax<qint64>(1, size / 4), 20261220);
    const Run quarter = sendThroughService(small, QStringLiteral("small.bin"));
    const bool quarterSame = fileMd5(demoFolder + QStringLiteral("/filestore/files/small.bin")) == smallExpected;
    // The demo is needed until the last transfer is over; its stored files stay in the temporary
    // folder until this function returns.
    demo.terminate();
    demo.waitForFinished(10000);

    // Speeds are in units of a million bytes while sizes are in MiB: 512 MiB counts as about 536.9
    // MB.
    const double mb = double(size) / 1e6;
    const double anchor = md5sum.seconds + curl.seconds;
    const auto mib = [](const Run &r) { return double(r.maxRssKiB) / 1024.0; };
    out << QStringLiteral("file: %1 MiB to the demo service on loopback\n").arg(sizeMiB);
    // arg() fills the lowest number left and not the next place in the text, so the CPU time, %5,
    // is given last although it is printed third.
    out << QStringLiteral("upload service:   %1 MB/s  (%2 s, CPU %5 s, peak RSS %3 MiB, %4)\n")
               .arg(mb / mine.seconds, 0, 'f', 1)
               .arg(mine.seconds, 0, 'f', 2)
               .arg(mib(mine), 0, 'f', 1)
               .arg(mine.ok && mineSame ? QStringLiteral("md5 ok") : QStringLiteral("FAILED"))
               .arg(mine.cpuSeconds, 0, 'f', 2);
    out << QStringLiteral("md5sum + curl -T: %1 MB/s  (%2 + %3 s, CPU %6 + %7 s, curl peak RSS %4 MiB, %5)\n")
               .arg(mb / anchor, 0, 'f', 1)
               .arg(md5sum.seconds, 0, 'f', 2)
               .arg(curl.seconds, 0, 'f', 2)
               .arg(mib(curl), 0, 'f', 1)
               .arg(md5sum.ok && curl.ok && curlSame ? QStringLiteral("md5 ok") : QStringLiteral("FAILED"))
               .arg(md5sum.cpuSeconds, 0, 'f', 2)
               .arg(curl.cpuSeconds, 0, 'f', 2);
    out << QStringLiteral("curl -T alone:    %1 MB/s\n").arg(mb / curl.seconds, 0, 'f', 1);
    out << QStringLiteral("quarter file:     peak RSS %1 MiB (%2)\n")
               .arg(mib(quarter), 0, 'f', 1)
               .arg(quarter.ok && quarterSame ? QStringLiteral("md5 ok") : QStringLiteral("FAILED"));
    // Above 1 the service is the faster: an anchor of 2.0 s against 2.2 s for the service gives
    // 0.91, which passes.
    const double ratio = anchor / mine.seconds;
    out << QStringLiteral("ratio service/anchor: %1 (service/curl alone %2)\n")
               .arg(ratio, 0, 'f', 2)
               .arg(curl.seconds / mine.seconds, 0, 'f', 2);
    const bool same = mine.ok && mineSame && md5sum.ok && curl.ok && curlSame && quarter.ok && quarterSame;
    // The larger file is four times the smaller, so a sender that held the file in memory would go
    // far past 16 MiB at the default size.
    const bool flat = mib(mine) - mib(quarter) <= 16.0;
    const bool met = same && flat && ratio >= 0.9;
    out << QStringLiteral("goal: >= 0.90 of md5sum + curl -T, memory flat in the file's size: %1\n")
               .arg(met ? QStringLiteral("met") : QStringLiteral("NOT met"));
    // A failed transfer or a wrong copy gives 1 whatever the speed; 3 means that all copies were
    // right but the speed or memory goal was missed.
    return same ? (met ? 0 : 3) : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--help") || args.value(1) == QLatin1String("-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Must come before the size is parsed, as "send" would be refused as a number.
    if (args.value(1) == QLatin1String("send"))
        return send(args.value(2), args.value(3), args.value(4));
    bool ok = false;
    // ok matters only when an argument was given; without one the default is used and the check
    // below is passed over.
    const qint64 sizeMiB = args.size() > 1 ? args.value(1).toLongLong(&ok) : 512;
    if (args.size() > 1 && (!ok || sizeMiB <= 0)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return compare(sizeMiB);
}
