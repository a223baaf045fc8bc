#include "downloadtask.h"

#include "pdownloadservice.h"
#include "wyxlog.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <climits>

namespace KX {

DownloadTask::DownloadTask(const QString &localPath, const QString &url, QObject *parent)
    : QObject(parent), m_url(url), m_localPath(localPath),
      m_file(std::make_unique<QFile>(localPath + QStringLiteral(".tmp"))), m_timer(std::make_unique<QTimer>())
{
    m_timer->setInterval(kInactiveMs);
    connect(m_timer.get(), &QTimer::timeout, this, &DownloadTask::slotActiveTimeout);
}

DownloadTask::~DownloadTask()
{
    disconnect(m_statusConnection);
    m_timer->stop();
}

QString DownloadTask::localPath() const { return m_localPath; }

void DownloadTask::prepare()
{
    if (QFileInfo::exists(localPath()))
        QFile::remove(localPath());
    if (QFileInfo::exists(m_file->fileName()))
        QFile::remove(m_file->fileName());
    m_timer->start();
    m_file->open(QIODevice::ReadWrite);
}

void DownloadTask::notifyFinished() { emit finished(localPath()); }

void DownloadTask::start()
{
    if (m_started) {
        LOG_WARNING(QStringLiteral("download task started already:localPath=%1").arg(m_localPath));
        return;
    }
    m_started = true;
    prepare();
    // A stale file that stays, or a side file that cannot be made, would end as a false success.
    if (QFileInfo::exists(localPath())) {
        endWithError(QStringLiteral("old file not removed"));
        return;
    }
    if (!m_file->isOpen()) {
        endWithError(QStringLiteral("side file not opened:%1").arg(m_file->errorString()));
        return;
    }
    PDownloadService *service = PDownloadService::instance();
    if (!service) {
        endWithError(QStringLiteral("no download manager"));
        return;
    }
    // Connected before the transfer starts: a download that ends at once still reaches us.
    m_id = WYXHttp::PDownloadId(m_url, m_localPath);
    m_statusConnection = connect(service, &PDownloadService::sigDownloadStatusChanged, this,
                                 [this](const WYXHttp::DownloadStatusData &data) { onDownloadStatus(data); });
    m_id = service->downloadFile(m_url, m_localPath, false);
}

void DownloadTask::scaleToInt(qulonglong cur, qulonglong total, int &curOut, int &totalOut)
{
    while (total > qulonglong(INT_MAX) || cur > qulonglong(INT_MAX)) {
        total >>= 1;
        cur >>= 1;
    }
    curOut = int(cur);
    totalOut = int(total);
}

void DownloadTask::onDownloadStatus(const WYXHttp::DownloadStatusData &data)
{
    if (m_ended || data.id != m_id)
        return;
    if (!data.finished) {
        m_timer->start();
        int cur = 0;
        int total = 0;
        scaleToInt(data.complete, data.fileSize, cur, total);
        emit progressChanged(localPath(), cur, total);
        return;
    }
    if (!data.success) {
        endWithError(QStringLiteral("transfer failed"));
        return;
    }
    m_ended = true;
    disconnect(m_statusConnection);
    m_timer->stop();
    const bool sideFileHasData = m_file->size() > 0;
    m_file->close();
    if (QFileInfo::exists(m_file->fileName())) {
        // The copy never replaces the downloaded file; without one it must succeed.
        if (sideFileHasData && !QFileInfo::exists(m_localPath) && !QFile::copy(m_file->fileName(), m_localPath)) {
            LOG_WARNING(QStringLiteral("download task copy failed:localPath=%1").arg(m_localPath));
            QFile::remove(m_localPath);
        }
        QFile::remove(m_file->fileName());
    }
    if (!QFileInfo::exists(m_localPath)) {
        // Reported complete, yet nothing is there: not a success for whoever waits on the file.
        LOG_WARNING(QStringLiteral("download task finished without file:localPath=%1").arg(m_localPath));
        reportNetError();
        return;
    }
    notifyFinished();
}

void DownloadTask::slotWriteLocalFile(QByteArray data)
{
    if (m_ended || !m_file->isOpen())
        return;
    if (m_file->write(data) != data.size())
        endWithError(QStringLiteral("side file not written:%1").arg(m_file->errorString()));
}

void DownloadTask::slotActiveTimeout()
{
    if (m_ended)
        return;
    qCritical() << "download task inactive!  url :" << m_url << "local path :" << m_localPath;
    // The transfer is not cancelled: its later reports restart the watchdog and may still finish.
    removeSideFile();
    m_timer->stop();
    reportNetError();
}

void DownloadTask::removeSideFile()
{
    if (m_file->isOpen()) {
        m_file->close();
        m_file->remove();
    }
}

void DownloadTask::endWithError(const QString &reason)
{
    LOG_WARNING(QStringLiteral("download task failed:reason=%1,localPath=%2").arg(reason, m_localPath));
    // The transfer has ended or cannot run: nothing later is ours to relay.
    m_ended = true;
    disconnect(m_statusConnection);
    removeSideFile();
    m_timer->stop();
    reportNetError();
}

void DownloadTask::reportNetError() { emit taskNetError(m_localPath, kNetErrorCode, QStringLiteral("task net error")); }

} // namespace KX
