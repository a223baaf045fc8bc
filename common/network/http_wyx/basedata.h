#pragma once

#include <QJsonObject>
#include <QString>

namespace WYXHttp {

// The reply envelope {"code", "msg", "data"} as read.
struct BaseData
{
    int code = 0;
    QString msg;
    QJsonObject data;

    // Reads the envelope from a reply body; false when the body is not a JSON object,
    // in which case the record keeps its defaults.
    static bool fromBody(const QByteArray &body, BaseData &out);
};

} // namespace WYXHttp
