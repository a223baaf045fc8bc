// bench_unzip [--size MIB] [--files N] [--keep]
// Makes a course package of about MIB MiB in N files with minizip, unpacks it with
// KX::UncompressZipTask and with "unzip -q" into fresh folders, and prints the seconds and MB/s
// of each and their ratio.
#include "uncompressziptask.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <zip.h>
#include <zlib.h>

#include <cstdio>

namespace {

// Text-like bytes from a small alphabet, so the package is compressed as scripts and pages are.
void fill(QByteArray &buffer, quint64 &state)
{
    // The five spaces make a space five times as likely as any one lower-case letter. The modulus
    // below is sizeof minus 1, so the terminating null byte is never drawn.
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz     <>/=\"\n0123456789ABCDEF";
    for (int i = 0; i < buffer.size(); ++i) {
        // One xorshift step for each byte. A state of zero would stay zero and fill the buffer
        // with 'a', so the caller must seed it with something else. The state is passed by
        // reference, so the next file goes on with the sequence and does not repeat this one.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        buffer[i] = alphabet[(state >> 11) % (sizeof alphabet - 1)];
    }
}

// Returns true only if each entry and the closing of the archive succeeded. *written gets the
// uncompressed total, which main later compares with what each unpacker left on disk; it is not
// set when the archive cannot be created.
bool makePackage(const QString &path, qint64 totalBytes, int files, qint64 *written)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    quint64 state = 0x9E3779B97F4A7C15ull;
    // Whole division: with more files than bytes this is 0 and every file is empty.
    const qint64 perFile = totalBytes / files;
    QByteArray buffer;
    *written = 0;
    bool ok = true;
    for (int i = 0; ok && i < files; ++i) {
        // Sizes vary around the mean, as real packages do.
        const int size = int(perFile / 2 + (perFile * (i % 7)) / 6);
        // Over seven files the sizes run from half to one and a half times perFile and average
        // perFile. With the defaults perFile is 69905, so i = 0 gives 34952 bytes and i = 6 gives
        // 104857. A count that is no multiple of seven misses the requested total (a single file
        // holds half of it), which is why the real sum is kept in *written.
        buffer.resize(size);
        fill(buffer, state);
        // Files 0 and 40 both go to page00/res; the running number keeps their names apart. No
        // folder entries are written, so the unpacker has to create the folders from the names.
        const QByteArray name = QStringLiteral("page%1/res/file%2.js").arg(i % 40, 2, 10, QLatin1Char('0')).arg(i).toUtf8();
        zip_fileinfo info = {};
        // The chain stops at the first failing call and ok then ends the loop. The last argument,
        // 0, leaves out the zip64 sizes, which is enough because an int size stays below 4 GiB.
        ok = zipOpenNewFileInZip64(zf, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, 0) == ZIP_OK
             && zipWriteInFileInZip(zf, buffer.constData(), unsigned(buffer.size())) == ZIP_OK
             && zipCloseFileInZip(zf) == ZIP_OK;
        *written += size;
    }
    // zipClose stands first so that the archive is closed even after a failed entry. It writes the
    // central directory, so its own result counts too.
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// Sums file sizes only: folders add nothing, an empty or absent root gives 0, and contents are not
// compared.
qint64 treeBytes(const QString &root)
{
    qint64 bytes = 0;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Unpacks a generated course package with KX::UncompressZipTask and with \"unzip -q\" in the same run,\n"
        "and prints the seconds and MB/s of each and their ratio."));
    parser.addHelpOption();
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Package contents in MiB (default 200)."),
                                        QStringLiteral("mib"), QStringLiteral("200"));
    const QCommandLineOption filesOption(QStringLiteral("files"), QStringLiteral("Number of files (default 3000)."),
                                         QStringLiteral("n"), QStringLiteral("3000"));
    const QCommandLineOption keepOption(QStringLiteral("keep"), QStringLiteral("Keep the package and the unpacked trees."));
    parser.addOptions({sizeOption, filesOption, keepOption});
    parser.process(app);

    QTextStream out(stdout);
    const qint64 mib = parser.value(sizeOption).toLongLong();
    const int files = parser.value(filesOption).toInt();
    // Text that is no number converts to 0 and is refused here as well.
    if (mib <= 0 || files <= 0) {
        std::fprintf(stderr, "bench_unzip: --size and --files want positive numbers\n");
        return 2;
    }
    // Looked up before the package is made, so a machine without the tool fails at once and not
    // after the long part.
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty()) {
        std::fprintf(stderr, "bench_unzip: \"unzip\" is not installed (scripts/deps.sh installs it)\n");
        return 1;
    }
    QTemporaryDir dir;
    dir.setAutoRemove(!parser.isSet(keepOption));
    const QString package = dir.filePath(QStringLiteral("package.zip"));
    qint64 bytes = 0;
    out << "making a package of " << mib << " MiB in " << files << " files ..." << Qt::endl;
    if (!makePackage(package, mib * 1024 * 1024, files, &bytes)) {
        std::fprintf(stderr, "bench_unzip: the package could not be written\n");
        return 1;
    }
    out << "package: " << QFileInfo(package).size() / (1024 * 1024) << " MiB compressed, " << bytes / (1024 * 1024)
        << " MiB of contents" << Qt::endl;

    const QString ours = dir.filePath(QStringLiteral("task"));
    const QString theirs = dir.filePath(QStringLiteral("unzip"));
    // Both targets are made before the clock starts, so their creation is in neither time.
    QDir().mkpath(ours);
    QDir().mkpath(theirs);

    QElapsedTimer clock;
    clock.start();
    KX::UncompressZipTask task(package, ours);
    // The task lives on the stack, so nothing may delete it. unpack() is called directly on this
    // thread, with no thread pool in the measured time.
    task.setAutoDelete(false);
    const bool taskOk = task.unpack();
    const double taskSeconds = clock.nsecsElapsed() / 1e9;

    clock.restart();
    // Waits for the process to end, so its start-up is part of the time. A program that cannot
    // start or crashes gives a negative code, which the check below also catches.
    const int rc = QProcess::execute(unzip, {QStringLiteral("-q"), package, QStringLiteral("-d"), theirs});
    const double unzipSeconds = clock.nsecsElapsed() / 1e9;

    // Speeds are printed only when both trees hold exactly the bytes that were packed; an unpacker
    // that skipped files would otherwise look fast.
    if (!taskOk || rc != 0 || treeBytes(ours) != bytes || treeBytes(theirs) != bytes) {
        std::fprintf(stderr, "bench_unzip: an unpacking failed (task %s, unzip exit %d)\n", taskOk ? "ok" : "failed", rc);
        return 1;
    }
    // Millions of bytes here, unlike the MiB above: 200 MiB are 209.7 MB.
    const double mb = bytes / 1e6;
    out << QStringLiteral("UncompressZipTask: %1 s, %2 MB/s").arg(taskSeconds, 0, 'f', 3).arg(mb / taskSeconds, 0, 'f', 1)
        << Qt::endl;
    out << QStringLiteral("unzip -q:          %1 s, %2 MB/s").arg(unzipSeconds, 0, 'f', 3).arg(mb / unzipSeconds, 0, 'f', 1)
        << Qt::endl;
    // Times are divided, so below 1 means the task was faster: 1.5 s against 1.0 s prints 1.50.
    out << QStringLiteral("ratio (UncompressZipTask time / unzip time): %1").arg(taskSeconds / unzipSeconds, 0, 'f', 2)
        << Qt::endl;
    return 0;
}
