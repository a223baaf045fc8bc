#pragma once

#include "finishdata.h"

#include <QDateTime>
#include <QObject>
#include <QUuid>

namespace KX {

// Server time stamps are shown in the organisation's zone, "UTC+08:00"; the offset between the
// service's clock and ours comes from the session's keep-alive reply.
class TimeCalibrator : public QObject
{
    Q_OBJECT
public:
    static TimeCalibrator *instance();

    void requestServerTime();
    static QDateTime localNow();
    static QDateTime dateTimeFromSecs(qint64 secs);
    static QDateTime now();
    void calibrateLocalTimeByServerTime(qint64 serverSecs);
    bool isCalibrated() const { return m_calibrated; }
    qint64 offset() const { return m_offset; }
    bool isLocalZoneChina() const;
    QUuid pendingRequest() const { return m_requestUuid; }

private slots:
    void onRequestFinished(const WYXHttp::FinishData &data);

private:
    explicit TimeCalibrator(QObject *parent = nullptr);

    qint64 m_offset = 0;
    bool m_calibrated = false;
    bool m_zoneAvailable = false;
    QUuid m_requestUuid;
};

} // namespace KX
