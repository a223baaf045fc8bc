/*
 * Finds a courseware record's file in the local cache or downloads it, and reports the outcome by
 * signals. The record is reduced to a cache info (file name and encoded URL), from which the cache
 * path, the cached check and the download task all follow. A fetch ends in cacheDownloadFinished
 * or cacheMiss, either at once or after the task reports back. Listeners should therefore connect
 * before starting a fetch.
 */
#include "coursewarecachesolver.h"

#include "coursecachetask.h"
#include "coursewarecachetaskfactory.h"
#include "coursewarecommon.h"
#include "globaldownloadmanager.h"
#include "wyxlog.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

namespace KX {

// Keeps the pointer, which may be null, and works out the cache info without fetching. Later edits
// to the record take effect only when the info is rebuilt through SetCoursewareInfo.
CoursewareCacheSolver::CoursewareCacheSolver(const CoursewareInfo *info, QObject *parent)
    : QObject(parent), m_info(info)
{
    updateCacheInfo();
}

CoursewareCacheSolver::~CoursewareCacheSolver() = default;

// The type alone picks the URL; if that one is empty the result is empty, and the other URLs are
// not tried.
QString CoursewareCacheSolver::CacheUrl(const CoursewareInfo &info)
{
    QString url;
    if (info.type == CoursewareDocument)
        url = info.converted_file_url;
    else if (info.type == CoursewareSlides)
        url = info.zip_file_url;
    else
        url = info.original_file_url;
    if (url.isEmpty())
        return url;
    // Full encoding leaves pure ASCII, so fromLatin1 loses nothing; a space in the path becomes
    // %20.
    return QString::fromLatin1(QUrl(url).toEncoded(QUrl::FullyEncoded));
}

void CoursewareCacheSolver::updateCacheInfo()
{
    const QString name = m_info ? QFileInfo(m_info->net_path).fileName() : QString();
    // A fresh info: an empty URL must not keep the key of the record before.
    m_cacheInfo = CourseCacheInfo(name, m_info ? CacheUrl(*m_info) : QString());
}

// One zero-byte file at any depth makes the whole folder incomplete, and so does a missing folder.
bool CoursewareCacheSolver::IsFolderComplete(const QString &path)
{
    const QDir dir(path);
    if (!dir.exists())
        return false;
    // NoDotAndDotDot is essential: with "." or ".." listed, the recursion would never end.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // Links to folders are not descended into, so a link pointing back up cannot cause endless
        // recursion.
        if (entry.isDir() && !entry.isSymLink()) {
            if (!IsFolderComplete(entry.filePath()))
                return false;
        } else if (entry.size() <= 0) {
            return false;
        }
    }
    return true;
}

bool CoursewareCacheSolver::isPackageIncomplete(const QString &cachePath) const
{
    return isCourseCacheZip(m_cacheInfo) && !IsFolderComplete(cachePath);
}

void CoursewareCacheSolver::Fetch()
{
    const QString path = CourseCacheTask::cachePath(m_cacheInfo);
    if (CourseCacheTask::isCached(m_cacheInfo)) {
        if (isPackageIncomplete(path))
            emitCacheMiss(IncompletePackage);
        else
            emit cacheDownloadFinished(path);
        return;
    }
    if (m_downloadEnabled) {
        // Emitted before the task is created, so a miss from startDownload always follows the
        // start signal.
        emit downloadStart();
        startDownload();
        return;
    }
    emitCacheMiss(NotCachedNoDownload);
}

// The order matters: Fetch reads only the cache info, which must first be rebuilt from the new
// record.
void CoursewareCacheSolver::SetCoursewareInfo(const CoursewareInfo *info)
{
    m_info = info;
    updateCacheInfo();
    Fetch();
}

void CoursewareCacheSolver::startDownload()
{
    QSharedPointer<CourseCacheTask> task = CoursewareCacheTaskFactory::createSharedTask(m_cacheInfo);
    if (!task || !GlobalDownloadManager::instance()->addDownloadTask(task)) {
        emitCacheMiss(NoTask);
        return;
    }
    if (m_cacheInfo.key.isEmpty())
        task->setRenameWithMd5();
    // Connections are made before start() so that no early signal is lost.
    connect(task.data(), &CourseCacheTask::taskNetError, this, &CoursewareCacheSolver::onDownloadNetError);
    connect(task.data(), &CourseCacheTask::progressChanged, this,
            [this](const QString &filePath, int cur, int total) {
                emit downloadProgressChanged(filePath, qlonglong(cur), qlonglong(total));
            });
    connect(task.data(), &CourseCacheTask::finished, this, &CoursewareCacheSolver::onTaskFinished);
    m_task = task;
    task->start();
}

// The reason goes only to the log; listeners get the same signal for every cause.
void CoursewareCacheSolver::emitCacheMiss(int reason)
{
    LOG_INFO(QStringLiteral("reason=%1").arg(reason));
    emit cacheMiss();
}

void CoursewareCacheSolver::onTaskFinished(QString filePath)
{
    LOG_INFO(QStringLiteral("filePath=%1").arg(filePath));
    const QString path = CourseCacheTask::cachePath(m_cacheInfo);
    // The finished signal alone is not enough: the file must exist on disk, and a package must
    // also pass the folder check.
    if (QFileInfo::exists(path)) {
        if (isPackageIncomplete(path))
            emitCacheMiss(IncompletePackage);
        else
            emit cacheDownloadFinished(filePath);
        return;
    }
    emitCacheMiss(FinishedWithoutFile);
    LOG_INFO(QStringLiteral("CoursewareCacheSolver::onTaskFinished error"));
}

void CoursewareCacheSolver::onDownloadNetError()
{
    emitCacheMiss(NetError);
    // The task is still emitting: let go of it from the event loop.
    QSharedPointer<CourseCacheTask> task = std::move(m_task);
    // The lambda holds its own reference, so the task outlives this slot; mutable lets it reset
    // that copy.
    QTimer::singleShot(0, this, [task]() mutable { task.reset(); });
}

} // namespace KX
