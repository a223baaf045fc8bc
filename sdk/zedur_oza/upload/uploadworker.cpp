#include "uploadworker.h"

#include "md5state.h"
#include "uploaddataclient.h"
#include "wyxlog.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <memory>

namespace zedur_upload {
namespace {
QString fileName(const std::string &path)
{
    const QString text = QFile::decodeName(QByteArray::fromStdString(path));
    return text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
}

QByteArray json(const QJsonObject &obj) { return QJsonDocument(obj).toJson(QJsonDocument::Compact); }

constexpr qint64 kMd5Block = 64;
constexpr qint64 kStateSpacing = 2 * 1024 * 1024;
// A request grows, up to this many chunks, while each one takes less than kQuickRequestMs: on a
// fast link fewer round trips, on a slow one progress still comes every chunk.
constexpr qint64 kMaxChunksPerRequest = 8;
constexpr qint64 kQuickRequestMs = 100;

// Reads a file from start to end on a thread of its own into a few buffers that the caller
// takes in turn: the caller's thread never waits on a copy unless it is faster than the copies.
class ReadAhead
{
public:
    ReadAhead(const QByteArray &path, const std::atomic<bool> &stopping) : m_stopping(stopping)
    {
        m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return;
        posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        for (Buffer &b : m_buffers)
            b.bytes.reset(new char[size_t(kBufferBytes)]);
        m_thread = std::thread([this] { run(); });
    }
    ~ReadAhead()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }
    bool failed() const { return m_failed; }
    // The next piece, valid until the next call; false at the end, on an error or a stop.
    bool next(const char **data, qint64 *length)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_taken >= 0) {
            m_buffers[size_t(m_taken)].full = false;
            m_taken = -1;
            m_wake.notify_all();
        }
        const size_t slot = m_next % kBuffers;
        m_wake.wait(lock, [&] { return m_buffers[slot].full || m_done || m_stopping; });
        if (!m_buffers[slot].full || m_stopping)
            return false;
        m_taken = int(slot);
        ++m_next;
        *data = m_buffers[slot].bytes.get();
        *length = m_buffers[slot].length;
        return true;
    }

private:
    static constexpr size_t kBuffers = 4;
    static constexpr qint64 kBufferBytes = 512 * 1024;
    struct Buffer
    {
        std::unique_ptr<char[]> bytes;
        qint64 length = 0;
        bool full = false;
    };
    void run()
    {
        for (size_t n = 0;; ++n) {
            Buffer &b = m_buffers[n % kBuffers];
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return !b.full || m_quit || m_stopping; });
                if (m_quit || m_stopping) {
                    // The reader may be waiting for the next piece: a stop ends the copies for it too.
                    m_done = true;
                    m_wake.notify_all();
                    break;
                }
            }
            // The buffer is this thread's until it is marked full.
            qint64 got = 0;
            do
                got = ::read(m_fd, b.bytes.get(), size_t(kBufferBytes));
            while (got < 0 && errno == EINTR);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (got <= 0) {
                m_failed = got < 0;
                m_done = true;
                m_wake.notify_all();
                break;
            }
            b.length = got;
            b.full = true;
            m_wake.notify_all();
        }
    }

    const std::atomic<bool> &m_stopping;
    int m_fd = -1;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    Buffer m_buffers[kBuffers];
    size_t m_next = 0;
    int m_taken = -1;
    bool m_done = false;
    bool m_failed = false;
    bool m_quit = false;
    std::thread m_thread;
};
} // namespace

UploadWorker::UploadWorker(const Endpoints &endpoints, const Timing &timing, Reporter reporter)
    : m_endpoints(endpoints), m_timing(timing), m_reporter(std::move(reporter))
{
}

UploadWorker::~UploadWorker() = default;

UploadWorker::Transfer *UploadWorker::find(quint64 id)
{
    const auto it = m_transfers.find(id);
    return it == m_transfers.end() ? nullptr : it->second.get();
}

void UploadWorker::start(quint64 id, const std::string &path, const Headers &headers)
{
    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->path = path;
    t->headers = headers;
    MD5_CTX hash;
    MD5_Init(&hash);
    // The running state every few MiB goes with the chunk it falls in, so that the file service
    // can hash the stretches side by side instead of after the last one arrived.
    const qint64 boundary = m_timing.chunkBytes % kStateSpacing == 0 ? kStateSpacing
                            : m_timing.chunkBytes % kMd5Block == 0   ? m_timing.chunkBytes
                                                                     : 0;
    // The digest is the whole wait before the transfer: the copies out of the page cache are made
    // on a thread of their own, so that this one only hashes.
    ReadAhead reader(QByteArray::fromStdString(path), m_stopping);
    bool readable = reader.isOpen();
    qint64 total = 0;
    // In pieces: a large file must not hold up a shut-down.
    while (readable && !m_stopping) {
        const char *data = nullptr;
        qint64 got = 0;
        if (!reader.next(&data, &got)) {
            readable = !reader.failed();
            break;
        }
        while (got > 0) {
            const qint64 step = boundary > 0 ? qMin(got, boundary - total % boundary) : got;
            MD5_Update(&hash, data, size_t(step));
            data += step;
            got -= step;
            total += step;
            if (boundary > 0 && total % boundary == 0)
                t->states.push_back(md5StateOf(hash).toHex());
        }
    }
    if (m_stopping)
        return;
    if (!readable) {
        Transfer &ref = *t;
        m_transfers[id] = std::move(t);
        finish(ref, -1, QStringLiteral("the file cannot be read"));
        return;
    }
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5_Final(digest, &hash);
    t->size = total;
    t->chunkStates = boundary;
    t->md5 = QByteArray(reinterpret_cast<const char *>(digest), MD5_DIGEST_LENGTH).toHex();
    Transfer &ref = *t;
    m_transfers[id] = std::move(t);
    authorise(ref);
}

void UploadWorker::cancel(quint64 id)
{
    if (Transfer *t = find(id)) {
        LOG_INFO(QStringLiteral("upload cancelled:file=%1").arg(fileName(t->path)));
        drop(id);
    }
}

void UploadWorker::drop(quint64 id)
{
    const auto it = m_transfers.find(id);
    if (it == m_transfers.end())
        return;
    if (UploadDataClient *api = it->second->api) {
        api->abort();
        api->deleteLater();
    }
    if (UploadDataClient *data = it->second->data) {
        data->abort();
        data->deleteLater();
    }
    m_transfers.erase(it);
}

void UploadWorker::send(Transfer &t, const QUrl &url, const QJsonObject &body, UploadReply::Kind kind, Step next)
{
    // The caller's headers go to the HTTPS endpoints only; nothing else travels with them: no
    // cookies, and an answer that points elsewhere is a failure, not followed.
    QList<QPair<QByteArray, QByteArray>> headers;
    for (const auto &h : t.headers)
        headers << qMakePair(QByteArray::fromStdString(h.first), QByteArray::fromStdString(h.second));
    headers << qMakePair(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    if (t.api && !t.api->serves(url)) {
        t.api->abort();
        t.api->deleteLater();
        t.api = nullptr;
    }
    if (!t.api)
        t.api = new UploadDataClient(url, m_timing.stallTimeoutMs, this);
    const quint64 id = t.id;
    t.api->postBody(url, headers, json(body),
                    [this, id, kind, next](bool ok, int status, const QByteArray &answerBody, const QString &error) {
                        Transfer *t = find(id);
                        if (!t)
                            return;
                        if (!ok || status != 200) {
                            failed(*t, QStringLiteral("%1 (http %2)").arg(error).arg(status));
                            return;
                        }
                        const UploadReply answer = UploadReply::parse(kind, answerBody);
                        if (!answer.valid) {
                            failed(*t, QStringLiteral("malformed answer"));
                            return;
                        }
                        (this->*next)(*t, answer);
                    });
}

void UploadWorker::authorise(Transfer &t)
{
    send(t, m_endpoints.auth,
         {{QStringLiteral("name"), fileName(t.path)},
          {QStringLiteral("size"), double(t.size)},
          {QStringLiteral("md5"), QString::fromLatin1(t.md5)}},
         UploadReply::Authorisation, &UploadWorker::afterAuthorisation);
}

void UploadWorker::afterAuthorisation(Transfer &t, const UploadReply &reply)
{
    if (reply.code != 0) {
        finish(t, -1, QStringLiteral("authorisation refused:code=%1,msg=%2").arg(reply.code).arg(reply.msg));
        return;
    }
    t.ticket = reply.ticket;
    send(t, m_endpoints.check,
         {{QStringLiteral("ticket"), QString::fromLatin1(t.ticket)},
          {QStringLiteral("size"), double(t.size)},
          {QStringLiteral("md5"), QString::fromLatin1(t.md5)}},
         UploadReply::Check, &UploadWorker::afterCheck);
}

void UploadWorker::afterCheck(Transfer &t, const UploadReply &reply)
{
    if (reply.code != 0) {
        finish(t, -1, QStringLiteral("upload refused:code=%1,msg=%2").arg(reply.code).arg(reply.msg));
        return;
    }
    if (reply.exists) {
        confirm(t);
        return;
    }
    if (reply.offset > t.size) {
        failed(t, QStringLiteral("the service holds more than the file"));
        return;
    }
    t.acked = reply.offset;
    sendChunk(t);
}

void UploadWorker::sendChunk(Transfer &t)
{
    // An empty file still goes through the data endpoint once, so that the service stores it.
    if (t.acked >= t.size && (t.size > 0 || t.emptySent)) {
        confirm(t);
        return;
    }
    t.emptySent = true;
    if (!t.data)
        t.data = new UploadDataClient(m_endpoints.upload, m_timing.stallTimeoutMs, this);
    // After a resume in the middle of a chunk, the next request ends on a chunk boundary again, so
    // that the ones after it start where a running state is known.
    const qint64 request = m_timing.chunkBytes * t.chunksPerRequest;
    const qint64 length = qMin<qint64>(request - t.acked % m_timing.chunkBytes, t.size - t.acked);
    // The states known within the request, from its start: "offset:state,...".
    QByteArray states;
    if (t.chunkStates > 0) {
        for (qint64 at = (t.acked + t.chunkStates - 1) / t.chunkStates * t.chunkStates; at < t.acked + length;
             at += t.chunkStates) {
            const qint64 index = at / t.chunkStates - 1;
            if (at == 0 || index >= qint64(t.states.size()))
                continue;
            if (!states.isEmpty())
                states += ',';
            states += QByteArray::number(at) + ':' + t.states[size_t(index)];
        }
    }
    t.requestClock.start();
    const QByteArray ticket = t.ticket;
    t.ticket.clear();
    // The data endpoint gets the ticket and the bytes, never the caller's headers.
    const quint64 id = t.id;
    t.data->post(QFile::decodeName(QByteArray::fromStdString(t.path)), t.acked, length, ticket, states,
                 [this, id](bool ok, int status, const QByteArray &body, const QString &error) {
                     if (Transfer *t = find(id))
                         afterChunk(*t, ok, status, body, error);
                 });
}

void UploadWorker::afterChunk(Transfer &t, bool ok, int status, const QByteArray &body, const QString &error)
{
    if (!ok || status != 200) {
        failed(t, QStringLiteral("%1 (http %2)").arg(error).arg(status));
        return;
    }
    const UploadReply reply = UploadReply::parse(UploadReply::Data, body);
    if (!reply.valid) {
        failed(t, QStringLiteral("malformed answer"));
        return;
    }
    if (reply.code != 0) {
        failed(t, QStringLiteral("chunk refused:code=%1,msg=%2").arg(reply.code).arg(reply.msg));
        return;
    }
    if ((t.size > 0 && reply.offset <= t.acked) || reply.offset > t.size) {
        failed(t, QStringLiteral("acknowledged %1 of %2 after %3").arg(reply.offset).arg(t.size).arg(t.acked));
        return;
    }
    t.acked = reply.offset;
    t.ticket = reply.ticket;
    // The bound is on failures in a row: a long transfer that keeps moving is not given up.
    t.failures = 0;
    if (t.requestClock.elapsed() < kQuickRequestMs)
        t.chunksPerRequest = qMin(kMaxChunksPerRequest, t.chunksPerRequest * 2);
    else if (t.requestClock.elapsed() > 4 * kQuickRequestMs)
        t.chunksPerRequest = qMax<qint64>(1, t.chunksPerRequest / 2);
    const quint64 id = t.id;
    // 100 waits for the confirmation.
    if (t.size > 0)
        progress(t, int(qMin<qint64>(99, t.acked * 100 / t.size)));
    if (Transfer *still = find(id))
        sendChunk(*still);
}

void UploadWorker::confirm(Transfer &t)
{
    send(t, m_endpoints.meta, {{QStringLiteral("name"), fileName(t.path)}}, UploadReply::Meta, &UploadWorker::afterConfirm);
}

void UploadWorker::afterConfirm(Transfer &t, const UploadReply &reply)
{
    if (reply.code != 0) {
        failed(t, QStringLiteral("confirmation refused:code=%1,msg=%2").arg(reply.code).arg(reply.msg));
        return;
    }
    if (reply.size != t.size || reply.md5 != t.md5) {
        finish(t, -1, QStringLiteral("the service holds another file:size=%1,expected=%2").arg(reply.size).arg(t.size));
        return;
    }
    finish(t, 100, QString());
}

void UploadWorker::failed(Transfer &t, const QString &why)
{
    ++t.failures;
    // Back to single chunks: on a link that breaks, each request should still bring progress.
    t.chunksPerRequest = 1;
    LOG_WARNING(QStringLiteral("upload attempt failed:file=%1,attempt=%2,reason=%3")
                    .arg(fileName(t.path))
                    .arg(t.failures)
                    .arg(why));
    if (t.failures > m_timing.resumeAttempts) {
        finish(t, -1, QStringLiteral("gave up"));
        return;
    }
    const quint64 id = t.id;
    QTimer::singleShot(m_timing.resumeDelayMs, this, [this, id] {
        if (Transfer *t = find(id))
            authorise(*t);
    });
}

void UploadWorker::progress(Transfer &t, int percent)
{
    if (percent == t.lastPercent)
        return;
    t.lastPercent = percent;
    if (!m_reporter(t.path, t.id, percent, false))
        drop(t.id);
}

void UploadWorker::finish(Transfer &t, int percent, const QString &why)
{
    if (percent == 100)
        LOG_INFO(QStringLiteral("upload done:file=%1,size=%2").arg(fileName(t.path)).arg(t.size));
    else
        LOG_WARNING(QStringLiteral("upload failed:file=%1,reason=%2").arg(fileName(t.path), why));
    const quint64 id = t.id;
    m_reporter(t.path, id, percent, true);
    drop(id);
}

} // namespace zedur_upload
