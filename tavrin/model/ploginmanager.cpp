#include "ploginmanager.h"

#include "http_wyx/wyxhttpaccount.h"
#include "pauthrequestaction.h"
#include "pcoursemanager.h"

PLoginManager::PLoginManager()
{
    // Sign-in requests are the first API requests; they already carry the session headers.
    PCourseManager::installRequestHeaderHooks();
}

QUuid PLoginManager::requestKeepAlive() { return sendRequest(PAuthRequestAction::createKeepalive(), m_keepAliveUuid); }

void PLoginManager::doRequestFinishedOk(const PRequesDefines::Data &data, const QJsonObject &object)
{
    // A keep-alive answer renews the session token.
    if (data.requestInfo.id.uuid != m_keepAliveUuid)
        return;
    const WYXHttp::RspKeepliveInfo info = WYXHttp::RspKeepliveInfo::fromJson(object);
    if (!info.token.isEmpty())
        m_info.token = info.token;
}

QVariant PLoginManager::parseRequestFinished(const PWyxBaseRequest::ReplayData &data)
{
    if (data.replayData.requestInfo.id.funType == PAuthRequestAction::TYPE_KEEPALIVE
        && data.replayData.requestInfo.id.uuid == m_keepAliveUuid)
        return QVariant::fromValue(WYXHttp::RspKeepliveInfo::fromJson(data.baseData.data));
    return PWyxBaseRequest::parseRequestFinished(data);
}
