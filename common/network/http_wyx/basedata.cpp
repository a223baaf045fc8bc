/*
 * Reads a reply body into the envelope record, which is reset first so that nothing of an earlier
 * reply stays in it.
 */
#include "basedata.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace WYXHttp {

bool BaseData::fromBody(const QByteArray &body, BaseData &out)
{
    out = BaseData();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    // A missing or non-numeric code becomes -1, which keeps it apart from a real 0.
    out.code = object.value(QStringLiteral("code")).toInt(-1);
    out.msg = object.value(QStringLiteral("msg")).toString();
    out.data = object.value(QStringLiteral("data")).toObject();
    return true;
}

} // namespace WYXHttp
