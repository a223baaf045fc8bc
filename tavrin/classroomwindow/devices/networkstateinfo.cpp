/*
 * Reads two whole numbers out of a JSON statistics text, leaving the result untouched when the
 * text is not an object.
 */
#include "networkstateinfo.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace KX {
namespace {

int member(const QJsonObject &stats, const char *key)
{
    const QJsonValue v = stats.value(QLatin1String(key));
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    // Also false for NaN.
    if (!(d > -2147483648.0 && d < 2147483648.0))
        return 0;
    // The fraction is cut off: 12.9 gives 12 and -0.5 gives 0.
    return static_cast<int>(d);
}

} // namespace

bool ParseNetworkStateInfo(const QByteArray &text, NetworkStateInfo *out)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject())
        return false;
    const QJsonObject stats = doc.object();
    out->loss = member(stats, "loss");
    out->rtt = member(stats, "rtt");
    return true;
}

} // namespace KX
