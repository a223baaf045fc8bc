/*
 * Turns the records of an exchange into text for the log. Data::toLogString() gathers its own
 * fields and those of RequestInfo and Id into one comma-separated line. On the way, bodies pass
 * through bodyLogText() and headers through headersLogText(), which mask values on copies, so the
 * records themselves stay as they were. A new field that may hold a password or token needs the
 * same treatment before it is joined in.
 */
#include "prequesdefines.h"

#include "wyxlog.h"

#include <QRegularExpression>

namespace PRequesDefines {

namespace {
// Inserted into regular-expression replacement texts, so it must hold no backslash, which could be
// read as a group reference.
const char kMask[] = "***";
} // namespace

QString httpTypeString(int httpType)
{
    switch (httpType) {
    case HTTP_POST:
        return QStringLiteral("POST");
    case HTTP_GET:
        return QStringLiteral("GET");
    case HTTP_HEAD:
        return QStringLiteral("HEAD");
    default:
        return QStringLiteral("UNDEFINED");
    }
}

// {"pwd":"a\"b","n":1} becomes {"pwd":"***","n":1}: an escaped quote counts as part of the value,
// otherwise the rest of the password would stay visible. A bare value ends at a comma, a closing
// bracket or white space, so {"token":12} becomes {"token":"***"}.
QString maskSecrets(QString text)
{
    // A member "pwd" or "token" anywhere in the body, with a string or bare value.
    static const QRegularExpression secret(
        QStringLiteral("(\"(?:pwd|token)\"\\s*:\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^,}\\]\\s]+)"));
    // Group 1 puts back the name, the colon and the spacing; only the value is replaced, and it is
    // quoted even if it was bare.
    text.replace(secret, QStringLiteral("\\1\"%1\"").arg(QLatin1String(kMask)));
    return text;
}

QString bodyLogText(const QByteArray &body)
{
    // In a request body a "code" text is the SMS code the user typed; result codes are numbers
    // and come only in replies.
    static const QRegularExpression smsCode(QStringLiteral("(\"code\"\\s*:\\s*)\"(?:[^\"\\\\]|\\\\.)*\""));
    // The code pattern asks for a quoted value: {"code":"1234"} is masked, while {"code":0} stays
    // readable. Reply bodies come through here as well, so a quoted code in a reply is masked too.
    QString text = maskSecrets(QString::fromUtf8(body));
    text.replace(smsCode, QStringLiteral("\\1\"%1\"").arg(QLatin1String(kMask)));
    text.remove(QLatin1Char('\n'));
    return text;
}

QString headersLogText(const QHash<QByteArray, QByteArray> &headers)
{
    // The copy detaches at the non-const begin() below, so the caller's headers keep their real
    // values.
    QHash<QByteArray, QByteArray> shown = headers;
    for (auto it = shown.begin(); it != shown.end(); ++it)
        if (it.key().compare("kx-token", Qt::CaseInsensitive) == 0)
            it.value() = kMask;
    return WYX::debugString(shown);
}

QString dateTimeLogText(const QDateTime &time)
{
    // Without an AM/PM mark hh counts from 00 to 23, so 3 pm shows as 15. An invalid time gives an
    // empty text and leaves just the bracket.
    return QLatin1Char('(') + time.toString(QStringLiteral("yyyyMMdd hh:mm:ss:zzz"));
}

QString Id::toLogString() const
{
    // The uuid is the one PRequesAction::onCancel() compares, which lets a log line be matched to
    // a cancelled request.
    return QStringLiteral("funType=%1,uuid=%2").arg(WYX::debugString(funType), WYX::debugString(uuid));
}

QString RequestInfo::toLogString() const
{
    // Each marker is filled in a string of its own and the parts are joined afterwards, so percent
    // escapes in the url or body cannot be mistaken for a later marker.
    return QStringList{QStringLiteral("url=%1").arg(url),
                       QStringLiteral("id=%1").arg(id.toLogString()),
                       QStringLiteral("post_array=%1").arg(bodyLogText(post_array)),
                       QStringLiteral("httpTypeStr=%1").arg(httpTypeString(httpType)),
                       QStringLiteral("rawHeaderMap=%1").arg(headersLogText(rawHeaderMap))}
        .join(QLatin1Char(','));
}

QString Data::toLogString() const
{
    // Milliseconds from startTime to endTime, worked out once because the line shows it in two
    // places.
    const QString consumingText = WYX::debugString(consuming());
    const QString first = QStringList{QStringLiteral("netCode=%1").arg(WYX::debugString(netCode)),
                                      QStringLiteral("statusCode=%1").arg(WYX::debugString(statusCode)),
                                      QStringLiteral("requestInfo=%1").arg(requestInfo.toLogString()),
                                      QStringLiteral("consuming=%1").arg(consumingText),
                                      QStringLiteral("startTime=%1").arg(dateTimeLogText(startTime)),
                                      QStringLiteral("endTime=%1").arg(dateTimeLogText(endTime))}
                              .join(QLatin1Char(','));
    const QString second = QStringList{QStringLiteral("value=%1").arg(WYX::debugString(value)),
                                       QStringLiteral("customValue=%1").arg(WYX::debugString(customValue)),
                                       QStringLiteral("errorValue=%1").arg(WYX::debugString(errorValue)),
                                       QStringLiteral("consuming=%1").arg(consumingText),
                                       QStringLiteral("rawHeaderMap=%1").arg(headersLogText(rawHeaderMap)),
                                       QStringLiteral("actionName=%1").arg(actionName)}
                               .join(QLatin1Char(','));
    const QString third = QStringLiteral("isByteStream=%1").arg(WYX::debugString(isByteStream));
    // A byte-stream body is shown by its length alone: 1048576 received bytes add one number to
    // the log instead of being decoded as UTF-8 and searched for values to mask.
    const QString fourth = isByteStream
        ? QStringLiteral("replyArray.size()=%1").arg(reply_array.size())
        : QStringLiteral("reply_array=%1").arg(bodyLogText(reply_array));
    return QStringList{first, second, third, fourth}.join(QLatin1Char(','));
}

} // namespace PRequesDefines
