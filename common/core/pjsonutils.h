#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Reading one key of a JSON object and parsing bytes, with a log line on the unexpected case.
class PJsonUtils
{
public:
    // A missing key gives a null value (not an undefined one); logged only when asked.
    static QJsonValue getJsonValue(const QJsonObject &object, const QString &key, bool logMissing);
    static QJsonDocument parseFromByteArray(const QByteArray &data);
};
