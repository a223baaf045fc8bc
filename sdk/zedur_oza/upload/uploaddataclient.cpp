/*
 * Sends HTTP POST requests over one reusable connection and hands each answer to a callback.
 * post() and postBody() prepare the head and the body state, begin() reuses or opens the socket,
 * writeRequest() sends the head and feed() moves the file body as the socket drains. Answers
 * gather in onReadyRead(), and a request ends in complete(), directly or through fail(). The
 * requests share one set of members, so a new one may start only after the last has ended or was
 * aborted.
 */
#include "uploaddataclient.h"

#include "uploadreply.h"

#include <QSocketNotifier>
#include <QSslSocket>
#include <QTimer>

#include <sys/sendfile.h>

#include <cerrno>
#include <cstring>

namespace zedur_upload {
namespace {
// On the buffered way, feed() adds pieces while less than kWriteAhead waits in Qt's buffer: four
// pieces fill an empty one, and the last piece can take it to just under 1.25 MiB.
constexpr qint64 kPiece = 256 * 1024;
constexpr qint64 kWriteAhead = 1024 * 1024;
constexpr int kMaxResponse = 64 * 1024;
constexpr qint64 kSendStep = 4 * 1024 * 1024;
} // namespace

UploadDataClient::UploadDataClient(const QUrl &url, int stallTimeoutMs, QObject *parent)
    : QObject(parent), m_url(url), m_stallTimeoutMs(stallTimeoutMs)
{
    m_stall = new QTimer(this);
    // Restarted by begin(), feed() and onReadyRead(), so it limits the silence between two steps
    // and not the length of a whole transfer.
    m_stall->setSingleShot(true);
    connect(m_stall, &QTimer::timeout, this, [this] { fail(QStringLiteral("the data endpoint stalled")); });
}

UploadDataClient::~UploadDataClient() = default;

void UploadDataClient::connectSocket()
{
    const bool tls = m_url.scheme() == QLatin1String("https");
    if (tls) {
        auto *socket = new QSslSocket(this);
        socket->setPeerVerifyMode(QSslSocket::VerifyPeer);
        m_socket = socket;
    } else {
        m_socket = new QTcpSocket(this);
    }
    // The handlers compare their own socket with m_socket, so that a late signal from a replaced
    // connection cannot touch the current request.
    QTcpSocket *socket = m_socket;
    connect(socket, &QAbstractSocket::readyRead, this, [this, socket] {
        if (socket == m_socket)
            onReadyRead();
    });
    connect(socket, &QAbstractSocket::bytesWritten, this, [this, socket] {
        if (socket == m_socket)
            feed();
    });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError) {
        if (socket == m_socket)
            fail(socket->errorString());
    });
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] {
        // On an idle connection this only drops the socket, since fail() reports nothing unless a
        // request is running; the next begin() connects anew.
        if (socket == m_socket)
            fail(QStringLiteral("the data endpoint closed the connection"));
    });
    const auto ready = [this, socket, tls] {
        // Set once connected: before that there may be no socket to set it on.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        if (!tls && socket == m_socket) {
            // Tells when the socket takes more after a zero-copy send filled it; on only then,
            // while Qt's own buffer, and so its notifier, is idle.
            auto *writable = new QSocketNotifier(socket->socketDescriptor(), QSocketNotifier::Write, socket);
            writable->setEnabled(false);
            connect(writable, &QSocketNotifier::activated, this, [this, socket, writable] {
                // A write notifier keeps firing as long as the socket has room, so it is switched
                // off until sendFromFile() meets a full socket again.
                writable->setEnabled(false);
                if (socket == m_socket)
                    feed();
            });
            m_writable = writable;
        }
        if (socket == m_socket && m_busy)
            writeRequest();
    };
    const quint16 port = quint16(m_url.port(tls ? 443 : 80));
    if (tls) {
        // With TLS the request waits for the finished handshake, not just for the TCP connection.
        connect(static_cast<QSslSocket *>(socket), &QSslSocket::encrypted, this, ready);
        static_cast<QSslSocket *>(socket)->connectToHostEncrypted(m_url.host(), port);
    } else {
        connect(socket, &QAbstractSocket::connected, this, ready);
        socket->connectToHost(m_url.host(), port);
    }
}

namespace {
QByteArray requestTarget(const QUrl &url)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    return target;
}
} // namespace

// Path and query do not count: a request to another path of the same host can share the
// connection.
bool UploadDataClient::serves(const QUrl &url) const
{
    return url.scheme() == m_url.scheme() && url.host() == m_url.host() && url.port() == m_url.port();
}

void UploadDataClient::post(const QString &filePath, qint64 offset, qint64 length, const QByteArray &ticket,
                            const QByteArray &states, Done done)
{
    // Set before the file is opened, because a file that cannot be read is reported through
    // complete() as well. In that case done runs before post() returns.
    m_done = std::move(done);
    m_busy = true;
    m_response.clear();
    m_file.close();
    m_file.setFileName(filePath);
    if (!m_file.open(QIODevice::ReadOnly) || !m_file.seek(offset)) {
        complete(false, 0, QByteArray(), QStringLiteral("the file cannot be read"));
        return;
    }
    m_left = length;
    m_sent = offset;
    m_bodyStart = offset;
    m_head = "POST " + requestTarget(m_url) + " HTTP/1.1\r\nHost: " + m_url.authority(QUrl::FullyEncoded).toLatin1()
             + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(length)
             + "\r\nX-Upload-Ticket: " + ticket + "\r\nX-Upload-Offset: " + QByteArray::number(offset) + "\r\n";
    if (!states.isEmpty())
        m_head += "X-Upload-State: " + states + "\r\n";
    m_head += "\r\n";
    begin();
}

void UploadDataClient::postBody(const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers,
                                const QByteArray &body, Done done)
{
    // The whole body travels inside m_head, and m_left of 0 tells feed() that there is nothing to
    // stream. Content-Length is added here and the other headers are written as given, so the
    // caller must keep line breaks out of them.
    m_done = std::move(done);
    m_busy = true;
    m_response.clear();
    m_file.close();
    m_left = 0;
    m_head = "POST " + requestTarget(url) + " HTTP/1.1\r\nHost: " + url.authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
    for (const auto &h : headers)
        m_head += h.first + ": " + h.second + "\r\n";
    m_head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    begin();
}

void UploadDataClient::begin()
{
    // Started before connecting, so that a host that never answers ends in the same stall error.
    m_stall->start(m_stallTimeoutMs);
    // A TLS socket is in ConnectedState before its handshake is done, hence the second condition.
    const bool open = m_socket && m_socket->state() == QAbstractSocket::ConnectedState
                      && (!qobject_cast<QSslSocket *>(m_socket) || static_cast<QSslSocket *>(m_socket)->isEncrypted());
    if (open) {
        writeRequest();
        return;
    }
    if (m_socket) {
        QTcpSocket *old = m_socket;
        // Cleared before abort(), so that signals raised by the abort are taken for those of an
        // old socket.
        m_socket = nullptr;
        old->abort();
        old->deleteLater();
    }
    connectSocket();
}

void UploadDataClient::writeRequest()
{
    m_socket->write(m_head);
    // Cleared before the flush: flushing can emit bytesWritten and so enter feed(), which holds
    // back while m_head is not empty. This keeps the head in front of the body.
    m_head.clear();
    // Out now, so that the body may follow it straight from the file.
    m_socket->flush();
    feed();
}

bool UploadDataClient::sendFromFile()
{
    // Plain TCP only, and only once Qt's own buffer is empty: the bytes go from the page cache to
    // the socket without passing through this process.
    if (!m_writable || m_socket->bytesToWrite() > 0)
        return false;
    while (m_left > 0) {
        // sendfile advances this copy and leaves the file's own position alone, which is why
        // feed() seeks before it reads.
        off_t at = off_t(m_sent);
        const ssize_t n = ::sendfile(int(m_socket->socketDescriptor()), m_file.handle(), &at, size_t(qMin(m_left, kSendStep)));
        if (n > 0) {
            m_sent += n;
            m_left -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // The socket is full. True tells feed() to stop here; the notifier calls it again once
        // there is room.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_writable->setEnabled(true);
            return true;
        }
        // Falling back is allowed only while no byte of the body has gone out. With m_writable
        // cleared, later requests on this connection take the buffered way too.
        if (n < 0 && (errno == EINVAL || errno == ENOSYS) && m_sent == m_bodyStart) {
            // Not for this file: the buffered way below.
            m_writable = nullptr;
            return false;
        }
        // A file that shrank cannot fill the announced Content-Length, so the request fails and
        // the connection goes with it.
        fail(n == 0 ? QStringLiteral("the file ended early") : QString::fromLocal8Bit(strerror(errno)));
        return true;
    }
    m_file.close();
    return true;
}

void UploadDataClient::feed()
{
    // Signals also arrive between requests and while a new head still waits for its connection;
    // neither may send body bytes.
    if (!m_busy || !m_head.isEmpty())
        return;
    m_stall->start(m_stallTimeoutMs);
    if (m_left > 0 && sendFromFile())
        return;
    // Both ways send from m_sent, so that they may take turns within one body.
    if (m_left > 0 && m_file.pos() != m_sent && !m_file.seek(m_sent)) {
        fail(QStringLiteral("the file cannot be read"));
        return;
    }
    while (m_left > 0 && m_socket->bytesToWrite() < kWriteAhead) {
        const QByteArray piece = m_file.read(qMin(kPiece, m_left));
        if (piece.isEmpty()) {
            fail(QStringLiteral("the file ended early"));
            return;
        }
        m_socket->write(piece);
        m_left -= piece.size();
        m_sent += piece.size();
    }
    if (m_left == 0)
        m_file.close();
}

void UploadDataClient::onReadyRead()
{
    if (!m_busy) {
        // Nothing is asked: whatever comes does not belong to a request.
        m_socket->readAll();
        return;
    }
    m_stall->start(m_stallTimeoutMs);
    // Reads at most one byte past the limit, enough for the check below to notice an answer that
    // is too long.
    m_response += m_socket->read(kMaxResponse + 1 - m_response.size());
    HttpHead head;
    const int used = parseHttpHead(m_response, &head);
    if (used < 0 || m_response.size() > kMaxResponse) {
        fail(QStringLiteral("malformed answer from the data endpoint"));
        return;
    }
    if (used == 0 || m_response.size() - used < head.contentLength)
        return;
    const QByteArray body = m_response.mid(used, int(head.contentLength));
    // Reuse needs a clean boundary on both sides. An answer that came before the whole body was
    // sent, or one with extra bytes (3 received for a Content-Length of 2), would spoil the next
    // exchange.
    const bool keep = !head.close && m_left == 0 && m_response.size() == used + head.contentLength;
    if (!keep) {
        // Dropped before complete(), because the callback may start the next request at once and
        // must then find no stale socket.
        QTcpSocket *old = m_socket;
        m_socket = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    complete(true, head.status, body, QString());
}

void UploadDataClient::fail(const QString &error)
{
    if (m_socket) {
        QTcpSocket *old = m_socket;
        m_socket = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    if (m_busy)
        complete(false, 0, QByteArray(), error);
}

void UploadDataClient::abort()
{
    // With the request marked as over and the callback gone, the fail() below only drops the
    // socket and nothing is reported.
    m_busy = false;
    m_done = nullptr;
    m_stall->stop();
    m_file.close();
    fail(QString());
}

void UploadDataClient::complete(bool ok, int status, const QByteArray &body, const QString &error)
{
    m_busy = false;
    m_stall->stop();
    m_file.close();
    // The callback is moved out and the state reset first, since done may call post() and store a
    // new callback. Nothing is touched after it returns.
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done(ok, status, body, error);
}

} // namespace zedur_upload
