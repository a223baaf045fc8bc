#include "pdownloadmanager.h"

#include "pdownloadobject.h"
#include "wyxlog.h"

#include <QFileInfo>
#include <QTimer>

namespace {
WYXHttp::DownloadStatusData endReport(const WYXHttp::PDownloadId &id, bool success)
{
    WYXHttp::DownloadStatusData data;
    data.success = success;
    data.finished = true;
    data.progress = success ? 100 : 0;
    data.id = id;
    return data;
}

WYXHttp::PDownloadId idOf(const PDownloadObject *object)
{
    return WYXHttp::PDownloadId(object->url(), object->filePath());
}

// Any use of the manager links this in, and with it the network layer finds the manager.
const bool s_installed = (PDownloadManager::install(), true);
} // namespace

PDownloadManager::PDownloadManager(QObject *parent) : PDownloadService(parent) { Q_UNUSED(s_installed) }

PDownloadManager::~PDownloadManager() = default;

void PDownloadManager::install()
{
    PDownloadService::setProvider([]() -> PDownloadService * { return PDownloadManager::getInstance(); });
}

WYXHttp::PDownloadId PDownloadManager::downloadFile(const QString &url, const QString &file_save_path, bool bCoverd)
{
    LOG_INFO(QStringLiteral("url=%1,file_save_path=%2,bCoverd=%3").arg(url, file_save_path).arg(bCoverd));
    const WYXHttp::PDownloadId id(url, file_save_path);
    if (!bCoverd && QFileInfo::exists(file_save_path)) {
        // From the event loop, so that a caller connecting after this call still hears it.
        QTimer::singleShot(1, this, [this, id] { emit sigDownloadStatusChanged(endReport(id, true)); });
        return id;
    }
    if (m_downloads.contains(id))
        return id;  // the running download serves this caller too
    for (auto it = m_downloads.constBegin(); it != m_downloads.constEnd(); ++it) {
        if (it.key().file_save_path == file_save_path) {
            // Two downloads into one file would write over each other's chunks.
            LOG_WARNING(QStringLiteral("download refused:reason=path is being downloaded,file_save_path=%1,url=%2")
                            .arg(file_save_path, it.key().url));
            QTimer::singleShot(0, this, [this, id] { emit sigDownloadStatusChanged(endReport(id, false)); });
            return id;
        }
    }

    auto *object = new PDownloadObject(file_save_path, url, this);
    connect(object, &PDownloadObject::sigProcessUpdated, this, &PDownloadManager::onProcessUpdated);
    connect(object, &PDownloadObject::sigStateUpdated, this, &PDownloadManager::onStateUpdated);
    // In the table before it starts: a start refused at once must find its entry to remove.
    m_downloads.insert(id, object);
    m_starting = true;
    object->start();
    m_starting = false;
    return id;
}

void PDownloadManager::cancelDownload(const QString &url, const QString &file_save_path)
{
    cancelDownload(WYXHttp::PDownloadId(url, file_save_path));
}

void PDownloadManager::cancelDownload(const WYXHttp::PDownloadId &id)
{
    PDownloadObject *object = m_downloads.take(id);
    if (!object)
        return;
    LOG_INFO(QStringLiteral("cancel download:id=%1").arg(id.toLogString()));
    // Still connected: the cancelled state goes out as this download's one final report.
    object->cancel();
    removeDownload(object);
}

void PDownloadManager::uninitialize()
{
    const QMap<WYXHttp::PDownloadId, PDownloadObject *> downloads = m_downloads;
    m_downloads.clear();
    for (PDownloadObject *object : downloads) {
        disconnect(object, nullptr, this, nullptr);
        delete object;
    }
    // Whoever waits on one of these hears its end, as for any other stopped download.
    for (auto it = downloads.constBegin(); it != downloads.constEnd(); ++it)
        emit sigDownloadStatusChanged(endReport(it.key(), false));
}

void PDownloadManager::report(const WYXHttp::DownloadStatusData &data)
{
    if (m_starting) {
        QTimer::singleShot(0, this, [this, data] { emit sigDownloadStatusChanged(data); });
        return;
    }
    emit sigDownloadStatusChanged(data);
}

void PDownloadManager::onProcessUpdated(qulonglong complete, qulonglong fileSize)
{
    auto *object = qobject_cast<PDownloadObject *>(sender());
    if (!object)
        return;
    WYXHttp::DownloadStatusData data;
    data.success = true;
    data.finished = false;
    if (complete == 0 || fileSize == 0)
        data.progress = 0;
    else
        data.progress = complete < fileSize ? int(complete * 100 / fileSize) : 100;
    data.complete = complete;
    data.fileSize = fileSize;
    data.id = idOf(object);
    report(data);
}

void PDownloadManager::onStateUpdated(int status)
{
    auto *object = qobject_cast<PDownloadObject *>(sender());
    if (!object)
        return;
    switch (status) {
    case PDownloadObject::STATUS_CANCELED:
    case PDownloadObject::STATUS_ERROR: {
        WYXHttp::DownloadStatusData data = endReport(idOf(object), false);
        data.httpStatus = object->failedHttpStatus();
        report(data);
        removeDownload(object);
        break;
    }
    case PDownloadObject::STATUS_FINISHED:
        report(endReport(idOf(object), true));
        removeDownload(object);
        break;
    default:
        break;
    }
}

void PDownloadManager::removeDownload(PDownloadObject *object)
{
    // Only this object's own entry: a newer download of the same id keeps its place.
    const WYXHttp::PDownloadId id = idOf(object);
    auto it = m_downloads.find(id);
    if (it != m_downloads.end() && it.value() == object)
        m_downloads.erase(it);
    disconnect(object, nullptr, this, nullptr);
    object->deleteLater();
}
