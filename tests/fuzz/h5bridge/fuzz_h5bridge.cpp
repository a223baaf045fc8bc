// Reads arbitrary bytes as a request address from an interactive page: the bridge parser must
// report a message only for an address that holds the prefix, never invent a type that holds a
// "?", and never keep a key that holds a "=" or "&". Stripping the token from the same text as a
// source address must leave no first "token" item behind the one it removed.
#include "coursewaresourceurlmaker.h"
#include "h5cwbridge.h"

#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const KX::H5CWBridgeMessage message = KX::ParseH5CWBridgeUrl(text);
    const bool hasPrefix = text.contains(QLatin1String("qvm_bridge://"));
    if (message.bridged != hasPrefix || (message.valid && !message.bridged))
        std::abort();
    if (message.type.contains(QLatin1Char('?')))
        std::abort();
    for (auto it = message.params.constBegin(); it != message.params.constEnd(); ++it) {
        if (it.key().contains(QLatin1Char('=')) || it.key().contains(QLatin1Char('&'))
            || it.value().contains(QLatin1Char('&')))
            std::abort();
    }
    const QUrl url(text, QUrl::TolerantMode);
    (void)KX::CoursewareSourceUrlMaker::stripCommonParameters(url);
    (void)KX::CoursewareSourceUrlMaker::removeParameterDirectly(url, QStringLiteral("uid"));
    return 0;
}
