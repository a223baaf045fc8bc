/*
 * Gives a course download its place in the cache and settles its final name once the data has
 * arrived. notifyFinished does any content-MD5 renaming before the base class runs its own part,
 * so localPath already returns the new path by then.
 */
#include "coursecachetask.h"

#include "fileutility.h"
#include "ppathmanager.h"
#include "wyxlog.h"

#include <QFile>
#include <QFileInfo>

namespace KX {

CourseCacheTask::CourseCacheTask(const CourseCacheInfo &info, QObject *parent)
    : DownloadTask(cachePath(info), info.url, parent), m_info(info)
{
    if (!info.isValid())
        LOG_INFO(QStringLiteral("CourseCacheTask: invalid task be created"));
}

QString CourseCacheTask::cachePath(const CourseCacheInfo &info)
{
    return PPathManager::getInstance()->joinCachePath(QStringLiteral("V1_") + info.name + QLatin1Char('_') + info.key);
}

bool CourseCacheTask::isCached(const CourseCacheInfo &info) { return QFileInfo::exists(cachePath(info)); }

QString CourseCacheTask::localPath() const
{
    return m_finishedPath.isEmpty() ? DownloadTask::localPath() : m_finishedPath;
}

void CourseCacheTask::renameToContentMd5()
{
    if (!m_renameWithMd5)
        return;
    const QString oldPath = localPath();
    const QString newPath = oldPath + FileUtility::GetFileMd5(oldPath);
    // QFile::rename does not overwrite, so a file of the same name left from an earlier download
    // has to go first.
    QFile::remove(newPath);
    if (!QFile::rename(oldPath, newPath))
        LOG_WARNING(QStringLiteral("cache rename failed:from=%1,to=%2").arg(oldPath, newPath));
    m_finishedPath = newPath;
}

void CourseCacheTask::notifyFinished()
{
    renameToContentMd5();
    DownloadTask::notifyFinished();
}

} // namespace KX
