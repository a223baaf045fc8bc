/*
 * Runs a plain and a TLS server on the loopback address and answers requests from replies, files
 * and handlers registered by path. Bytes from each socket gather in m_buffers until a whole
 * request is there; it is then recorded, signalled and answered. The reply is chosen at once, but
 * may be sent later through a timer or the m_held queue. Everything runs on the Qt event loop, so
 * start() must succeed and the loop must turn before a client gets an answer.
 */
#include "testservice.h"

#include "tlstestserver.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <utility>

TestService::Reply TestService::Reply::json(const QByteArray &body, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = body;
    reply.headers = {{"Content-Type", "application/json"}};
    return reply;
}

TestService::Reply TestService::Reply::cut()
{
    // The announced length is 49 bytes, but only the first 10, {"code":0, are sent, so the client
    // can tell that the body is incomplete.
    Reply reply = json(R"({"code":0,"msg":"this reply never arrives whole"})");
    reply.cutAfter = 10;
    return reply;
}

TestService::Reply TestService::Reply::dropped()
{
    Reply reply;
    reply.drop = true;
    return reply;
}

// Gives the first match, ignoring case as HTTP header names require; a missing header and an empty
// one both give an empty array.
QByteArray TestService::Request::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

// Names keep the spelling, order and repeats the client sent, so a test can check exactly what
// went over the wire.
QList<QByteArray> TestService::Request::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &h : headers)
        names << h.first;
    return names;
}

TestService::TestService(TestCertificates::Authority authority, QObject *parent)
    : QObject(parent), m_authority(authority)
{
}

TestService::~TestService() = default;

bool TestService::start()
{
    const TestCertificates &certs = TestCertificates::get(m_authority);
    if (!certs.isValid()) {
        m_error = certs.error();
        return false;
    }
    m_http = new QTcpServer(this);
    m_https = new TlsTestServer(certs, this);
    // No port is given, so the system picks a free one for each server; httpPort() and httpsPort()
    // tell which.
    if (!m_http->listen(QHostAddress::LocalHost) || !m_https->listen(QHostAddress::LocalHost)) {
        m_error = m_http->errorString() + m_https->errorString();
        return false;
    }
    connect(m_http, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal may stand for several waiting sockets, so the queue is drained
        // each time.
        while (QTcpSocket *socket = m_http->nextPendingConnection())
            onNewConnection(socket, false);
    });
    connect(m_https, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_https->nextPendingConnection())
            onNewConnection(socket, true);
    });
    m_startMs = QDateTime::currentMSecsSinceEpoch();
    return true;
}

// Reads 0 until start() has created the server.
quint16 TestService::httpPort() const { return m_http ? m_http->serverPort() : 0; }

quint16 TestService::httpsPort() const { return m_https ? m_https->serverPort() : 0; }

QString TestService::httpUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(httpPort()); }

QString TestService::httpsUrl() const { return QStringLiteral("https://127.0.0.1:%1/").arg(httpsPort()); }

// Replaces whatever was scripted for the path with a list of one, which baseReply() never uses up.
void TestService::setReply(const QByteArray &path, const Reply &reply) { m_replies[path] = {reply}; }

void TestService::setReplies(const QByteArray &path, const QList<Reply> &replies) { m_replies[path] = replies; }

void TestService::setFile(const QByteArray &path, const QByteArray &content, const HeaderList &headers)
{
    m_files[path] = qMakePair(content, headers);
}

void TestService::setFileHook(const QByteArray &path, const FileHook &hook) { m_fileHooks[path] = hook; }

void TestService::setHandler(const QByteArray &path, const Handler &handler) { m_handlers[path] = handler; }

// Replies already waiting in m_held are not touched; releaseHeld() still sends them.
void TestService::clear()
{
    m_replies.clear();
    m_files.clear();
    m_fileHooks.clear();
    m_handlers.clear();
    clearRequests();
}

QList<TestService::Request> TestService::requests(const QByteArray &path) const
{
    QList<Request> found;
    for (const Request &r : m_requests)
        if (r.path == path)
            found << r;
    return found;
}

void TestService::clearRequests()
{
    m_requests.clear();
    m_arrivals.clear();
}

void TestService::onNewConnection(QTcpSocket *socket, bool tls)
{
    // The flag travels on the socket itself, and onReadyRead() copies it into each request.
    socket->setProperty("tls", tls);
    // The entry also marks the socket as connected: onReadyRead() stops as soon as it is gone.
    m_buffers.insert(socket, QByteArray());
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        m_buffers.remove(socket);
        socket->deleteLater();
    });
}

void TestService::onReadyRead(QTcpSocket *socket)
{
    if (!m_buffers.contains(socket))
        return;
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One read may bring part of a request or more than one, so the loop takes out whole requests
    // and leaves the rest in the buffer for the next readyRead.
    for (;;) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes
        // off.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        const QByteArray target = first.value(1);
        const int q = target.indexOf('?');
        request.path = q < 0 ? target : target.left(q);
        request.query = q < 0 ? QByteArray() : target.mid(q + 1);
        request.tls = socket->property("tls").toBool();
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            if (colon > 0)
                request.headers << qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        }
        // A missing or unreadable length counts as 0, so such a request ends at its blank line.
        const int length = request.header("Content-Length").toInt();
        // The 4 is the size of the blank-line separator. Nothing has been removed from the buffer
        // yet, so the headers are simply parsed again when more bytes come.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        m_requests << request;
        // The time is taken when the body is complete, not at the first byte, and is added
        // together with the request to keep both lists parallel.
        m_arrivals << QDateTime::currentMSecsSinceEpoch() - m_startMs;
        emit requestReceived(request);
        answer(socket, request);
        // A dropped connection is gone at once, and its buffer with it.
        if (!m_buffers.contains(socket))
            return;
    }
}

// The hook gets the finished file reply, with any range already applied, and changes it in place.
// It has no effect on a path without a served file.
TestService::Reply TestService::replyFor(const Request &request)
{
    Reply reply = baseReply(request);
    const FileHook hook = m_fileHooks.value(request.path);
    if (hook && m_files.contains(request.path))
        hook(request, reply);
    return reply;
}

// A served file wins over a handler, and a handler over scripted replies. The file branch looks
// only at the Range header, not at the method; writeReply() leaves out the body for HEAD.
TestService::Reply TestService::baseReply(const Request &request)
{
    auto file = m_files.constFind(request.path);
    if (file != m_files.constEnd()) {
        const QByteArray &content = file->first;
        const qint64 total = content.size();
        Reply reply;
        reply.headers = file->second;
        reply.headers << qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes"));
        const QByteArray range = request.header("Range");
        if (range.isEmpty()) {
            reply.body = content;
            return reply;
        }
        static const QRegularExpression rangeHeader(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
        const QRegularExpressionMatch m = rangeHeader.match(QString::fromLatin1(range.trimmed()));
        // Stays -1 when the header does not match or names no number, as in "bytes=-" or a list of
        // ranges; the check below then answers 416.
        qint64 from = -1;
        qint64 to = total - 1;
        if (m.hasMatch()) {
            if (!m.captured(1).isEmpty()) {
                from = m.captured(1).toLongLong();
                if (!m.captured(2).isEmpty())
                    to = qMin(m.captured(2).toLongLong(), total - 1);
            } else if (!m.captured(2).isEmpty()) {  // the last n bytes
                // For 10 bytes, "bytes=-3" gives 7 to 9; asking for more than the file holds
                // starts at 0.
                from = qMax<qint64>(0, total - m.captured(2).toLongLong());
            }
        }
        // For 10 bytes, "bytes=2-99" was already cut to 2-9 and passes, while "bytes=10-" fails.
        // An empty file fails for every range.
        if (from < 0 || from >= total || to < from) {
            reply.status = 416;
            reply.headers << qMakePair(QByteArray("Content-Range"), QByteArray("bytes */") + QByteArray::number(total));
            return reply;
        }
        reply.status = 206;
        reply.headers << qMakePair(QByteArray("Content-Range"), QByteArray("bytes ") + QByteArray::number(from) + '-'
                                                                    + QByteArray::number(to) + '/'
                                                                    + QByteArray::number(total));
        // Both ends are inclusive: 2-5 is 5 - 2 + 1 = 4 bytes.
        reply.body = content.mid(from, to - from + 1);
        return reply;
    }
    const Handler handler = m_handlers.value(request.path);
    if (handler)
        return handler(request);
    auto it = m_replies.find(request.path);
    if (it == m_replies.end() || it->isEmpty()) {
        Reply missing = Reply::json(R"({"code":404,"msg":"no such path"})", 404);
        return missing;
    }
    // With replies A and B, the first request removes A, and B then stays for all later ones.
    return it->size() > 1 ? it->takeFirst() : it->first();
}

void TestService::answer(QTcpSocket *socket, const Request &request)
{
    // Chosen before any waiting, so scripted replies are used up in the order of requests even
    // when they are sent in another order.
    const Reply reply = replyFor(request);
    const bool headOnly = request.method == "HEAD";
    // The client may close, and the socket be deleted, before a delayed or held reply is due; the
    // guard is then null and nothing is sent.
    QPointer<QTcpSocket> guard(socket);
    auto send = [guard, reply, headOnly] {
        if (!guard)
            return;
        if (reply.drop) {
            // abort() emits disconnected at once, which removes the buffer entry that
            // onReadyRead() checks after answering.
            guard->abort();
            return;
        }
        writeReply(guard, reply, headOnly);
    };
    if (reply.held)
        m_held << send;
    else if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, send);
    else
        send();
}

void TestService::releaseHeld()
{
    // The queue is emptied first, so a reply held while these are being sent waits for the next
    // call.
    const QList<std::function<void()>> held = std::exchange(m_held, {});
    for (const auto &send : held)
        send();
}

namespace {
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return status < 400 ? "OK" : "Error";
    }
}
} // namespace

void TestService::writeReply(QTcpSocket *socket, const Reply &reply, bool headOnly)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    for (const auto &h : reply.headers)
        out += h.first + ": " + h.second + "\r\n";
    // Counts the whole body even for HEAD or a cut reply: the first must announce the size without
    // sending it, the second must promise more than arrives.
    if (reply.sendContentLength)
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (reply.cutAfter >= 0) {
        socket->write(out + reply.body.left(reply.cutAfter));
        socket->flush();
        // abort() throws away unsent data, so a short wait lets the flushed bytes leave first.
        // With the socket as context, the timer does nothing if the socket is already deleted.
        QTimer::singleShot(20, socket, [socket] { socket->abort(); });
        return;
    }
    if (!headOnly)
        out += reply.body;
    socket->write(out);
    // Closes only after the pending bytes are written, unlike abort().
    socket->disconnectFromHost();
}
