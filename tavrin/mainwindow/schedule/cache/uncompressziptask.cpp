#include "uncompressziptask.h"

#include "wyxlog.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <sys/stat.h>
#include <unzip.h>

namespace KX {

namespace {
constexpr int kNameBufferSize = 260;
constexpr int kReadChunk = 4096;
constexpr uLong kDosFolderAttribute = 16;
// Course packages are converted slides and media of one course; far more than that is a bomb.
constexpr quint64 kMaxUnpackedBytes = quint64(4) << 30;
// Room left on the disk after the package, for the rest of the program and the system.
constexpr qint64 kFreeSpaceReserve = qint64(256) << 20;

// A folder entry: its name ends in a separator (as every zip tool writes it), or it carries
// only the MS-DOS folder attribute.
bool isFolderEntry(const QString &name, const unz_file_info64 &info)
{
    return name.endsWith(QLatin1Char('/')) || info.external_fa == kDosFolderAttribute;
}

// A link entry would let a later entry write through it to anywhere on the disk.
bool isLinkEntry(const unz_file_info64 &info)
{
    const uLong mode = info.external_fa >> 16;
    return (mode & S_IFMT) == S_IFLNK;
}

// The zip reader refuses an archive without entries; such an archive is only its end record.
bool isEmptyArchive(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 22 || file.size() > 22 + 0xFFFF)
        return false;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith(QByteArray("PK\x05\x06", 4)))
        return false;
    const auto u16 = [&bytes](int at) { return uint(uchar(bytes[at])) | uint(uchar(bytes[at + 1])) << 8; };
    for (int at = 4; at < 20; ++at) {
        if (bytes[at] != 0)
            return false; // disk numbers, entry counts, folder size and offset are all zero
    }
    return int(u16(20)) == bytes.size() - 22;
}

bool isInside(const QString &path, const QString &root)
{
    return path == root || path.startsWith(root + QLatin1Char('/'));
}
} // namespace

UncompressZipTask::UncompressZipTask(const QString &zipPath, const QString &destDir)
    : m_zipPath(zipPath), m_destDir(destDir)
{
    setAutoDelete(true);
}

UncompressZipTask::~UncompressZipTask() = default;

QString UncompressZipTask::safeEntryName(const QByteArray &rawName)
{
    QString name = QString::fromUtf8(rawName);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')))
        return QString();
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return QString();
    const QStringList parts = name.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return QString();
    }
    return name;
}

void UncompressZipTask::run()
{
    if (unpack()) {
        LOG_INFO(QStringLiteral("Uncompress Course Cache Success"));
        emit taskFinished();
    } else {
        onUncompressFailed();
    }
}

void UncompressZipTask::onUncompressFailed()
{
    qCritical() << "Uncompress Course Cache Failed";
    emit taskFailed();
}

bool UncompressZipTask::fitsOnDisk(void *archive, quint64 entries) const
{
    auto zip = static_cast<unzFile>(archive);
    quint64 total = 0;
    bool ok = entries == 0 || unzGoToFirstFile(zip) == UNZ_OK;
    for (quint64 i = 0; ok && i < entries; ++i) {
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        total += info.uncompressed_size;
        if (total > kMaxUnpackedBytes || info.uncompressed_size > kMaxUnpackedBytes) {
            LOG_WARNING(QStringLiteral("zip refused:declared total over %1 bytes,entries=%2").arg(kMaxUnpackedBytes).arg(entries));
            return false;
        }
        if (i + 1 < entries && unzGoToNextFile(zip) != UNZ_OK)
            return false;
    }
    const QStorageInfo disk(m_destDir);
    if (disk.isValid() && disk.bytesAvailable() >= 0
        && qint64(total) > disk.bytesAvailable() - kFreeSpaceReserve) {
        LOG_WARNING(QStringLiteral("zip refused:declared=%1,available=%2").arg(total).arg(disk.bytesAvailable()));
        return false;
    }
    return entries == 0 || unzGoToFirstFile(zip) == UNZ_OK;
}

bool UncompressZipTask::unpack()
{
    unzFile zip = unzOpen64(m_zipPath.toUtf8().constData());
    if (!zip)
        return isEmptyArchive(m_zipPath);
    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        unzClose(zip);
        return false;
    }
    const QString root = QFileInfo(m_destDir).canonicalFilePath();
    bool ok = !root.isEmpty() && fitsOnDisk(zip, global.number_entry);
    QByteArray buffer(kReadChunk, Qt::Uninitialized);
    for (ZPOS64_T i = 0; ok && i < global.number_entry; ++i) {
        unz_file_info64 info;
        char nameBuffer[kNameBufferSize] = {};
        if (unzGetCurrentFileInfo64(zip, &info, nameBuffer, kNameBufferSize - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
            ok = false;
            break;
        }
        const QString name = safeEntryName(QByteArray(nameBuffer));
        if (name.isEmpty() || isLinkEntry(info)) {
            LOG_WARNING(QStringLiteral("zip entry refused:name=%1").arg(QString::fromUtf8(nameBuffer)));
            ok = false;
            break;
        }
        const QString target = m_destDir + QLatin1Char('/') + name;
        if (isFolderEntry(name, info)) {
            QDir().mkpath(target);
        } else {
            const QString parent = QFileInfo(target).absolutePath();
            QDir().mkpath(parent);
            // A folder of the tree that is a link to elsewhere must not take the file.
            if (!isInside(QFileInfo(parent).canonicalFilePath(), root)) {
                ok = false;
                break;
            }
            QFile out(target);
            // Truncated: a longer file left from before keeps no tail.
            if (!out.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
                ok = false;
                break;
            }
            if (unzOpenCurrentFile(zip) != UNZ_OK) {
                out.close();
                ok = false;
                break;
            }
            // The entry may hold no more than it declares, and must hold all of it.
            quint64 written = 0;
            for (;;) {
                const int n = unzReadCurrentFile(zip, buffer.data(), kReadChunk);
                if (n == 0)
                    break;
                if (n < 0 || written + quint64(n) > info.uncompressed_size
                    || out.write(buffer.constData(), n) != n) {
                    ok = false;
                    break;
                }
                written += quint64(n);
            }
            if (ok && written != info.uncompressed_size) {
                LOG_WARNING(QStringLiteral("zip entry short:written=%1,declared=%2")
                                .arg(written)
                                .arg(quint64(info.uncompressed_size)));
                ok = false;
            }
            // A damaged entry also shows as a checksum error when it is closed.
            if (unzCloseCurrentFile(zip) != UNZ_OK)
                ok = false;
            out.close();
            if (!ok)
                break;
        }
        unzGoToNextFile(zip);
    }
    unzClose(zip);
    return ok;
}

} // namespace KX
