/*
 * Checks and decodes what the server sends, at two levels. parseHttpHead() finds the status and
 * the body length in raw bytes and can be called again as more arrive. UploadReply::parse() then
 * reads the JSON body according to the step it answers. Both refuse whatever does not fit exactly
 * instead of guessing at it.
 */
#include "uploadreply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace zedur_upload {
namespace {
// Whole numbers only, within what a JSON double carries exactly.
bool readCount(const QJsonObject &obj, const char *key, qint64 *out)
{
    const QJsonValue v = obj.value(QLatin1String(key));
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // The range is tested before the cast, which would be undefined for a value too large for
    // qint64; the negated form also refuses NaN. 1.5 becomes 1 in the cast, differs from the
    // original and is refused.
    if (!(d >= 0 && d <= 9007199254740992.0) || d != static_cast<double>(static_cast<qint64>(d)))
        return false;
    *out = static_cast<qint64>(d);
    return true;
}

bool isHexDigest(const QByteArray &text)
{
    if (text.size() != 32)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}
} // namespace

bool isValidTicket(const QByteArray &ticket)
{
    if (ticket.size() < 8 || ticket.size() > 128)
        return false;
    for (char c : ticket)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

int parseHttpHead(const QByteArray &buffer, HttpHead *head)
{
    constexpr int kMaxHead = 16 * 1024;
    const int end = buffer.indexOf("\r\n\r\n");
    // Without a blank line the caller is asked for more bytes, but only up to the limit, so an
    // endless head does not keep it waiting.
    if (end < 0)
        return buffer.size() > kMaxHead ? -1 : 0;
    if (end > kMaxHead)
        return -1;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    if (first.size() < 2 || !first.at(0).startsWith("HTTP/1.") || first.at(1).size() != 3)
        return -1;
    bool ok = false;
    HttpHead h;
    h.status = first.at(1).toInt(&ok);
    // Interim 1xx answers are refused as well.
    if (!ok || h.status < 200 || h.status > 599)
        return -1;
    // HTTP/1.0 closes by default; a Connection header further down overrides this either way.
    h.close = first.at(0) == "HTTP/1.0";
    bool haveLength = false;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const int colon = line.indexOf(':');
        if (colon <= 0)
            return -1;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            const qint64 length = value.toLongLong(&ok);
            // A repeated Content-Length passes only when it names the same value, as two different
            // ones would leave the end of the body unclear.
            if (!ok || length < 0 || length > 1024 * 1024 || (haveLength && length != h.contentLength))
                return -1;
            h.contentLength = length;
            haveLength = true;
        } else if (name == "transfer-encoding") {
            return -1;
        } else if (name == "connection") {
            h.close = value.toLower().contains("close");
        }
    }
    if (!haveLength)
        return -1;
    *head = h;
    // For "HTTP/1.1 200 OK", "Content-Length: 2" and the blank line, end is 34 and the body starts
    // at 38. head is written only on success.
    return end + 4;
}

UploadReply UploadReply::parse(Kind kind, const QByteArray &body)
{
    UploadReply r;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return r;
    const QJsonObject root = doc.object();
    const QJsonValue code = root.value(QStringLiteral("code"));
    // toInt() gives 0 for a number such as 0.5, which would pass for success; the comparison
    // refuses it.
    if (!code.isDouble() || code.toDouble() != static_cast<double>(code.toInt()))
        return r;
    r.code = code.toInt();
    r.msg = root.value(QStringLiteral("msg")).toString();
    if (r.code != 0) {
        // A refusal carries no data worth reading.
        r.valid = true;
        return r;
    }
    const QJsonValue dataValue = root.value(QStringLiteral("data"));
    if (!dataValue.isObject())
        return r;
    const QJsonObject data = dataValue.toObject();
    switch (kind) {
    case Authorisation:
        // A missing or non-text ticket turns into an empty one, which isValidTicket() refuses by
        // its length.
        r.ticket = data.value(QStringLiteral("ticket")).toString().toLatin1();
        r.valid = isValidTicket(r.ticket);
        break;
    case Check: {
        const QJsonValue exists = data.value(QStringLiteral("exists"));
        if (!exists.isBool() || !readCount(data, "offset", &r.offset))
            return r;
        r.exists = exists.toBool();
        r.valid = true;
        break;
    }
    case Data:
        r.ticket = data.value(QStringLiteral("ticket")).toString().toLatin1();
        // offset may already be filled when the ticket fails, so no field counts before valid is
        // checked.
        r.valid = readCount(data, "received", &r.offset) && isValidTicket(r.ticket);
        break;
    case Meta:
        r.md5 = data.value(QStringLiteral("md5")).toString().toLatin1();
        r.valid = readCount(data, "size", &r.size) && isHexDigest(r.md5);
        break;
    }
    return r;
}

} // namespace zedur_upload
