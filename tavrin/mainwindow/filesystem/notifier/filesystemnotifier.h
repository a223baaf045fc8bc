#pragma once

#include "http_wyx/wyxhttpcommon.h"

#include <QObject>

namespace KX {

// Relays the push messages about a cloud-disk file's state to its owner.
class FileSystemNotifier : public QObject
{
    Q_OBJECT
public:
    explicit FileSystemNotifier(QObject *parent = nullptr);

signals:
    void fileStatusUpdated(WYXHttp::FileInfo info);
};

} // namespace KX
