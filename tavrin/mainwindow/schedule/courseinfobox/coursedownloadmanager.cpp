/*
 * Hands out one shared tag per local path while its download runs, and turns PDownloadManager's
 * status signal into that tag's own success or error signal, matching by recorded id and then by
 * path.
 */
#include "coursedownloadmanager.h"

#include "coursedownloadtag.h"
#include "pdownloadmanager.h"

namespace KX {

CourseDownloadManager *CourseDownloadManager::instance()
{
    static CourseDownloadManager manager;
    return &manager;
}

CourseDownloadManager::CourseDownloadManager()
{
    connect(PDownloadManager::getInstance(), &PDownloadManager::sigDownloadStatusChanged, this,
            &CourseDownloadManager::onDownloadStatusChanged);
}

CourseDownloadTag *CourseDownloadManager::download(const QString &url, const QString &localPath)
{
    if (url.isEmpty())
        return nullptr;
    // The path decides, not the url: a second url for a running path gets the first one's tag.
    if (CourseDownloadTag *running = m_runningTags.value(localPath))
        return running;
    auto *tag = new CourseDownloadTag(url, localPath, this);
    // An existing file is not fetched again.
    m_downloadIds.append(PDownloadManager::getInstance()->downloadFile(url, localPath, false));
    m_runningTags.insert(localPath, tag);
    return tag;
}

void CourseDownloadManager::onDownloadStatusChanged(const WYXHttp::DownloadStatusData &data)
{
    if (!m_downloadIds.contains(data.id) || !data.finished)
        return;
    const QString path = data.id.file_save_path;
    // Taken out of the map before the signals, so a slot that calls download() again for this path
    // starts a fresh one.
    CourseDownloadTag *tag = m_runningTags.take(path);
    if (!tag)
        return;
    tag->localPath = path;
    if (data.success)
        emit tag->downloadFinished();
    else
        emit tag->downloadNetError();
    // Deferred, so the tag outlives the slots called above.
    tag->deleteLater();
}

} // namespace KX
