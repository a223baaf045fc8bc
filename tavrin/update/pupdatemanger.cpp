/*
 * Fetches the upgrade offer and decides whether it is newer than the running program. A request
 * leaves its id in m_requestId, a matching successful reply is parsed into an upgrade record, and
 * the finished handler stores the record and signals. Both steps compare the id, so answers to
 * earlier requests don't touch the stored offer.
 */
#include "pupdatemanger.h"

#include "pupdaterequestaction.h"
#include "pversion.h"
#include "wyxlog.h"

// Strictly newer: an offer equal to the running version or older gives false.
bool PUpdateManger::UpdateInfo::needUpdate() const
{
    WYX_AUTO_TIMER();
    const PVersion offered = PVersion::fromString(rspUpGradeInfo.version);
    const PVersion running = PVersion::current();
    const bool greater = offered > running;
    const QStringList parts{QStringLiteral("curInfo=%1").arg(offered.toFullString()),
                            QStringLiteral("appInfo=%1").arg(running.toFullString()),
                            QStringLiteral("greater=%1").arg(greater ? QStringLiteral("true") : QStringLiteral("false"))};
    LOG_INFO(parts.join(QLatin1Char(',')));
    return greater;
}

bool PUpdateManger::UpdateInfo::isForceUpgrade() const { return rspUpGradeInfo.upgrade_type == 1; }

// Starts with a random id, so the handler has something to compare with that no reply carries
// before the first request.
PUpdateManger::PUpdateManger() : m_requestId(QUuid::createUuid())
{
    WYXHttp::RspUpgradeInfo::registerMetaType();
    connect(this, &PWyxBaseRequest::sigRequestFinished, this, &PUpdateManger::onRequestFinished);
}

// The id is known only after startRequest returns, so a reply can be matched from then on. A
// second call replaces the id and makes the first reply count for nothing.
void PUpdateManger::requestUpdateInfo() { m_requestId = startRequest(new PUpdateRequestAction()).uuid; }

PUpdateManger::UpdateInfo PUpdateManger::getUpdateInfo() const
{
    LOG_INFO(QStringLiteral("m_info.rspUpGradeInfo.download_url=%1").arg(m_info.rspUpGradeInfo.download_url));
    return m_info;
}

// Replies that failed or belong to another request are left to the base class.
QVariant PUpdateManger::parseRequestFinished(const PWyxBaseRequest::ReplayData &data)
{
    if (data.replayData.requestInfo.id.uuid == m_requestId && data.ok)
        return QVariant::fromValue(WYXHttp::RspUpgradeInfo::fromJson(data.baseData.data));
    return PWyxBaseRequest::parseRequestFinished(data);
}

void PUpdateManger::onRequestFinished(WYXHttp::FinishData data)
{
    if (data.uuid != m_requestId)
        return;
    // A reply without an upgrade record stores this default one, so an earlier offer doesn't
    // survive a later failure. The signal follows in either case, because the start step waits for
    // it.
    WYXHttp::RspUpgradeInfo info;
    if (data.data.canConvert<WYXHttp::RspUpgradeInfo>())
        info = data.data.value<WYXHttp::RspUpgradeInfo>();
    m_info.rspUpGradeInfo = info;
    emit sigRequestUpdateInfoFinished();
}
