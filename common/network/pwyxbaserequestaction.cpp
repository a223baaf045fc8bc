#include "pwyxbaserequestaction.h"

#include "pserviceurl.h"
#include "psessionheaders.h"

PWyxBaseRequestAction::PWyxBaseRequestAction(int funType, QObject *parent) : PRequesAction(funType, parent)
{
    m_maxRetryTime = 1;
}

QNetworkRequest PWyxBaseRequestAction::buildRequest()
{
    QNetworkRequest request(QUrl(requestUrl(), QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(PSessionHeaders::userAgent()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    PSessionHeaders::setApiHeaders(request);
    // Every request uses a connection of its own.
    request.setRawHeader("Connection", "close");
    extraHeaders(request);
    return request;
}

void PWyxBaseRequestAction::extraHeaders(QNetworkRequest &request) { Q_UNUSED(request) }

QString PWyxBaseRequestAction::baseUrl() { return PServiceUrl::apiBaseUrl(); }

QString PWyxBaseRequestAction::apiPath() { return QString(); }

QString PWyxBaseRequestAction::requestUrl()
{
    const QString path = apiPath();
    return path.isEmpty() ? baseUrl() : baseUrl() + path;
}
