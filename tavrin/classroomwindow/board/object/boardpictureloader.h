#pragma once

#include "downloadstatusdata.h"

#include <QObject>
#include <QUrl>

namespace KX {

// Finds a board picture's file: the local file, or the cached download of its URL.
class BoardPictureLoader : public QObject
{
    Q_OBJECT
public:
    explicit BoardPictureLoader(const QString &source, QObject *parent = nullptr);

    QString cachePath() const;
    bool isCached() const;
    // Only http and https addresses are fetched; any other gives false and loadedError.
    bool startDownload();
    QString url() const { return m_url.toString(); }
    QString localPath() const { return m_localPath; }
    bool adoptUploadedUrl(const QString &url);

    // The cache file's name for that URL: MD5 text and the file name's extension.
    static QString cacheName(const QUrl &url);

signals:
    void loadedOk();
    void loadedError();
    void loadedProgress(int progress);

private slots:
    void onDownloadStatusChanged(const WYXHttp::DownloadStatusData &data);

private:
    QUrl m_url;
    QString m_localPath;
    WYXHttp::PDownloadId m_downloadId;
};

} // namespace KX
