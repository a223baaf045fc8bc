/*
 * Keeps a shared pointer to each running download under its local path, so that a second request
 * for the same path does not start a second transfer. A task enters the table through download()
 * or addDownloadTask(), which also connect its end signals. Those signals lead to removeTask(),
 * which frees the path at once and drops the manager's reference a little later.
 */
#include "globaldownloadmanager.h"

#include "ppathmanager.h"
#include "wyxlog.h"

#include <QTimer>
#include <QUrl>

namespace KX {

GlobalDownloadManager::GlobalDownloadManager(QObject *parent) : QObject(parent) {}

GlobalDownloadManager *GlobalDownloadManager::instance()
{
    // Created on the first call and never deleted, so the pointer stays valid until the process
    // ends.
    static GlobalDownloadManager *manager = new GlobalDownloadManager();
    return manager;
}

void GlobalDownloadManager::connectTask(DownloadTask *task, Qt::ConnectionType type)
{
    connect(task, &DownloadTask::finished, this, &GlobalDownloadManager::slotTaskFinished, type);
    connect(task, &DownloadTask::stopped, this, &GlobalDownloadManager::slotTaskStopped, type);
    connect(task, &DownloadTask::taskNetError, this, &GlobalDownloadManager::slotTaskNetError, type);
}

bool GlobalDownloadManager::addDownloadTask(QSharedPointer<DownloadTask> task)
{
    if (!task)
        return false;
    const QString key = task->localPath();
    // The path alone decides: a task with another URL for the same path is refused, and the first
    // one goes on.
    if (m_tasks.contains(key)) {
        LOG_INFO(QStringLiteral("Download File Repeated ::localPath=%1").arg(key));
        return false;
    }
    // The task comes from outside and may be connected already; a unique connection keeps its end
    // from being handled twice.
    connectTask(task.data(), Qt::UniqueConnection);
    m_tasks.insert(key, task);
    return true;
}

QSharedPointer<DownloadTask> GlobalDownloadManager::download(const QString &downloadUrl, const QString &filePath)
{
    LOG_INFO(QStringLiteral("GlobalDownloadManager::download::downloadUrl=%1,filePath=%2").arg(downloadUrl, filePath));
    auto it = m_tasks.constFind(filePath);
    if (it != m_tasks.constEnd()) {
        LOG_INFO(QStringLiteral("Download File Repeated ::filePath=%1").arg(filePath));
        // The caller gets the running task, even if that one was made for a different URL.
        return it.value();
    }
    QSharedPointer<DownloadTask> task = QSharedPointer<DownloadTask>::create(filePath, downloadUrl);
    connectTask(task.data(), Qt::AutoConnection);
    // Inserted before start(), which can fail at once and emit taskNetError from inside the call.
    // The slot then finds the entry and removes it; inserted afterwards, a dead task would block
    // its path.
    m_tasks.insert(filePath, task);
    task->start();
    return task;
}

QSharedPointer<DownloadTask> GlobalDownloadManager::download(const QString &url)
{
    // The query is not part of the name, and escapes are decoded: a URL ending in "/a%20b.zip?v=2"
    // gives "a b.zip".
    const QString name = QUrl(url).fileName(QUrl::FullyDecoded);
    // The name comes from outside: it may name a file in the cache folder, nothing else.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        LOG_WARNING(QStringLiteral("download has no file name:url=%1").arg(url));
        return {};
    }
    return download(url, PPathManager::getInstance()->joinCachePath(name));
}

bool GlobalDownloadManager::startTask(QSharedPointer<DownloadTask> task)
{
    // A refused task, null or for a path in use, is not started.
    const bool added = addDownloadTask(task);
    if (added)
        task->start();
    return added;
}

bool GlobalDownloadManager::contains(const QString &localPath) const { return m_tasks.contains(localPath); }

void GlobalDownloadManager::slotTaskFinished(QString localPath) { removeTask(localPath, sender()); }

void GlobalDownloadManager::slotTaskStopped(QString localPath) { removeTask(localPath, sender()); }

// An inactivity error also ends the manager's hold and frees the path; whoever still holds a
// pointer to the task can get its later reports.
void GlobalDownloadManager::slotTaskNetError(QString localPath, int code, QString msg)
{
    Q_UNUSED(code)
    Q_UNUSED(msg)
    removeTask(localPath, sender());
}

void GlobalDownloadManager::removeTask(const QString &localPath, QObject *sender)
{
    QSharedPointer<DownloadTask> task;
    auto it = m_tasks.find(localPath);
    // The sender must match, since a late signal from an earlier task could otherwise remove a
    // newer one with the same path.
    if (it != m_tasks.end() && (!sender || it.value().data() == sender)) {
        task = it.value();
        m_tasks.erase(it);
    } else {
        // localPath() is virtual, so the path in the signal may differ from the key; the task is
        // then looked up by its address.
        for (it = m_tasks.begin(); it != m_tasks.end(); ++it) {
            if (it.value().data() == sender) {
                task = it.value();
                m_tasks.erase(it);
                break;
            }
        }
    }
    if (!task)
        return;
    // The task is still emitting the signal that brought us here: release it from the event loop.
    QTimer::singleShot(0, this, [task]() mutable { task.reset(); });
}

} // namespace KX
