#pragma once

#include "pdownloadconfig.h"
#include "prequester.h"

#include <QHash>
#include <QUuid>

#include <memory>

// Downloads one URL into one file: a HEAD for the size, then chunks of 1 MiB, at most four at
// a time, each written in place into "P.temp"; the progress lives in "P.cfg.ini" so that a later
// object for the same URL and path resumes while the server's file is unchanged.
class PDownloadObject : public PRequester
{
    Q_OBJECT
public:
    enum Status {
        STATUS_IDLE = 0,
        STATUS_HEAD = 3,
        STATUS_DOWNLOADING = 4,
        STATUS_CANCELED = 6,
        STATUS_ERROR = 7,
        STATUS_FINISHED = 8,
    };
    Q_ENUM(Status)

    static constexpr int kMaxParallel = 4;

    PDownloadObject(const QString &filePath, const QString &url, QObject *parent = nullptr);
    ~PDownloadObject() override;

    void start();
    void cancel();

    Status status() const { return m_status; }
    bool isEnded() const;
    QString url() const { return m_url; }
    // The HTTP status of the answer that ended a failed download (404: the file is not there);
    // 0 when the download failed without an answer.
    int failedHttpStatus() const { return m_failedHttpStatus; }
    QString filePath() const { return m_filePath; }
    const PDownloadConfig &config() const { return *m_config; }

signals:
    void sigStateUpdated(int status);
    void sigProcessUpdated(qulonglong complete, qulonglong fileSize);

protected:
    void doRequestFinished(bool ok, const PRequesDefines::Data &data) override;

private:
    void setStatus(Status status);
    void reportError(const QString &error);
    void fail(const QString &reason);
    void onHeadFinished(const PRequesDefines::Data &data);
    void onPartFinished(const PRequesDefines::Data &data);
    QString checkPart(const PRequesDefines::Data &data, quint64 index) const;
    void requestPartial();
    void stopRequests();

    std::unique_ptr<PDownloadConfig> m_config;
    Status m_status = STATUS_IDLE;
    int m_failedHttpStatus = 0;
    QString m_url;
    QString m_filePath;
    QUuid m_headUuid;
    QHash<QUuid, int> m_partRequests;
};
