/*
 * Builds the header frame shared by JSON requests, without a URL.
 */
#include "pbaserequestaction.h"

#include "psessionheaders.h"

PBaseRequestAction::PBaseRequestAction(int funType, QObject *parent) : PRequesAction(funType, parent) {}

QNetworkRequest PBaseRequestAction::buildRequest()
{
    QNetworkRequest request;
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(PSessionHeaders::userAgent()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    PSessionHeaders::setRawHeaders(request, PSessionHeaders::gather(PSessionHeaders::identity()), false);
    // Asks for the connection to be closed after the reply, so it is not kept for further
    // requests.
    request.setRawHeader("Connection", "close");
    return request;
}
