#include "uploadworker.h"

#include "uploaddataclient.h"
#include "wyxlog.h"

// The low-level interface is the only one that tells the running state.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <fcntl.h>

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

// The four words of the running MD5 state, little-endian, as the data endpoint reads them.
QByteArray md5State(const MD5_CTX &ctx)
{
    QByteArray out(16, Qt::Uninitialized);
    const MD5_LONG words[4] = {ctx.A, ctx.B, ctx.C, ctx.D};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            out[w * 4 + b] = char((words[w] >> (8 * b)) & 0xff);
    return out.toHex();
}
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
    QFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    bool readable = file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    if (readable)
        posix_fadvise(file.handle(), 0, 0, POSIX_FADV_SEQUENTIAL);
    MD5_CTX hash;
    MD5_Init(&hash);
    // The running state at every chunk boundary goes with that chunk, so that the file service
    // can hash the chunks side by side instead of after the last one arrived.
    const qint64 boundary = m_timing.chunkBytes % kMd5Block == 0 ? m_timing.chunkBytes : 0;
    // Large pieces, read into one buffer: the digest is what the whole wait before the transfer
    // is, so it runs at the speed of the hash itself.
    QByteArray piece(4 * 1024 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    while (readable && !m_stopping) {
        // In pieces: a large file must not hold up a shut-down.
        qint64 want = piece.size();
        if (boundary > 0)
            want = qMin(want, boundary - total % boundary);
        const qint64 got = file.read(piece.data(), want);
        if (got <= 0) {
            readable = got == 0;
            break;
        }
        MD5_Update(&hash, piece.constData(), size_t(got));
        total += got;
        if (boundary > 0 && total % boundary == 0)
            t->states.push_back(md5State(hash));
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
    // After a resume in the middle of a chunk, the next one ends on the boundary again, so that
    // the ones after it start where a running state is known.
    const qint64 length = qMin<qint64>(m_timing.chunkBytes - t.acked % m_timing.chunkBytes, t.size - t.acked);
    QByteArray state;
    if (t.chunkStates > 0 && t.acked > 0 && t.acked % t.chunkStates == 0) {
        const qint64 index = t.acked / t.chunkStates - 1;
        if (index < qint64(t.states.size()))
            state = t.states[size_t(index)];
    }
    const QByteArray ticket = t.ticket;
    t.ticket.clear();
    // The data endpoint gets the ticket and the bytes, never the caller's headers.
    const quint64 id = t.id;
    t.data->post(QFile::decodeName(QByteArray::fromStdString(t.path)), t.acked, length, ticket, state,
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
