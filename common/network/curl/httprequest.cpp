/*
 * Stores the URL, header lines and body of a request and turns the lines into the list that
 * libcurl takes. The lines are the source; m_list is a cache that header() fills on first use and
 * that changes to the lines drop through invalidate(). A transfer reads that list in place, so the
 * lines must stay untouched while one is running.
 */
#include "httprequest.h"

#include "prequesdefines.h"
#include "psessionheaders.h"

#include <QHash>
#include <QUrl>

#include "curlapi.h"

namespace KX {

QString HttpHeaderName::name(int key)
{
    static const QHash<int, QString> table = {
        {HeaderContentType, QStringLiteral("Content-Type")},
        {HeaderContentLength, QStringLiteral("Content-Length")},
        {HeaderConnection, QStringLiteral("Connection")},
    };
    // An unknown key such as 5 yields an empty name, and makeHeaderLine then returns an empty
    // string rather than a line that starts with a colon.
    return table.value(key);
}

QString makeHeaderLine(int key, const QString &value)
{
    const QString name = HttpHeaderName::name(key);
    return name.isEmpty() ? QString() : makeHeaderLine(name, value);
}

QString makeHeaderLine(const QString &name, const QString &value)
{
    // No space follows the colon. hasHeaderLine compares whole lines, so text built elsewhere
    // matches only in this form.
    return name + QLatin1Char(':') + value;
}

HttpRequest::HttpRequest()
{
    addHeader(makeHeaderLine(HeaderConnection, QStringLiteral("close")));
}

HttpRequest::HttpRequest(const HttpRequest &other)
    : m_lines(other.m_lines), m_body(other.m_body), m_url(other.m_url)
{
}

HttpRequest &HttpRequest::operator=(const HttpRequest &other)
{
    if (this != &other) {
        // The old list must go before the lines change, or header() would keep returning it.
        invalidate();
        m_lines = other.m_lines;
        m_body = other.m_body;
        m_url = other.m_url;
    }
    return *this;
}

HttpRequest::~HttpRequest() { invalidate(); }

void HttpRequest::invalidate() const
{
    if (m_list) {
        curlApi()->slist_free_all(m_list);
        m_list = nullptr;
    }
}

void HttpRequest::setUrl(const QString &url) { m_url = url; }
QString HttpRequest::url() const { return m_url; }
void HttpRequest::setBody(const QByteArray &body) { m_body = body; }
const QByteArray &HttpRequest::body() const { return m_body; }

curl_slist *HttpRequest::header() const
{
    const CurlApi *curl = curlApi();
    // slist_append copies each string, so the list does not point into m_lines. Without libcurl,
    // or without lines, the result is null.
    if (!m_list && curl) {
        for (const QByteArray &line : m_lines)
            m_list = curl->slist_append(m_list, line.constData());
    }
    return m_list;
}

void HttpRequest::addHeader(const QString &line)
{
    invalidate();
    m_lines << line.toLatin1();
}

void HttpRequest::removeHeader(const QString &name)
{
    // The colon closes the name, so kx-token does not match a line that begins with kx-token2.
    const QByteArray prefix = name.toLatin1().toLower() + ':';
    invalidate();
    // Runs backwards so that a removal does not shift the indexes still to be visited.
    for (int i = m_lines.size() - 1; i >= 0; --i) {
        if (m_lines.at(i).toLower().startsWith(prefix))
            m_lines.removeAt(i);
    }
}

QList<QByteArray> HttpRequest::sessionHeaderLines()
{
    // The same values as the Qt road's session headers, without kx-compatible and kx-courseid.
    const auto headers = PSessionHeaders::gather(PSessionHeaders::identity()).headerList();
    QList<QByteArray> lines;
    for (const auto &pair : headers) {
        if (pair.first == "kx-compatible" || pair.first == "kx-courseid")
            continue;
        lines << makeHeaderLine(QString::fromLatin1(pair.first), pair.second).toLatin1();
    }
    return lines;
}

void HttpRequest::addSessionHeaders()
{
    const auto lines = sessionHeaderLines();
    invalidate();
    // Appended without a check for duplicates, unlike HttpReply::setRequest, so a second call adds
    // the lines again.
    m_lines << lines;
    m_lines << makeHeaderLine(HeaderContentType, QStringLiteral("application/json")).toLatin1();
}

QString HttpRequest::baseUrl() const
{
    QString base = QUrl(m_url)
                       .adjusted(QUrl::RemovePath | QUrl::RemoveFilename | QUrl::RemoveQuery)
                       .toString();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

QString HttpRequest::routing() const
{
    // The last path segment: b for the path /a/b, and empty when the path ends in a slash.
    return QUrl(m_url).fileName(QUrl::FullyDecoded);
}

QString HttpRequest::description() const
{
    return QStringLiteral("host=%1").arg(baseUrl()) + QLatin1Char(',')
         + QStringLiteral("url=%1").arg(m_url) + QLatin1Char(',')
         + QStringLiteral("routing=%1").arg(routing()) + QLatin1Char(',')
         // The text goes to the log: a password or token in the body stays out of it.
         + QStringLiteral("content=%1").arg(PRequesDefines::maskSecrets(QString::fromLatin1(m_body)));
}

QDebug operator<<(QDebug debug, const HttpRequest &request)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << request.description();
    return debug;
}

} // namespace KX
