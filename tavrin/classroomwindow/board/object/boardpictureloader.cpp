/*
 * Resolves a picture source to a file in the cache folder. A source starting with "http" becomes a
 * URL, anything else a local path. Downloads run through the shared download manager, whose status
 * signal is filtered by id and turned into this object's own progress, success and error signals.
 */
#include "boardpictureloader.h"

#include "pdownloadmanager.h"
#include "ppathmanager.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMetaObject>

namespace KX {

BoardPictureLoader::BoardPictureLoader(const QString &source, QObject *parent) : QObject(parent)
{
    if (source.startsWith(QLatin1String("http")))
        m_url = QUrl(source);
    else
        m_localPath = source;
    connect(PDownloadManager::getInstance(), &PDownloadService::sigDownloadStatusChanged, this,
            &BoardPictureLoader::onDownloadStatusChanged);
}

QString BoardPictureLoader::cacheName(const QUrl &url)
{
    const QString name = url.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QString extension = dot >= 0 ? QStringLiteral(".") : QString();
    // The name comes from outside: nothing of it may leave the cache folder or form a path.
    for (const QChar c : name.mid(dot + 1))
        if (c.isLetterOrNumber())
            extension += c;
    // The hash covers the whole URL, so two addresses that differ only in their query get separate
    // files.
    const QByteArray md5 = QCryptographicHash::hash(url.toString().toUtf8(), QCryptographicHash::Md5).toHex();
    return QString::fromLatin1(md5) + extension;
}

QString BoardPictureLoader::cachePath() const
{
    return PPathManager::getInstance()->joinCachePath(cacheName(m_url));
}

// A local source has no URL and so never counts as cached.
bool BoardPictureLoader::isCached() const { return !m_url.isEmpty() && QFile::exists(cachePath()); }

bool BoardPictureLoader::startDownload()
{
    const QString scheme = m_url.scheme().toLower();
    if (!m_url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // Reported after the caller has connected, as a download would be.
        QMetaObject::invokeMethod(this, &BoardPictureLoader::loadedError, Qt::QueuedConnection);
        return false;
    }
    m_downloadId = PDownloadManager::getInstance()->downloadFile(url(), cachePath(), false);
    return true;
}

bool BoardPictureLoader::adoptUploadedUrl(const QString &url)
{
    // The URL is replaced even if the copy then fails, and cachePath() below already depends on
    // it.
    m_url = QUrl(url);
    if (!QFile::exists(m_localPath))
        return false;
    const QString target = cachePath();
    // QFile::copy does not overwrite, so an older file under that name has to go first.
    if (QFile::exists(target))
        QFile::remove(target);
    return QFile::copy(m_localPath, target);
}

void BoardPictureLoader::onDownloadStatusChanged(const WYXHttp::DownloadStatusData &data)
{
    // The manager's signal also reports other downloads, and before startDownload() there is no id
    // to match.
    if (m_downloadId.url.isEmpty() || !(data.id == m_downloadId))
        return;
    if (!data.finished) {
        emit loadedProgress(data.progress);
        return;
    }
    if (data.success)
        emit loadedOk();
    else
        emit loadedError();
}

} // namespace KX
