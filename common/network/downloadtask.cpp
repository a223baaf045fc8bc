#include "downloadtask.h"

#include "pdownloadservice.h"
#include "wyxlog.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <climits>

namespace KX {

DownloadTask::DownloadTask(const QString &localPath, const QString &url, QObject *parent)
    : QObject(parent), m_url(url), m_localPath(localPath), m_file(new QFile(localPath + QStringLiteral(".tmp"))),
      m_timer(new QTimer())
{
    m_timer->setInterval(kInactiveMs);
    connect(m_timer, &QTimer::timeout, this, &DownloadTask::slotActiveTimeout);
}

DownloadTask::~DownloadTask()
{
    disconnect(m_statusConnection);
    m_file->close();
    delete m_file;
    m_timer->stop();
    delete m_timer;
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
    PDownloadService *service = PDownloadService::instance();
    if (!service) {
        LOG_WARNING(QStringLiteral("download task has no download manager:localPath=%1").arg(m_localPath));
        endWithError();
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
        endWithError();
        return;
    }
    m_ended = true;
    disconnect(m_statusConnection);
    m_timer->stop();
    const bool sideFileHasData = m_file->size() > 0;
    m_file->close();
    if (QFileInfo::exists(m_file->fileName())) {
        if (sideFileHasData)
            QFile::copy(m_file->fileName(), m_localPath);  // never replaces the downloaded file
        QFile::remove(m_file->fileName());
    }
    if (!QFileInfo::exists(m_localPath)) {
        // Reported complete, yet nothing is there: not a success for whoever waits on the file.
        LOG_WARNING(QStringLiteral("download task finished without file:localPath=%1").arg(m_localPath));
        emit taskNetError(m_localPath, kNetErrorCode, QStringLiteral("task net error"));
        return;
    }
    notifyFinished();
}

void DownloadTask::slotWriteLocalFile(QByteArray data)
{
    if (m_file->isOpen())
        m_file->write(data);
}

void DownloadTask::slotActiveTimeout()
{
    if (m_ended)
        return;
    qCritical() << "download task inactive!  url :" << m_url << "local path :" << m_localPath;
    endWithError();
}

void DownloadTask::removeSideFile()
{
    if (m_file->isOpen()) {
        m_file->close();
        m_file->remove();
    }
}

void DownloadTask::endWithError()
{
    // One end per task: later reports of the transfer are no longer ours to relay.
    m_ended = true;
    disconnect(m_statusConnection);
    removeSideFile();
    m_timer->stop();
    emit taskNetError(m_localPath, kNetErrorCode, QStringLiteral("task net error"));
}

} // namespace KX
