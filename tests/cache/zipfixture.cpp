/*
 * Builds zip archives for the tests, including ones whose headers contradict their data. write()
 * goes through minizip and can then damage stored bytes in the finished file; bytes() wraps it for
 * callers who want the archive in memory. rawArchive() writes each header field itself, which
 * allows zip64 claims and placeholders that do not fit the data. Both ways use deflated() when
 * packed data must be ready before its header is written.
 */
#include "zipfixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <zip.h>
#include <zlib.h>

namespace ZipFixture {

namespace {
// The data as a raw deflate stream, which is what an entry holds.
QByteArray deflated(const QByteArray &data)
{
    z_stream z = {};
    // Negative window bits make zlib leave out its own header and trailer.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // deflateBound() gives the worst case, so a single deflate() call with Z_FINISH can complete
    // the stream.
    QByteArray out(int(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int ret = deflate(&z, Z_FINISH);
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return ret == Z_STREAM_END ? out : QByteArray();
}
// Zip numbers are little-endian: 0x04034b50 is written as 50 4B 03 04, the familiar "PK"
// signature.
void put16(QByteArray &out, quint32 v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void put64(QByteArray &out, quint64 v)
{
    put32(out, quint32(v));
    put32(out, quint32(v >> 32));
}
} // namespace

QByteArray rawArchive(const QList<RawEntry> &entries)
{
    QByteArray body;
    QByteArray central;
    for (const RawEntry &e : entries) {
        const QByteArray packed = e.deflate ? deflated(e.data) : e.data;
        // The checksum covers the unpacked data and stays true even when the claimed size does
        // not.
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size())));
        const bool big = e.claimedSize != 0;
        QByteArray zip64;
        if (big && !e.noZip64Field) {
            // Field id 1, then a length of 16 for two 64-bit numbers, the unpacked size before the
            // packed one.
            put16(zip64, 0x0001);
            put16(zip64, 16);
            put64(zip64, e.claimedSize);
            put64(zip64, quint64(packed.size()));
        }
        const quint32 packedSize = big ? 0xFFFFFFFFu : quint32(packed.size());
        const quint32 size = big ? 0xFFFFFFFFu : quint32(e.data.size());
        const quint32 method = e.deflate ? 8 : 0;
        // Taken before this entry's header is appended. After a stored a.txt with "hello" and a
        // zip64 field, the next offset is 30 + 5 + 20 + 5 = 60.
        const quint32 offset = quint32(body.size());
        put32(body, 0x04034b50);
        // Version 4.5, the first to know zip64.
        put16(body, 45);
        put16(body, 0);
        put16(body, method);
        put32(body, 0); // time and date
        put32(body, crc);
        put32(body, packedSize);
        put32(body, size);
        put16(body, quint32(e.name.size()));
        put16(body, quint32(zip64.size()));
        body += e.name + zip64 + packed;

        // The central directory repeats the header values, so both copies of a claim agree.
        put32(central, 0x02014b50);
        put16(central, 45);
        put16(central, 45);
        put16(central, 0);
        put16(central, method);
        put32(central, 0);
        put32(central, crc);
        put32(central, packedSize);
        put32(central, size);
        put16(central, quint32(e.name.size()));
        put16(central, quint32(zip64.size()));
        put16(central, 0); // comment
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        put32(central, 0); // external attributes
        put32(central, offset);
        central += e.name + zip64;
    }
    QByteArray out = body + central;
    // The end record counts entries in 16 bits and offsets in 32, enough for small test archives
    // only.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(central.size()));
    put32(out, quint32(body.size()));
    put16(out, 0);
    return out;
}

bool write(const QString &path, const QList<Entry> &entries)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    // After the first failure the later steps are skipped through this flag.
    bool ok = true;
    for (const Entry &e : entries) {
        zip_fileinfo info = {};
        info.external_fa = e.externalAttr;
        // Damaged entries are stored uncompressed, so their bytes can be found again in the
        // finished file.
        const int method = e.damaged ? 0 : Z_DEFLATED;
        // The data is handed over already packed, which lets the closing call record any size
        // along with the true checksum.
        if (e.declaredSize) {
            const QByteArray raw = deflated(e.data);
            const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size()));
            ok = ok && !raw.isEmpty()
                 && zipOpenNewFileInZip4_64(zf, e.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                            Z_DEFAULT_COMPRESSION, 1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                            nullptr, 0, 3 << 8, 1 << 11, 1)
                        == ZIP_OK;
            ok = ok && zipWriteInFileInZip(zf, raw.constData(), unsigned(raw.size())) == ZIP_OK;
            ok = ok && zipCloseFileInZipRaw64(zf, e.declaredSize, crc) == ZIP_OK;
            continue;
        }
        // 3 << 8 marks the archive as made on Unix, so the high word of the attributes is a file
        // mode; 1 << 11 marks the names as UTF-8.
        ok = ok
             && zipOpenNewFileInZip4_64(zf, e.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                        Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                        nullptr, 0, 3 << 8, 1 << 11, 0)
                    == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zf, e.data.constData(), unsigned(e.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    }
    // zipClose() stands first so that it also runs after a failure.
    ok = zipClose(zf, nullptr) == ZIP_OK && ok;
    if (!ok)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray all = file.readAll();
    for (const Entry &e : entries) {
        if (!e.damaged)
            continue;
        // Finds the first match in the whole file, so a damaged entry's data must be non-empty and
        // occur nowhere earlier.
        const int at = all.indexOf(e.data);
        if (at < 0 || e.data.isEmpty())
            return false;
        for (int i = 0; i < e.data.size(); ++i)
            all[at + i] = char(all[at + i] ^ 0x5A);
    }
    // Reading moved the position to the end; without this the changed copy would be appended.
    file.seek(0);
    return file.write(all) == all.size();
}

// An empty result means that write() failed.
QByteArray bytes(const QList<Entry> &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("made.zip"));
    if (!write(path, entries))
        return {};
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace ZipFixture
