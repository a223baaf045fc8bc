#pragma once

#include "downloadstatusdata.h"

#include <QObject>

#include <functional>

// What the network layer's download tasks need of the program's download manager, which lives
// in a higher room and installs itself here.
class PDownloadService : public QObject
{
    Q_OBJECT
public:
    using Provider = std::function<PDownloadService *()>;

    explicit PDownloadService(QObject *parent = nullptr);

    static void setProvider(const Provider &provider);
    // Null while no download manager is installed.
    static PDownloadService *instance();

    virtual WYXHttp::PDownloadId downloadFile(const QString &url, const QString &file_save_path, bool bCoverd) = 0;
    virtual void cancelDownload(const WYXHttp::PDownloadId &id) = 0;

signals:
    void sigDownloadStatusChanged(WYXHttp::DownloadStatusData data);
};
