/*
 * Turns a downloaded zip into an unpacked folder under the same path. notifyFinished replaces the
 * base class's version without calling it: it prepares a .tmp folder and hands the zip to a pool
 * task. That task reports back through queued signals; onUncompressFinished then puts the folder
 * in the zip's place and emits finished, while onUncompressFailed removes both and emits
 * taskNetError.
 */
#include "coursecompressedcachetask.h"

#include "fileutility.h"
#include "ppathmanager.h"
#include "uncompressziptask.h"
#include "wyxlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

namespace KX {

CourseCompressedCacheTask::CourseCompressedCacheTask(const CourseCacheInfo &info, QObject *parent)
    : CourseCacheTask(info, parent)
{
}

QString CourseCompressedCacheTask::extractionPath(const CourseCacheInfo &info)
{
    return PPathManager::getInstance()->joinCachePath(info.name + QLatin1Char('_') + info.key) + QStringLiteral(".tmp");
}

void CourseCompressedCacheTask::notifyFinished()
{
    renameToContentMd5();
    const QString folder = extractionPath(info());
    // A link in its place goes as a link: what it points at is not ours to empty.
    const QFileInfo left(folder);
    if (left.isSymLink() || left.isFile())
        QFile::remove(folder);
    else if (left.exists())
        FileUtility::RemoveDir(folder);
    QDir().mkpath(folder);
    auto *unzip = new UncompressZipTask(localPath(), folder);
    // Queued, since the task emits from a pool thread: the slots then run in this object's thread.
    connect(unzip, &UncompressZipTask::taskFinished, this, &CourseCompressedCacheTask::onUncompressFinished,
            Qt::QueuedConnection);
    connect(unzip, &UncompressZipTask::taskFailed, this, &CourseCompressedCacheTask::onUncompressFailed,
            Qt::QueuedConnection);
    QThreadPool::globalInstance()->start(unzip);
}

void CourseCompressedCacheTask::onUncompressFinished()
{
    const QString path = localPath();
    const QString folder = extractionPath(info());
    // The folder is to take the zip's own path, so the zip has to go before the rename.
    if (QFileInfo(path).isFile())
        QFile::remove(path);
    if (!QDir().rename(folder, path)) {
        LOG_INFO(QStringLiteral("rename dir failed"));
        FileUtility::CopyDir(folder, path, true);
    }
    emit finished(path);
}

void CourseCompressedCacheTask::onUncompressFailed()
{
    const QString path = localPath();
    FileUtility::RemoveDir(extractionPath(info()));
    if (QFileInfo(path).isFile())
        QFile::remove(path);
    emit taskNetError(path, -1, QString());
}

} // namespace KX
