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
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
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
} // namespace

bool write(const QString &path, const QList<Entry> &entries)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    bool ok = true;
    for (const Entry &e : entries) {
        zip_fileinfo info = {};
        info.external_fa = e.externalAttr;
        const int method = e.damaged ? 0 : Z_DEFLATED;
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
        ok = ok
             && zipOpenNewFileInZip4_64(zf, e.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                        Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                        nullptr, 0, 3 << 8, 1 << 11, 0)
                    == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zf, e.data.constData(), unsigned(e.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    }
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
        const int at = all.indexOf(e.data);
        if (at < 0 || e.data.isEmpty())
            return false;
        for (int i = 0; i < e.data.size(); ++i)
            all[at + i] = char(all[at + i] ^ 0x5A);
    }
    file.seek(0);
    return file.write(all) == all.size();
}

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
