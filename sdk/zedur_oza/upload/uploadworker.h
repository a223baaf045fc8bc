#pragma once

#include "uploadreply.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>


namespace zedur_upload {
class UploadDataClient;
}

namespace zedur_upload {

struct Timing
{
    int resumeAttempts = 3;
    int resumeDelayMs = 1000;
    int chunkBytes = 8 * 1024 * 1024;
    int stallTimeoutMs = 30000;
};

struct Endpoints
{
    QUrl auth;
    QUrl check;
    QUrl upload;
    QUrl meta;
};

// The transfers of the upload service, on the service's thread: each file goes through
// authorisation, check, data chunks and confirmation, and is resumed after a failure.
class UploadWorker : public QObject
{
    Q_OBJECT
public:
    using Headers = std::map<std::string, std::string>;
    // Hands one report to the caller; false when the transfer is no longer wanted (cancelled,
    // replaced or the service is going), and then the transfer stops. Final reports end it.
    using Reporter = std::function<bool(const std::string &path, quint64 id, int percent, bool final)>;

    UploadWorker(const Endpoints &endpoints, const Timing &timing, Reporter reporter);
    ~UploadWorker() override;

    // Both are called on the service's thread.
    void start(quint64 id, const std::string &path, const Headers &headers);
    void cancel(quint64 id);
    // From any thread: the service is going; a digest under way stops early.
    void requestStop() { m_stopping = true; }

private:
    struct Transfer
    {
        quint64 id = 0;
        std::string path;
        Headers headers;
        qint64 size = 0;
        QByteArray md5;
        // The running MD5 state (hex) every chunkStates bytes, from chunkStates on; none when 0.
        std::vector<QByteArray> states;
        qint64 chunkStates = 0;
        qint64 chunksPerRequest = 1;
        QElapsedTimer requestClock;
        QByteArray ticket;
        qint64 acked = 0;
        int lastPercent = -2;
        int failures = 0;
        bool emptySent = false;
        UploadDataClient *api = nullptr; // the HTTPS steps
        UploadDataClient *data = nullptr;
    };
    using Step = void (UploadWorker::*)(Transfer &t, const UploadReply &reply);

    void send(Transfer &t, const QUrl &url, const QJsonObject &body, UploadReply::Kind kind, Step next);
    void authorise(Transfer &t);
    void afterAuthorisation(Transfer &t, const UploadReply &reply);
    void afterCheck(Transfer &t, const UploadReply &reply);
    void sendChunk(Transfer &t);
    void afterChunk(Transfer &t, bool ok, int status, const QByteArray &body, const QString &error);
    void confirm(Transfer &t);
    void afterConfirm(Transfer &t, const UploadReply &reply);
    // A failure on the way: resume later, or give up after the allowed attempts.
    void failed(Transfer &t, const QString &why);
    void progress(Transfer &t, int percent);
    void finish(Transfer &t, int percent, const QString &why);
    void drop(quint64 id);
    Transfer *find(quint64 id);

    Endpoints m_endpoints;
    Timing m_timing;
    Reporter m_reporter;
    std::map<quint64, std::unique_ptr<Transfer>> m_transfers;
    std::atomic<bool> m_stopping{false};
};

} // namespace zedur_upload
