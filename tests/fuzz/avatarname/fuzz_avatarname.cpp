// Reads arbitrary bytes as an avatar address from the service; the cache file name made of it must
// be one plain name (never empty, ".", "..", nor holding a separator or a NUL), and the name kept
// in the user settings must come out of it without a crash.
#include "avatarcachename.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString url = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QString name = KX::avatarCacheName(url);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        std::abort();
    KX::avatarSettingName(QStringLiteral("/cache/") + name);
    return 0;
}
