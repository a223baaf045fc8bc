#pragma once

#include <QJsonObject>
#include <QString>

namespace WYXHttp {

// The twelve session header values of one API request, in the order they are sent.
struct CommonHeaders
{
    QString version;
    QString appid;
    QString uid;
    QString token;
    QString brand;
    QString model;
    QString type;
    QString nettype;
    QString sysver;
    QString orgid;
    QString compatible;
    QString courseid;

    // Header names in sending order, paired with the values.
    QList<QPair<QByteArray, QString>> headerList() const;
    // Keyed by the header names ("kx-version" … "kx-courseid"), string values.
    QJsonObject toJson() const;
};

} // namespace WYXHttp
