#include "pserviceurl.h"

QString PServiceUrl::apiBaseUrl()
{
    // Replaced by the server configuration's base URL once that is in.
    const QByteArray overridden = qgetenv("TAVRIN_ROAD_BASE_URL");
    if (!overridden.isEmpty())
        return QString::fromUtf8(overridden);
    return QStringLiteral("https://api.invalid/");
}
