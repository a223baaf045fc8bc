/*
 * Looks up keys in JSON objects and parses JSON bytes; a failure is not thrown but shows in the
 * returned value.
 */
#include "pjsonutils.h"

#include "logbounds.h"
#include "wyxlog.h"

#include <QJsonParseError>

QJsonValue PJsonUtils::getJsonValue(const QJsonObject &object, const QString &key, bool logMissing)
{
    const auto it = object.constFind(key);
    if (it != object.constEnd())
        return it.value();
    if (logMissing) {
        LOG_DEBUG(QStringLiteral("json has no key=%1:obj.keys()=(%2)")
                      .arg(key, WYX::payloadText(object.keys().join(QStringLiteral(", ")))));
    }
    // A key stored as JSON null gives the same value, so the caller cannot tell it from a missing
    // key.
    return QJsonValue(QJsonValue::Null);
}

QJsonDocument PJsonUtils::parseFromByteArray(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // On a parse error fromJson gives a null document, and that is what the caller gets.
    if (error.error != QJsonParseError::NoError) {
        LOG_WARNING_LIMITED(QStringLiteral("data parse json is error:jsonParseError.errorString()=%1,data=%2")
                                .arg(error.errorString(), WYX::payloadText(data)));
    }
    return document;
}
