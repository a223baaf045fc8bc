/*
 * Passes a return of the network on to one owner callback, but only while the owner has a refresh
 * marked as pending; fatal HTTP errors are passed on as a signal.
 */
#include "netstatuslistener.h"

#include "globalnetworkmanager.h"

namespace KX {

NetStatusListener::NetStatusListener(const std::function<void()> &onReconnected, QObject *parent)
    : QObject(parent), m_onReconnected(onReconnected)
{
    auto *manager = GlobalNetworkManager::instance();
    connect(manager, &GlobalNetworkManager::netWorkStateChanged, this,
            [this](GlobalNetworkManager::HttpState state) { slotNetStatusChanged(int(state)); });
    connect(manager, &GlobalNetworkManager::httpFatalErrorOccurred, this,
            &NetStatusListener::httpFatalErrorOccurred);
}

NetStatusListener::~NetStatusListener() { m_onReconnected = nullptr; }

void NetStatusListener::slotNetStatusChanged(int stateCode)
{
    // Without a pending mark, a return to Connected does nothing.
    if (stateCode != GlobalNetworkManager::Connected || !m_pending)
        return;
    if (m_onReconnected)
        m_onReconnected();
    m_pending = false;
}

} // namespace KX
