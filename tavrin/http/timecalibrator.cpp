/*
 * Estimates the server's clock from the local one. requestServerTime() sends a keep-alive and
 * remembers its id; the matching reply yields an offset in seconds, which now() adds to the local
 * time once it is large enough to matter.
 */
#include "timecalibrator.h"

#include "ploginmanager.h"
#include "wyxhttpaccount.h"

#include <QLocale>
#include <QTimeZone>
#include <QtDebug>

namespace KX {
namespace {
const QByteArray kZoneId = QByteArrayLiteral("UTC+08:00");
// Differences this small are the clocks' noise, not an offset.
constexpr qint64 kMinOffsetSecs = 6;
} // namespace

TimeCalibrator *TimeCalibrator::instance()
{
    static TimeCalibrator *calibrator = new TimeCalibrator();
    return calibrator;
}

TimeCalibrator::TimeCalibrator(QObject *parent) : QObject(parent)
{
    m_zoneAvailable = QTimeZone::isTimeZoneIdAvailable(kZoneId);
    connect(PLoginManager::getInstance(), &PLoginManager::sigRequestFinished, this,
            &TimeCalibrator::onRequestFinished);
}

void TimeCalibrator::requestServerTime() { m_requestUuid = PLoginManager::getInstance()->requestKeepAlive(); }

QDateTime TimeCalibrator::localNow()
{
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), QTimeZone(kZoneId));
}

QDateTime TimeCalibrator::dateTimeFromSecs(qint64 secs)
{
    // Without the fixed zone the same instant is shown in the system's zone.
    if (instance()->m_zoneAvailable)
        return QDateTime::fromSecsSinceEpoch(secs, QTimeZone(kZoneId));
    return QDateTime::fromSecsSinceEpoch(secs);
}

QDateTime TimeCalibrator::now()
{
    if (!instance()->m_calibrated)
        return localNow();
    return dateTimeFromSecs(QDateTime::currentSecsSinceEpoch() + instance()->m_offset);
}

// A server time 10 seconds ahead gives offset 10 and now() adds it. At 3 seconds ahead
// m_calibrated becomes false and now() returns the plain local time, though offset() still reports
// 3.
void TimeCalibrator::calibrateLocalTimeByServerTime(qint64 serverSecs)
{
    if (serverSecs <= 0)
        return;
    const qint64 local = localNow().toSecsSinceEpoch();
    qDebug() << "localNow secs" << local;
    m_offset = serverSecs - local;
    m_calibrated = qAbs(m_offset) >= kMinOffsetSecs;
}

bool TimeCalibrator::isLocalZoneChina() const
{
    return QTimeZone::systemTimeZone().country() == QLocale::China;
}

void TimeCalibrator::onRequestFinished(const WYXHttp::FinishData &data)
{
    // The signal also reports other requests, so only the reply to the latest keep-alive sent from
    // here counts.
    if (m_requestUuid.isNull() || data.uuid != m_requestUuid)
        return;
    if (!data.success) {
        // A failed request ends the correction; m_offset keeps its old value but now() no longer
        // uses it.
        m_calibrated = false;
        return;
    }
    const WYXHttp::RspKeepliveInfo info = data.data.canConvert<WYXHttp::RspKeepliveInfo>()
                                              ? data.data.value<WYXHttp::RspKeepliveInfo>()
                                              : WYXHttp::RspKeepliveInfo();
    calibrateLocalTimeByServerTime(info.server_now_ts);
}

} // namespace KX
