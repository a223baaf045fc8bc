#include "tokenkeeper.h"

#include "ploginmanager.h"

#include <QTimer>

namespace KX {

TokenKeeper::TokenKeeper(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(300000);
    connect(m_timer, &QTimer::timeout, this, [] { PLoginManager::getInstance()->requestKeepAlive(); });
}

void TokenKeeper::start() { m_timer->start(); }

void TokenKeeper::stop() { m_timer->stop(); }

bool TokenKeeper::isActive() const { return m_timer->isActive(); }

} // namespace KX
