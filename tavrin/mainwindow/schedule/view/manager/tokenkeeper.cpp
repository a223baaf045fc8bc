#include "tokenkeeper.h"

#include "ploginmanager.h"

#include <QTimer>

namespace KX {

TokenKeeper::TokenKeeper(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setInterval(300000);
    connect(m_timer, &QTimer::timeout, this, &TokenKeeper::slotTimeout);
}

TokenKeeper::~TokenKeeper()
{
    if (m_timer->isActive())
        m_timer->stop();
}

void TokenKeeper::slotTimeout()
{
    // The reply is handled by the login manager; its id is not needed here.
    PLoginManager::getInstance()->requestKeepAlive();
}

void TokenKeeper::start() { m_timer->start(); }

void TokenKeeper::stop() { m_timer->stop(); }

bool TokenKeeper::isActive() const { return m_timer->isActive(); }

} // namespace KX
