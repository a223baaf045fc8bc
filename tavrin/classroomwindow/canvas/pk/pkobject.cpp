#include "pkobject.h"

#include "synctypeconvert.h"
#include "wyxlog.h"

namespace KX {

void PKObject::start()
{
    m_running = true;
    LOG_INFO(QStringLiteral("pk started"));
}

void PKObject::stop()
{
    m_running = false;
    LOG_INFO(QStringLiteral("pk stopped"));
}

void PKTeacherObject::handleMetaSync(const PKMetaSyncCmd *cmd)
{
    if (!cmd)
        return;
    m_available = cmd->available;
    LOG_INFO(QStringLiteral("pk meta:available=%1,groups=%2").arg(cmd->available).arg(cmd->groups.size()));
}

void PKTeacherObject::handleKVChange(uint key, const QByteArray &data)
{
    m_lastKey = key;
    m_lastPackage = data;
    ++m_packages;
    LOG_DEBUG(QStringLiteral("pk package:key=%1,size=%2").arg(key).arg(data.size()));
}

} // namespace KX
