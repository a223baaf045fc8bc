// Reads arbitrary bytes as a picture address from the room; its cache file name must stay a single
// name in the cache folder: the MD5 text, then at most a dot and letters or digits.
#include "boardpictureloader.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString name = KX::BoardPictureLoader::cacheName(QUrl(text));
    if (name.size() < 32)
        std::abort();
    for (int i = 0; i < 32; ++i) {
        const QChar c = name.at(i);
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            std::abort();
    }
    const QString rest = name.mid(32);
    const QString tail = rest.startsWith(QLatin1Char('.')) ? rest.mid(1) : rest;
    for (const QChar c : tail) {
        if (!c.isLetterOrNumber())
            std::abort();
    }
    return 0;
}
