#include "pstagemanager.h"

#include "pusermanager.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

PStageManager::PStageManager(QObject *parent) : QObject(parent) { resetData(); }

PStageManager::~PStageManager() = default;

void PStageManager::setRotating(bool on, bool writeToRoom)
{
    if (on == m_isRotating)
        return;
    m_isRotating = on;
    LOG_INFO(QStringLiteral("m_isRotating=%1,writeToRoom=%2")
                 .arg(on ? QStringLiteral("true") : QStringLiteral("false"))
                 .arg(writeToRoom ? QStringLiteral("true") : QStringLiteral("false")));
    emit sigRotatingChanged(on);
    if (writeToRoom && PUserManager::getInstance()->isLocalTeacher())
        KX::ZoneFrameWrapper::instance()->setRotatingStage(on);
}

void PStageManager::uninitialize()
{
    WYX_AUTO_TIMER();
    resetData();
}

// Rotation stops silently: every user is re-evaluated by the list's own reset.
void PStageManager::resetData() { m_isRotating = false; }
