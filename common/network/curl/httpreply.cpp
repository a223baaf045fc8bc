/*
 * Holds the state of one HTTP exchange: the request with its session lines, the collected body and
 * headers, and the codes that decide success. setRequest has to run before the transfer, since it
 * records the host that redirects are checked against. switchToFallback resets the results for
 * another try on the next host.
 */
#include "httpreply.h"

#include <QMutexLocker>
#include <QUrl>

#include "curlapi.h"

namespace KX {

HttpReply::HttpReply(QObject *parent) : QObject(parent) {}

void HttpReply::writeResponse(const char *data, int size) { m_resp.append(data, size); }

void HttpReply::writeHeader(const char *data, int size) { m_header.append(data, size); }

void HttpReply::setRequest(const HttpRequest &request)
{
    m_request = request;
    m_originHost = QUrl(request.url()).host();
    QList<QByteArray> wanted = HttpRequest::sessionHeaderLines();
    wanted << makeHeaderLine(HeaderContentType, QStringLiteral("application/json")).toLatin1();
    wanted << makeHeaderLine(HeaderConnection, QStringLiteral("close")).toLatin1();
    for (const QByteArray &line : qAsConst(wanted)) {
        // The whole line is compared, so a line with the same name but another value does not
        // count as present.
        if (!m_request.hasHeaderLine(line))
            m_request.addHeader(QString::fromLatin1(line));
    }
}

bool HttpReply::isError() const
{
    // A stop by the callback is no curl failure, yet the status still counts: 0 or 404 makes this
    // true.
    return (m_curlCode != CURLE_OK && m_curlCode != CURLE_ABORTED_BY_CALLBACK) || m_httpStatus != 200;
}

QString HttpReply::errorText() const
{
    const CurlApi *curl = curlApi();
    if (!curl)
        return curlLoadError();
    return QString::fromUtf8(curl->easy_strerror(static_cast<CURLcode>(m_curlCode)));
}

void HttpReply::setStopped(bool stopped)
{
    QMutexLocker locker(&m_lock);
    m_stopped = stopped;
}

bool HttpReply::isStopped() const
{
    QMutexLocker locker(&m_lock);
    return m_stopped;
}

bool HttpReply::switchToFallback()
{
    if (fallbackHosts.isEmpty())
        return false;
    const QUrl entry(fallbackHosts.first());
    // For host b.example on port 8443 this gives //b.example, and dropping the slashes leaves the
    // bare host.
    QString host = entry.adjusted(QUrl::RemoveScheme | QUrl::RemovePort).toString();
    host.remove(QLatin1Char('/'));

    QUrl url(m_request.url());
    url.setHost(host, QUrl::DecodedMode);
    url.setScheme(entry.scheme());
    url.setPort(entry.port());
    url.setQuery(QStringLiteral("retry=1"));
    m_request.setUrl(url.toString());

    m_curlCode = 0;
    // Unlike the 200 of a new reply, 0 keeps isError() true until the retry ends.
    m_httpStatus = 0;
    m_resp.clear();
    m_header.clear();
    m_redirects = 0;
    m_originHost = host;
    setStopped(false);
    fallbackHosts.removeFirst();
    return true;
}

HttpProgressReply::HttpProgressReply(QObject *parent) : HttpReply(parent) {}

void HttpProgressReply::writeResponse(const char *data, int size)
{
    // Keeps just the newest chunk, so modify hands a download out piece by piece.
    m_resp.clear();
    HttpReply::writeResponse(data, size);
}

void HttpProgressReply::setProgress(qint64 total, qint64 received)
{
    m_total = total;
    m_received = received;
}

} // namespace KX
