#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QList>
#include <QPair>

// The few pieces of HTTP/1.1 the demo service speaks: requests read off a connection's buffer,
// replies written with Connection: close unless they keep the connection.
namespace DemoHttp {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct Request
{
    QByteArray method;
    QByteArray path; // without the query
    QByteArray query;
    HeaderList headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
};

struct Reply
{
    int status = 200;
    HeaderList headers;
    QByteArray body;
    int delayMs = 0;
    bool drop = false; // close without an answer
    bool keepAlive = false; // the connection stays for the next request

    static Reply json(const QByteArray &body, int status = 200);
    QByteArray toBytes(bool headOnly) const;
};

enum class Parse { Incomplete, Done, Bad };
// Takes one whole request off the front of buffer.
Parse takeRequest(QByteArray &buffer, Request &request);

// The reply for a file, honouring "Range: bytes=a-b", "a-" and "-n".
Reply fileReply(const Request &request, const QByteArray &content, const QByteArray &contentType);

// The service's JSON envelope {"code", "msg", "data"}; data only on success.
QByteArray envelope(int code, const QString &msg, const QJsonValue &data = QJsonObject());

} // namespace DemoHttp
