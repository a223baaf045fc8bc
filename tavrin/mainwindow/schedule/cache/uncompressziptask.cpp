#include "uncompressziptask.h"

#include "wyxlog.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <memory>

#include <sys/stat.h>
#include <unzip.h>
#include <zlib.h>

namespace KX {

namespace {
constexpr int kNameBufferSize = 260;
constexpr int kReadChunk = 4096;
constexpr uLong kDosFolderAttribute = 16;
// Course packages are converted slides and media of one course; far more than that is a bomb.
constexpr quint64 kMaxUnpackedBytes = quint64(4) << 30;
// Room left on the disk after the package, for the rest of the program and the system.
constexpr qint64 kFreeSpaceReserve = qint64(256) << 20;
// A 32-bit size of all ones is no size: it says the real one is in the entry's zip64 field.
constexpr ZPOS64_T kSizeInZip64Field = 0xFFFFFFFFu;
constexpr uint kZip64FieldId = 0x0001;

struct EntrySizes
{
    quint64 uncompressed = 0;
    quint64 compressed = 0;
    bool inZip64Field = false; // a size came from the zip64 field
};

// The sizes the entry's central record declares. The zip reader never looks behind the
// placeholder (it hands on all ones), so the zip64 field is read here. A placeholder with no
// zip64 value behind it leaves the size unknown: false.
bool declaredSizes(unzFile zip, const unz_file_info64 &info, EntrySizes *sizes)
{
    sizes->uncompressed = info.uncompressed_size;
    sizes->compressed = info.compressed_size;
    const bool bigData = info.uncompressed_size == kSizeInZip64Field;
    const bool bigPacked = info.compressed_size == kSizeInZip64Field;
    if (!bigData && !bigPacked)
        return true;
    QByteArray extra(int(info.size_file_extra), '\0');
    unz_file_info64 again;
    if (extra.isEmpty()
        || unzGetCurrentFileInfo64(zip, &again, nullptr, 0, extra.data(), uLong(extra.size()), nullptr, 0) != UNZ_OK)
        return false;
    const auto byteAt = [&extra](int at) { return quint64(uchar(extra[at])); };
    const auto u16 = [&](int at) { return uint(byteAt(at) | byteAt(at + 1) << 8); };
    const auto u64 = [&](int at) {
        quint64 v = 0;
        for (int i = 7; i >= 0; --i)
            v = v << 8 | byteAt(at + i);
        return v;
    };
    for (int at = 0; at + 4 <= extra.size();) {
        const int length = int(u16(at + 2));
        const int body = at + 4;
        if (body + length > extra.size())
            return false;
        if (u16(at) == kZip64FieldId) {
            // Only the placeholders' values are present, uncompressed size first.
            int p = body;
            if (bigData) {
                if (p + 8 > body + length)
                    return false;
                sizes->uncompressed = u64(p);
                p += 8;
            }
            if (bigPacked) {
                if (p + 8 > body + length)
                    return false;
                sizes->compressed = u64(p);
            }
            sizes->inZip64Field = true;
            return true;
        }
        at = body + length;
    }
    return false;
}

// One entry's data, given out in pieces; 0 at its end, negative when it cannot be read.
class EntryReader
{
public:
    virtual ~EntryReader() = default;
    virtual int read(char *out, int want) = 0;
};

class LibraryEntryReader : public EntryReader
{
public:
    explicit LibraryEntryReader(unzFile zip) : m_zip(zip) {}
    int read(char *out, int want) override { return unzReadCurrentFile(m_zip, out, unsigned(want)); }

private:
    unzFile m_zip;
};

// The zip reader, taking the placeholder for the packed size, reads whole buffers on past the
// entry and fails at the end of a small archive. Entries sized in the zip64 field are read here,
// from the data's offset, never beyond their packed size.
class Zip64EntryReader : public EntryReader
{
public:
    Zip64EntryReader(const QString &zipPath, quint64 dataPos, quint64 packed, bool deflated)
        : m_file(zipPath), m_packedLeft(packed), m_deflated(deflated), m_input(kReadChunk, Qt::Uninitialized)
    {
        m_ok = m_file.open(QIODevice::ReadOnly) && dataPos <= quint64(m_file.size())
            && m_file.seek(qint64(dataPos)) && (!deflated || inflateInit2(&m_z, -MAX_WBITS) == Z_OK);
        m_inflating = m_ok && deflated;
    }
    ~Zip64EntryReader() override
    {
        if (m_inflating)
            inflateEnd(&m_z);
    }

    int read(char *out, int want) override
    {
        if (!m_ok)
            return -1;
        if (!m_deflated) {
            const qint64 n = qint64(qMin<quint64>(quint64(want), m_packedLeft));
            if (n > 0 && m_file.read(out, n) != n)
                return -1;
            m_packedLeft -= quint64(n);
            return int(n);
        }
        if (m_ended)
            return 0;
        m_z.next_out = reinterpret_cast<Bytef *>(out);
        m_z.avail_out = uInt(want);
        while (m_z.avail_out > 0) {
            if (m_z.avail_in == 0) {
                const qint64 n = qint64(qMin<quint64>(quint64(m_input.size()), m_packedLeft));
                // Packed data that ends before its stream does is a damaged entry.
                if (n == 0 || m_file.read(m_input.data(), n) != n)
                    return -1;
                m_packedLeft -= quint64(n);
                m_z.next_in = reinterpret_cast<Bytef *>(m_input.data());
                m_z.avail_in = uInt(n);
            }
            const int r = inflate(&m_z, Z_NO_FLUSH);
            if (r == Z_STREAM_END) {
                m_ended = true;
                break;
            }
            if (r != Z_OK)
                return -1;
        }
        return want - int(m_z.avail_out);
    }

private:
    QFile m_file;
    quint64 m_packedLeft;
    bool m_deflated;
    QByteArray m_input;
    z_stream m_z{};
    bool m_ok = false;
    bool m_inflating = false;
    bool m_ended = false;
};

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
        EntrySizes sizes;
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        if (!declaredSizes(zip, info, &sizes)) {
            LOG_WARNING(QStringLiteral("zip refused:entry size unknown,entry=%1").arg(i));
            return false;
        }
        total += sizes.uncompressed;
        if (total > kMaxUnpackedBytes || sizes.uncompressed > kMaxUnpackedBytes) {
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
            EntrySizes sizes;
            const bool deflated = info.compression_method == Z_DEFLATED;
            // Sizes from the zip64 field are read by our own reader: plain or deflated data only,
            // not encrypted.
            const bool readable = declaredSizes(zip, info, &sizes)
                && (!sizes.inZip64Field || ((deflated || info.compression_method == 0) && !(info.flag & 1)));
            if (!readable || unzOpenCurrentFile(zip) != UNZ_OK) {
                out.close();
                out.remove();
                ok = false;
                break;
            }
            std::unique_ptr<EntryReader> reader;
            if (sizes.inZip64Field)
                reader.reset(new Zip64EntryReader(m_zipPath, unzGetCurrentFileZStreamPos64(zip), sizes.compressed, deflated));
            else
                reader.reset(new LibraryEntryReader(zip));
            // The entry may hold no more than it declares, and must hold all of it. Reads ask for
            // no more than is left, so a stored entry ends at its size; one more byte asked of a
            // deflate stream shows data that runs on.
            quint64 written = 0;
            uLong crc = crc32(0L, Z_NULL, 0);
            for (;;) {
                const quint64 left = sizes.uncompressed - written;
                if (left == 0 && !deflated)
                    break;
                const int want = left == 0 ? 1 : int(qMin<quint64>(left, kReadChunk));
                const int n = reader->read(buffer.data(), want);
                if (n == 0)
                    break;
                if (n < 0 || quint64(n) > left || out.write(buffer.constData(), n) != n) {
                    if (n > 0 && quint64(n) > left)
                        LOG_WARNING(QStringLiteral("zip entry longer than declared:declared=%1").arg(sizes.uncompressed));
                    ok = false;
                    break;
                }
                crc = crc32(crc, reinterpret_cast<const Bytef *>(buffer.constData()), uInt(n));
                written += quint64(n);
            }
            if (ok && written != sizes.uncompressed) {
                LOG_WARNING(QStringLiteral("zip entry short:written=%1,declared=%2").arg(written).arg(sizes.uncompressed));
                ok = false;
            }
            // Checked here too: the zip reader skips the check where it only saw the placeholder.
            if (ok && crc != info.crc) {
                LOG_WARNING(QStringLiteral("zip entry damaged:name=%1").arg(name));
                ok = false;
            }
            if (unzCloseCurrentFile(zip) != UNZ_OK)
                ok = false;
            out.close();
            // What a damaged or lying entry left is not its content: nothing of it stays.
            if (!ok) {
                out.remove();
                break;
            }
        }
        unzGoToNextFile(zip);
    }
    unzClose(zip);
    return ok;
}

} // namespace KX
