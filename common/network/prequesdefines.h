#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVariant>

// Plain value types that describe one HTTP exchange of the request road.
namespace PRequesDefines {

enum HttpType {
    HTTP_NONE = 0,
    HTTP_POST = 1,
    HTTP_GET = 2,
    HTTP_HEAD = 3,
};

// The identity of a request: which request of its action class, and the handle owners match.
struct Id
{
    int funType = -1;
    QUuid uuid = QUuid::createUuid();

    QString toLogString() const;
};

// What was sent.
struct RequestInfo
{
    int httpType = HTTP_NONE;
    QString url;
    QByteArray post_array;
    Id id;
    QHash<QByteArray, QByteArray> rawHeaderMap;

    QString toLogString() const;
};

// One exchange and its outcome.
struct Data
{
    int netCode = 0;
    int statusCode = 0;
    bool isByteStream = false;
    QDateTime startTime = QDateTime::currentDateTime();
    QDateTime endTime = startTime;
    RequestInfo requestInfo;
    QString actionName;
    QByteArray reply_array;
    QVariant value;
    QVariant errorValue;
    QVariant customValue;
    QHash<QByteArray, QByteArray> rawHeaderMap;

    qint64 consuming() const { return startTime.msecsTo(endTime); }
    QString toLogString() const;
};

QString httpTypeString(int httpType);

// A body as it may reach the log: line breaks removed, "pwd" and "token" values masked.
QString bodyLogText(const QByteArray &body);
// The text with the values of every "pwd" and "token" member masked.
QString maskSecrets(QString text);
// Headers as they may reach the log: the session token is masked.
QString headersLogText(const QHash<QByteArray, QByteArray> &headers);
// "(" and "yyyyMMdd hh:mm:ss:zzz", the log form of a point in time.
QString dateTimeLogText(const QDateTime &time);

} // namespace PRequesDefines

Q_DECLARE_METATYPE(PRequesDefines::Data)
