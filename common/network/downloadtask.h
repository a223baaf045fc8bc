#pragma once

#include "downloadstatusdata.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace KX {

// One file download addressed by its local path. The transfer runs in the download manager;
// the task relays its reports: finished, or taskNetError on failure or when no progress came for
// kInactiveMs. A transfer that only paused is still followed after that error, so a slow link
// reports progress again and still finishes.
class DownloadTask : public QObject
{
    Q_OBJECT
public:
    static constexpr int kInactiveMs = 10000;
    static constexpr int kNetErrorCode = -999;

    DownloadTask(const QString &localPath, const QString &url, QObject *parent = nullptr);
    ~DownloadTask() override;

    virtual QString localPath() const;
    virtual void prepare();
    virtual void notifyFinished();

    void start();

    QString url() const { return m_url; }
    WYXHttp::PDownloadId downloadId() const { return m_id; }
    bool isStarted() const { return m_started; }
    bool isEnded() const { return m_ended; }
    // The inactivity watchdog, for callers that need to see or drive it.
    QTimer *activityTimer() const { return m_timer.get(); }
    // Counts cut to ints while keeping their ratio, for files above 2 GiB.
    static void scaleToInt(qulonglong cur, qulonglong total, int &curOut, int &totalOut);

signals:
    void finished(QString filePath);
    void stopped(QString filePath);
    void progressChanged(QString filePath, int cur, int total);
    void taskNetError(QString filePath, int code, QString msg);

private slots:
    void slotWriteLocalFile(QByteArray data);
    void slotActiveTimeout();

private:
    void onDownloadStatus(const WYXHttp::DownloadStatusData &data);
    void endWithError(const QString &reason);
    void reportNetError();
    void removeSideFile();

    QString m_url;
    QString m_localPath;
    std::unique_ptr<QFile> m_file;
    std::unique_ptr<QTimer> m_timer;
    WYXHttp::PDownloadId m_id;
    QMetaObject::Connection m_statusConnection;
    bool m_started = false;
    bool m_ended = false;
};

} // namespace KX
