/*
 * Configures the update check's limits and address. The base class builds the request first and
 * only its URL is replaced, so its other settings stay.
 */
#include "pupdaterequestaction.h"

#include "serverconfig.h"

PUpdateRequestAction::PUpdateRequestAction() : PBaseRequestAction(0, nullptr)
{
    m_timeout = kTimeoutMs;
    m_maxRetryTime = 0;
}

int PUpdateRequestAction::httpType() const { return PRequesDefines::HTTP_POST; }

QNetworkRequest PUpdateRequestAction::buildRequest()
{
    QNetworkRequest request = PBaseRequestAction::buildRequest();
    request.setUrl(QUrl(KX::ServerConfig::GetInstance().GetUrl(kServerConfigId)));
    return request;
}
