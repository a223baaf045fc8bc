#include "boardplayerengine.h"

#include "wyxlog.h"

namespace KX {

BoardPlayerEngine::BoardPlayerEngine(QObject *parent) : QObject(parent) {}

void BoardPlayerEngine::setFile(const QString &url) { m_file = url; }

void BoardPlayerEngine::play()
{
    static bool told = false;
    if (!told) {
        told = true;
        LOG_WARNING(QStringLiteral("[Board][Player] no player back end in this build: media do not play"));
    }
}

void BoardPlayerEngine::pause() {}

void BoardPlayerEngine::seek(int seconds)
{
    if (!isStarted())
        m_positionSeconds = seconds;
}

void BoardPlayerEngine::setSpeed(double speed) { LOG_INFO(QStringLiteral("speed=%1").arg(speed)); }

BoardPlayerCapture::BoardPlayerCapture(QObject *parent) : QObject(parent)
{
    static bool told = false;
    if (!told) {
        told = true;
        LOG_WARNING(QStringLiteral("[Board][Player] no player back end in this build: no video snapshots"));
    }
}

} // namespace KX
