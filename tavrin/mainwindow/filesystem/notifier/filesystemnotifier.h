#pragma once

#include "http_wyx/wyxhttpcommon.h"

#include <QObject>
#include <QString>

namespace KX {

// Relays the pushes about a cloud-disk file's state (messages 166 and 167) to its owner: those of
// the notified folder, and every failed conversion. An empty notified path passes on everything.
class FileSystemNotifier : public QObject
{
    Q_OBJECT
public:
    explicit FileSystemNotifier(QObject *parent = nullptr);

    void setNotifiedPath(const QString &path) { m_notifiedPath = path; }
    QString notifiedPath() const { return m_notifiedPath; }

public slots:
    void onNetDiskFileUpdate(WYXHttp::FileInfo info);

signals:
    void fileStatusUpdated(WYXHttp::FileInfo info);

private:
    QString m_notifiedPath;
};

} // namespace KX
