/*
 * Pairs the session values with their header names; headerList() is the one table of names, and
 * toJson() is built from it.
 */
#include "commonheaders.h"

#include <QList>
#include <QPair>

namespace WYXHttp {

QList<QPair<QByteArray, QString>> CommonHeaders::headerList() const
{
    // The order of the rows is the sending order.
    return {
        {"kx-version", version}, {"kx-appid", appid},     {"kx-uid", uid},
        {"kx-token", token},     {"kx-brand", brand},     {"kx-model", model},
        {"kx-type", type},       {"kx-nettype", nettype}, {"kx-sysver", sysver},
        {"kx-orgid", orgid},     {"kx-compatible", compatible}, {"kx-courseid", courseid},
    };
}

QJsonObject CommonHeaders::toJson() const
{
    QJsonObject object;
    const auto headers = headerList();
    for (const auto &header : headers)
        object.insert(QString::fromLatin1(header.first), header.second);
    // QJsonObject sorts by key, so the sending order does not survive here.
    return object;
}

} // namespace WYXHttp
