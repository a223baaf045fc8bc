#include "pupdatemanger.h"

#include "wyxlog.h"

#include <QMetaObject>

bool PUpdateManger::UpdateInfo::needUpdate() const
{
    // No version is offered until the update check reaches the service.
    const bool need = false;
    LOG_INFO(QStringLiteral("needUpdate:version=%1,need=%2").arg(version, need ? "true" : "false"));
    return need;
}

bool PUpdateManger::UpdateInfo::isForceUpgrade() const { return upgradeType == 1; }

PUpdateManger::PUpdateManger(QObject *parent) : QObject(parent) {}

void PUpdateManger::requestUpdateInfo()
{
    // The update-check request is not available in this build: the check ends at once with
    // empty update info, as a failed request does.
    LOG_INFO(QStringLiteral("requestUpdateInfo:sent=false"));
    m_updateInfo = UpdateInfo();
    QMetaObject::invokeMethod(this, &PUpdateManger::sigRequestUpdateInfoFinished, Qt::QueuedConnection);
}

PUpdateManger::UpdateInfo PUpdateManger::getUpdateInfo() const
{
    LOG_INFO(QStringLiteral("getUpdateInfo:url=%1").arg(m_updateInfo.url));
    return m_updateInfo;
}
