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
    "  service and with curl -T to the demo's PUT path, checks both stored copies by MD5 and\n"
    "  prints MB/s of each, their ratio and each sender's peak memory.\n";

QSemaphore g_done;
std::atomic<int> g_result{0};

void onProgress(const char *, int percent, void *)
{
    if (percent == 100 || percent < 0) {
        g_result = percent;
        g_done.release();
    }
}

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
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(tls.caCertificates() + authority);
    QSslConfiguration::setDefaultConfiguration(tls);

    const QString files = d.value(QStringLiteral("files")).toString();
    FileConfig config;
    config.data_dir = QFileInfo(descriptionPath).absolutePath().toStdString() + "/sender";
    config.auth_url = (files + QStringLiteral("filesys/ask_auth")).toStdString();
    config.check_url = (files + QStringLiteral("filesys/try_upload")).toStdString();
    config.upload_url = d.value(QStringLiteral("upload")).toString().toStdString();
    config.meta_url = (files + QStringLiteral("filesys/fetch_meta")).toStdString();
    if (!upload_init(config))
        return 4;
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

QByteArray makeFile(const QString &path, qint64 size) { return bench::makeFile(path, size, 20261219); }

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
    while (!QFile::exists(description) && wait.elapsed() < 20000 && demo.state() != QProcess::NotRunning)
        QThread::msleep(20);
    if (!QFile::exists(description)) {
        out << "demo service did not start\n";
        return 1;
    }
    QFile descriptionFile(description);
    descriptionFile.open(QIODevice::ReadOnly);
    const QString uploadUrl = QJsonDocument::fromJson(descriptionFile.readAll()).object().value(QStringLiteral("upload")).toString();
    const QString putUrl = QString(uploadUrl).replace(QStringLiteral("/upload"), QStringLiteral("/put/anchor.bin"));

    const Run mine = runChild({QCoreApplication::applicationFilePath(), QStringLiteral("send"), description, source,
                               QStringLiteral("bench.bin")});
    const bool mineSame = fileMd5(demoFolder + QStringLiteral("/filestore/files/bench.bin")) == expected;
    const Run curl = runChild({QStringLiteral("curl"), QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-o"),
                               QStringLiteral("/dev/null"), QStringLiteral("-T"), source, putUrl});
    const bool curlSame = fileMd5(demoFolder + QStringLiteral("/filestore/put/anchor.bin")) == expected;
    demo.terminate();
    demo.waitForFinished(10000);

    const double mb = double(size) / 1e6;
    out << QStringLiteral("file: %1 MiB to the demo service on loopback\n").arg(sizeMiB);
    out << QStringLiteral("upload service: %1 MB/s  (%2 s, peak RSS %3 MiB, %4)\n")
               .arg(mb / mine.seconds, 0, 'f', 1)
               .arg(mine.seconds, 0, 'f', 2)
               .arg(double(mine.maxRssKiB) / 1024.0, 0, 'f', 1)
               .arg(mine.ok && mineSame ? QStringLiteral("md5 ok") : QStringLiteral("FAILED"));
    out << QStringLiteral("curl -T:        %1 MB/s  (%2 s, peak RSS %3 MiB, %4)\n")
               .arg(mb / curl.seconds, 0, 'f', 1)
               .arg(curl.seconds, 0, 'f', 2)
               .arg(double(curl.maxRssKiB) / 1024.0, 0, 'f', 1)
               .arg(curl.ok && curlSame ? QStringLiteral("md5 ok") : QStringLiteral("FAILED"));
    out << QStringLiteral("ratio service/curl: %1\n").arg(curl.seconds / mine.seconds, 0, 'f', 2);
    return mine.ok && mineSame && curl.ok && curlSame ? 0 : 1;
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
    if (args.value(1) == QLatin1String("send"))
        return send(args.value(2), args.value(3), args.value(4));
    bool ok = false;
    const qint64 sizeMiB = args.size() > 1 ? args.value(1).toLongLong(&ok) : 512;
    if (args.size() > 1 && (!ok || sizeMiB <= 0)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return compare(sizeMiB);
}
