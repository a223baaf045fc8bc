// Reads arbitrary bytes as a video thumbnail address from another participant: its cache file
// name is empty or one name in the cache folder (the MD5 text, then at most a dot and ASCII
// letters or digits), and an address taken for fetching is http or https with a host.
#include "boardmediaobject.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString name = KX::BoardVideoMediaObject::iconCacheName(text);
    if (!name.isEmpty()) {
        if (name.size() < 32)
            std::abort();
        for (int i = 0; i < 32; ++i) {
            const QChar c = name.at(i);
            if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
                std::abort();
        }
        const QString rest = name.mid(32);
        const QString tail = rest.startsWith(QLatin1Char('.')) ? rest.mid(1) : rest;
        for (const QChar c : tail)
            if (c.unicode() >= 128 || !c.isLetterOrNumber())
                std::abort();
    }
    if (KX::BoardMediaObject::isWebUrl(text)) {
        const QUrl url(text);
        const QString scheme = url.scheme().toLower();
        if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
            std::abort();
    }
    return 0;
}
