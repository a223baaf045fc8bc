// A downloaded course package is outside input: any bytes as a zip go through the extraction
// task's reading path, and whatever it does, nothing lands outside the destination folder.

#include "uncompressziptask.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {
void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

QStringList entriesOf(const QString &root)
{
    QStringList names = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_unzip";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    QTemporaryDir root;
    check(root.isValid(), "temporary folder");
    const QString zipPath = root.filePath(QStringLiteral("package.zip"));
    {
        QFile file(zipPath);
        check(file.open(QIODevice::WriteOnly), "package written");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QString dest = root.filePath(QStringLiteral("dest"));
    check(QDir().mkpath(dest), "destination made");

    KX::UncompressZipTask task(zipPath, dest);
    task.setAutoDelete(false);
    task.unpack();

    // Beside the destination there is only the package.
    check(entriesOf(root.path()) == (QStringList{QStringLiteral("dest"), QStringLiteral("package.zip")}),
          "nothing written beside the destination");
    // Nothing inside is a link that could point elsewhere.
    QDirIterator it(dest, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        check(!it.fileInfo().isSymLink(), "no links in the destination");
    }
    return 0;
}
