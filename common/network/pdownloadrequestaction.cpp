#include "pdownloadrequestaction.h"

#include <QUrl>

PDownloadRequestAction::PDownloadRequestAction(const QString &url, QObject *parent)
    : PRequesAction(TYPE_HEAD, parent), m_type(TYPE_HEAD), m_url(url)
{
}

PDownloadRequestAction::PDownloadRequestAction(const QString &url, qint64 begin, qint64 end, QObject *parent)
    : PRequesAction(TYPE_PART, parent), m_type(TYPE_PART), m_begin(begin), m_end(end), m_url(url)
{
}

QString PDownloadRequestAction::getActionName() const
{
    return m_type == TYPE_PART ? QStringLiteral("TYPE_PART") : QStringLiteral("TYPE_HEAD");
}

int PDownloadRequestAction::httpType() const
{
    return m_type == TYPE_HEAD ? PRequesDefines::HTTP_HEAD : PRequesDefines::HTTP_GET;
}

QNetworkRequest PDownloadRequestAction::buildRequest()
{
    QNetworkRequest request(QUrl(m_url, QUrl::TolerantMode));
    // The sizes and ranges are those of the stored bytes, never of a compressed form.
    request.setRawHeader("Accept-Encoding", "none");
    // File links often point at a mirror; a redirect that would leave https is refused.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    if (m_type == TYPE_PART)
        request.setRawHeader("Range", QStringLiteral("bytes=%1-%2").arg(m_begin).arg(m_end).toLatin1());
    return request;
}
