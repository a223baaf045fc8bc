/*
 * Listens to the websocket manager's file updates and emits again those that pass the folder test.
 */
#include "filesystemnotifier.h"

#include "pwebsocketmanager.h"
#include "wyxlog.h"

namespace KX {

FileSystemNotifier::FileSystemNotifier(QObject *parent) : QObject(parent)
{
    connect(PWebSocketManager::getInstance(), &PWebSocketManager::sigNetDiskFileUpdate, this,
            &FileSystemNotifier::onNetDiskFileUpdate);
}

void FileSystemNotifier::onNetDiskFileUpdate(WYXHttp::FileInfo info)
{
    // With "/a/" notified, a push for "/b/" is dropped unless its trans_status is 3.
    if (!m_notifiedPath.isEmpty() && info.dir != m_notifiedPath && info.trans_status != 3) {
        LOG_INFO(QStringLiteral("fs notify is not cur path : ") + QLatin1Char(':')
                 + QStringLiteral("m_notifiedPath=%1").arg(m_notifiedPath));
        return;
    }
    emit fileStatusUpdated(info);
}

} // namespace KX
