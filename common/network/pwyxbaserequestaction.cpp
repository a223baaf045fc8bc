/*
 * Assembles the HTTP request shared by the service API actions. buildRequest() joins the base URL
 * with the subclass's apiPath(), sets the common headers and then calls extraHeaders(). The static
 * helpers serve subclasses that build JSON bodies.
 */
#include "pwyxbaserequestaction.h"

#include "serverconfig.h"
#include "psessionheaders.h"

#include <QJsonDocument>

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
    // Called last, so a subclass can replace a header set above as well as add one.
    extraHeaders(request);
    return request;
}

void PWyxBaseRequestAction::extraHeaders(QNetworkRequest &request) { Q_UNUSED(request) }

QString PWyxBaseRequestAction::baseUrl() { return KX::ServerConfig::GetInstance().GetApiBaseUrl(); }

QString PWyxBaseRequestAction::apiPath() { return QString(); }

QString PWyxBaseRequestAction::requestUrl()
{
    const QString path = apiPath();
    return path.isEmpty() ? baseUrl() : baseUrl() + path;
}

QByteArray PWyxBaseRequestAction::jsonBody(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

QJsonArray PWyxBaseRequestAction::uidArray(const QList<quint32> &uids)
{
    QJsonArray array;
    // Widened to qint64 because a uid can exceed the int range, up to 4294967295.
    for (quint32 uid : uids)
        array.append(static_cast<qint64>(uid));
    return array;
}
