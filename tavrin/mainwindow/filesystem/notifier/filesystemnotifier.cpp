#include "filesystemnotifier.h"

#include "pwebsocketmanager.h"

namespace KX {

FileSystemNotifier::FileSystemNotifier(QObject *parent) : QObject(parent)
{
    connect(PWebSocketManager::getInstance(), &PWebSocketManager::sigNetDiskFileUpdate, this,
            &FileSystemNotifier::fileStatusUpdated);
}

} // namespace KX
