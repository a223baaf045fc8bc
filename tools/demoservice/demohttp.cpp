/*
 * Turns received bytes into requests and replies into bytes to send, without touching a socket.
 * takeRequest works on a buffer the caller owns and appends to: it removes a request only once it
 * is complete, so the caller can call again after each arrival. Reply::json and fileReply fill a
 * Reply, and Reply::toBytes serializes it. Content-Length and Connection are written by toBytes
 * from the body and keepAlive, so they do not belong in a reply's headers.
 */
#include "demohttp.h"

#include <QJsonDocument>

#include <QRegularExpression>

namespace DemoHttp {
namespace {
// Tested only while the blank line ending the headers has not arrived: 65536 bytes without it
// still wait, 65537 are Bad.
constexpr int kMaxHeaderBytes = 64 * 1024;
// The limit on a declared body also keeps the length within int, which takeRequest relies on when
// it casts.
constexpr int kMaxBodyBytes = 32 * 1024 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // A status without a phrase of its own still gets a valid status line: 302 is sent with OK,
    // 418 with Error.
    default: return status < 400 ? "OK" : "Error";
    }
}
} // namespace

QByteArray Request::header(const QByteArray &name) const
{
    // The first match wins when a header is repeated. An absent header and an empty one both give
    // an empty array, and takeRequest treats them alike.
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

QByteArray envelope(int code, const QString &msg, const QJsonValue &data)
{
    QJsonObject obj{{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}};
    if (code == 0)
        obj.insert(QStringLiteral("data"), data);
    return QJsonDocument(obj).toJson(QJsonDocument::Compact);
}

Reply Reply::json(const QByteArray &body, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    return reply;
}

QByteArray Reply::toBytes(bool headOnly) const
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &h : headers)
        out += h.first + ": " + h.second + "\r\n";
    // The length is that of the full body even when headOnly leaves the body out, as the answer to
    // a HEAD request needs.
    out += "Content-Length: " + QByteArray::number(body.size())
           + (keepAlive ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n");
    if (!headOnly)
        out += body;
    return out;
}

// Buffer is left untouched unless the result is Done. The fields of request count only after Done,
// since a Bad or Incomplete call may have filled some of them.
Parse takeRequest(QByteArray &buffer, Request &request)
{
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return buffer.size() > kMaxHeaderBytes ? Parse::Bad : Parse::Incomplete;
    // Splitting at the line feed leaves a carriage return on the lines, which trimmed() takes off.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    if (first.size() != 3 || !first.at(2).startsWith("HTTP/1."))
        return Parse::Bad;
    request = Request();
    request.method = first.at(0);
    const QByteArray target = first.at(1);
    const int q = target.indexOf('?');
    request.path = q < 0 ? target : target.left(q);
    request.query = q < 0 ? QByteArray() : target.mid(q + 1);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        // Refuses both a line without a colon (-1) and one with an empty name (0).
        if (colon <= 0)
            return Parse::Bad;
        request.headers << qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    if (!request.header("Transfer-Encoding").isEmpty())
        return Parse::Bad; // chunked bodies are not spoken here
    bool ok = true;
    const QByteArray lengthText = request.header("Content-Length");
    // No Content-Length means no body. Text that is not a number, such as 12x, clears ok and is
    // refused below.
    const qint64 length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
    if (!ok || length < 0 || length > kMaxBodyBytes)
        return Parse::Bad;
    // The 4 is the blank line's \r\n\r\n: with headerEnd 100 and length 20, 124 bytes are needed.
    // Until then the headers are parsed anew on each call.
    if (buffer.size() < headerEnd + 4 + length)
        return Parse::Incomplete;
    request.body = buffer.mid(headerEnd + 4, int(length));
    // Only this request's bytes go; what follows them stays at the front for the next call.
    buffer.remove(0, headerEnd + 4 + int(length));
    return Parse::Done;
}

Reply fileReply(const Request &request, const QByteArray &content, const QByteArray &contentType)
{
    Reply reply;
    reply.headers = {{"Content-Type", contentType}, {"Accept-Ranges", "bytes"}};
    const qint64 total = content.size();
    const QByteArray range = request.header("Range").trimmed();
    if (range.isEmpty()) {
        reply.body = content;
        return reply;
    }
    static const QRegularExpression rangeHeader(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const QRegularExpressionMatch m = rangeHeader.match(QString::fromLatin1(range));
    // A from still at -1 after the parsing means no usable start was given, and it ends in the 416
    // below.
    qint64 from = -1;
    qint64 to = total - 1;
    if (m.hasMatch()) {
        if (!m.captured(1).isEmpty()) {
            from = m.captured(1).toLongLong();
            // An end past the content is cut back: with 1000 bytes, 900-5000 becomes 900-999.
            if (!m.captured(2).isEmpty())
                to = qMin(m.captured(2).toLongLong(), total - 1);
        } else if (!m.captured(2).isEmpty() && m.captured(2).toLongLong() > 0) {
            // The last n bytes: with 1000 bytes, -200 starts at 800 and -5000 starts at 0.
            from = qMax<qint64>(0, total - m.captured(2).toLongLong());
        }
    }
    // With empty content total is 0, so no start can satisfy a range and the answer is 416.
    if (from < 0 || from >= total || to < from) {
        reply.status = 416;
        reply.headers << qMakePair(QByteArray("Content-Range"), "bytes */" + QByteArray::number(total));
        return reply;
    }
    reply.status = 206;
    reply.headers << qMakePair(QByteArray("Content-Range"), "bytes " + QByteArray::number(from) + '-'
                                                                + QByteArray::number(to) + '/'
                                                                + QByteArray::number(total));
    // Both ends are inclusive, hence the + 1: 0-99 is 100 bytes.
    reply.body = content.mid(int(from), int(to - from + 1));
    return reply;
}

} // namespace DemoHttp
