#pragma once

#include "downloadtask.h"

#include <QHash>
#include <QObject>
#include <QSharedPointer>

namespace KX {

// The running download tasks by local path: one task per path, each kept alive until it ends.
class GlobalDownloadManager : public QObject
{
    Q_OBJECT
public:
    static GlobalDownloadManager *instance();

    bool addDownloadTask(QSharedPointer<DownloadTask> task);
    QSharedPointer<DownloadTask> download(const QString &downloadUrl, const QString &filePath);
    // Into the cache folder under the URL's file name; null for a URL without a usable name.
    QSharedPointer<DownloadTask> download(const QString &url);
    bool startTask(QSharedPointer<DownloadTask> task);
    bool contains(const QString &localPath) const;

private slots:
    void slotTaskFinished(QString localPath);
    void slotTaskStopped(QString localPath);
    void slotTaskNetError(QString localPath, int code, QString msg);

private:
    explicit GlobalDownloadManager(QObject *parent = nullptr);
    void connectTask(DownloadTask *task, Qt::ConnectionType type);
    void removeTask(const QString &localPath, QObject *sender);

    QHash<QString, QSharedPointer<DownloadTask>> m_tasks;
};

} // namespace KX
