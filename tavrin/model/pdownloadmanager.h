#pragma once

#include "pdownloadservice.h"
#include "psingleton.h"

#include <QMap>

class PDownloadObject;

// The program's entry for downloading a URL to a local path: one resumable download per pair,
// shared by every caller that asks for it, reported through sigDownloadStatusChanged.
class PDownloadManager : public PDownloadService, public PSingleton<PDownloadManager>
{
    Q_OBJECT
public:
    explicit PDownloadManager(QObject *parent = nullptr);
    ~PDownloadManager() override;

    WYXHttp::PDownloadId downloadFile(const QString &url, const QString &file_save_path, bool bCoverd) override;
    void cancelDownload(const WYXHttp::PDownloadId &id) override;
    void cancelDownload(const QString &url, const QString &file_save_path);
    void uninitialize() override;

    bool isDownloading(const WYXHttp::PDownloadId &id) const { return m_downloads.contains(id); }
    int downloadCount() const { return m_downloads.size(); }
    // Makes this manager the one the network layer's download tasks use.
    static void install();

public slots:
    void onProcessUpdated(qulonglong complete, qulonglong fileSize);
    void onStateUpdated(int status);

private:
    void report(const WYXHttp::DownloadStatusData &data);
    void removeDownload(PDownloadObject *object);

    QMap<WYXHttp::PDownloadId, PDownloadObject *> m_downloads;
    bool m_starting = false;
};
