#include "zipfixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <zip.h>
#include <zlib.h>

namespace ZipFixture {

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
