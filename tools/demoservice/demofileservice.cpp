/*
 * Takes uploads in resumable chunks and answers the requests around them. A transfer starts in
 * handle(), where ask_auth opens or finds a session and gives a ticket, and try_upload tells the
 * offset to send from. The bytes then arrive at the data port, where onData() runs each connection
 * through head, body and answer, appending to the session's partial file while a hasher follows
 * its growth. Once that file has the announced size, storeWhole() moves it into the store, from
 * which fetch_meta and fetch answer. Sessions, tickets and the test switches are shared by all
 * connections, so a transfer outlives the connection it began on.
 */
#include "demofileservice.h"

#include "demoparthasher.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {
constexpr int kMaxHeadLine = 8 * 1024;
constexpr int kMaxHeadLines = 100;
// Serves both as the socket's read buffer size and as the most one read moves into m_piece.
constexpr qint64 kReadBuffer = 1024 * 1024;
constexpr int kTickMs = 50;
constexpr int kMaxStates = 1024; // digest states taken from one data request

// "data" goes in with code 0 alone, and then even when empty, so a success has the object and a
// refusal has just its code and message.
QJsonObject envelope(int code, const QString &msg, const QJsonObject &data = QJsonObject())
{
    QJsonObject obj{{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}};
    if (code == 0)
        obj.insert(QStringLiteral("data"), data);
    return obj;
}

DemoHttp::Reply jsonReply(const QJsonObject &obj)
{
    return DemoHttp::Reply::json(QJsonDocument(obj).toJson(QJsonDocument::Compact));
}

// A file key names one file in the store's folder and nothing outside it.
bool isFileKey(const QByteArray &key)
{
    return !key.isEmpty() && key.size() <= 200 && key != "." && key != ".." && !key.contains('/')
           && !key.contains('\\') && !key.contains('\0');
}

// Stricter than a file key: plain ASCII letters, digits, dot, underscore and hyphen. Refusing a
// leading dot also rules out "." and "..", while "a..b" passes.
bool isPutName(const QByteArray &name)
{
    if (name.isEmpty() || name.size() > 100 || name.startsWith('.'))
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'))
            return false;
    return true;
}

// Lower case is required because digests are compared byte by byte with the output of toHex(),
// which is lower case; an upper-case one would never match. The same form is asked of the running
// states in X-Upload-State.
bool isDigest(const QByteArray &text)
{
    if (text.size() != 32)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// An empty result means the file could not be read: even an empty file has a digest of 32 digits.
// storeWhole() relies on this to tell failure from success.
QByteArray fileMd5(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result().toHex();
}
} // namespace

// Works on one line at a time and keeps nothing itself, so the caller must pass the right index: 0
// for the request line, more than 0 for the headers and the blank line.
DemoFileService::HeadLine DemoFileService::takeHeadLine(DemoHttp::Request &request, const QByteArray &rawLine, int index)
{
    const QByteArray line = rawLine.trimmed();
    if (index == 0) {
        // Splitting at each single space means a doubled space makes a fourth, empty part and the
        // line is Bad.
        const QList<QByteArray> first = line.split(' ');
        if (first.size() != 3 || first.at(0).isEmpty() || !first.at(1).startsWith('/') || !first.at(2).startsWith("HTTP/1."))
            return HeadLine::Bad;
        // A kept-alive connection uses the same Request again; without this reset the headers of
        // the request before would be found too.
        request = DemoHttp::Request();
        request.method = first.at(0);
        // "/upload?a=1" gives the path "/upload" and the query "a=1"; without a question mark the
        // query is empty.
        const int q = first.at(1).indexOf('?');
        request.path = q < 0 ? first.at(1) : first.at(1).left(q);
        request.query = q < 0 ? QByteArray() : first.at(1).mid(q + 1);
        return HeadLine::More;
    }
    if (line.isEmpty())
        return HeadLine::End;
    const int colon = line.indexOf(':');
    if (colon <= 0)
        return HeadLine::Bad;
    request.headers << qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    return HeadLine::More;
}

// The state of one data connection, owned by m_connections until the socket disconnects. It goes
// from Head to Body, for a whole upload on to Waiting, and back to Head after an answer that keeps
// the connection; Closing is final.
struct DemoFileService::Connection
{
    enum State { Head, Body, Waiting, Closing }; // Waiting: for the digest, before answering
    QTcpSocket *socket = nullptr;
    State state = Head;
    int headLines = 0;
    DemoHttp::Request request;
    // Body bytes not yet taken from the socket. It starts at Content-Length, and finishBody() runs
    // when it reaches 0.
    qint64 remaining = 0;
    qint64 written = 0; // the size of the partial file an upload appends to
    qint64 budget = -1; // bytes this tick may still take; -1 without throttle
    QFile file;
    bool upload = false;
    QByteArray session;
};

DemoFileService::DemoFileService(const QString &folder, Logger logger, QObject *parent)
    : QObject(parent), m_folder(folder), m_logger(std::move(logger))
{
    m_server = new QTcpServer(this);
    m_throttle = new QTimer(this);
    m_throttle->setInterval(kTickMs);
    connect(m_throttle, &QTimer::timeout, this, &DemoFileService::tick);
    connect(m_server, &QTcpServer::newConnection, this, &DemoFileService::onConnection);
}

DemoFileService::~DemoFileService() { qDeleteAll(m_connections); }

// The folders must exist before the first transfer, since opening a file does not create them. No
// port is given, so the system picks a free one, and dataUrl() is of use only after this has
// succeeded.
bool DemoFileService::listen()
{
    for (const char *sub : {"files", "partial", "put"})
        if (!QDir().mkpath(m_folder + QLatin1Char('/') + QLatin1String(sub)))
            return false;
    return m_server->listen(QHostAddress::LocalHost);
}

QString DemoFileService::errorString() const { return m_server->errorString(); }

QString DemoFileService::dataUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/upload").arg(m_server->serverPort());
}

// Six random 32-bit words are 24 bytes, so a ticket is 48 hex digits. It maps to the session's id
// rather than to the session, which may be gone by the time the ticket is used.
QByteArray DemoFileService::newTicket(const QByteArray &session)
{
    quint32 words[6];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray ticket = QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
    m_tickets.insert(ticket, session);
    return ticket;
}

// Each path needs a valid X-Key-Filekey, checked before the path is looked at. A body that is not
// a JSON object reads as an empty one, so its missing fields are refused further down.
DemoHttp::Reply DemoFileService::handle(const DemoHttp::Request &request)
{
    if (request.method != "POST")
        return DemoHttp::Reply::json(QJsonDocument(envelope(405, QStringLiteral("POST only"))).toJson(), 405);
    const QByteArray key = request.header("X-Key-Filekey");
    if (!isFileKey(key))
        return jsonReply(envelope(400, QStringLiteral("no valid file key")));
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString storedPath = m_folder + QStringLiteral("/files/") + QFile::decodeName(key);

    if (request.path == "/filesys/ask_auth") {
        // The refusal applies at this step alone: tickets given out earlier still work in
        // try_upload and on the data port.
        if (m_refuseCode != 0)
            return jsonReply(envelope(m_refuseCode, QStringLiteral("transfer refused")));
        // A size that is missing or not a number becomes -1 and is refused. Whole numbers up to
        // the limit of 1e15 are exact in a double, so the conversion to qint64 loses nothing.
        const double sizeValue = body.value(QStringLiteral("size")).toDouble(-1);
        const QByteArray md5 = body.value(QStringLiteral("md5")).toString().toLatin1();
        if (sizeValue < 0 || sizeValue > 1e15 || !isDigest(md5))
            return jsonReply(envelope(400, QStringLiteral("no valid size and md5")));
        Session s;
        s.key = key;
        s.size = qint64(sizeValue);
        s.md5 = md5;
        // The same key, digest and size lead to the same id, which is how a sender that asks again
        // after a broken connection gets back to its partial file. Changed content has another
        // digest and so starts a session of its own.
        const QByteArray id = key + '\n' + md5 + '\n' + QByteArray::number(s.size);
        if (!m_sessions.contains(id)) {
            // Hashing the id gives a file name of 40 hex digits whatever the key's length or
            // characters, and the same name again for the same id.
            s.partPath = m_folder + QStringLiteral("/partial/")
                         + QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha1).toHex());
            m_sessions.insert(id, s);
        }
        return jsonReply(envelope(0, QStringLiteral("ok"), {{QStringLiteral("ticket"), QString::fromLatin1(newTicket(id))}}));
    }
    if (request.path == "/filesys/try_upload") {
        // Looked up, not taken: the ticket must still be there for the data request that follows.
        // The key in the header has to be the one the session was opened for.
        const QByteArray id = m_tickets.value(body.value(QStringLiteral("ticket")).toString().toLatin1());
        const auto session = m_sessions.constFind(id);
        if (session == m_sessions.constEnd() || session->key != key)
            return jsonReply(envelope(403, QStringLiteral("unknown ticket")));
        // The file counts as there only if the record has the session's size and digest and the
        // file on disk has that size too. Otherwise the offset is the partial file's size, which
        // is 0 when there is none yet.
        const auto stored = m_stored.constFind(key);
        const bool exists = stored != m_stored.constEnd() && stored->size == session->size
                            && stored->md5 == session->md5 && QFileInfo(storedPath).size() == session->size;
        return jsonReply(envelope(0, QStringLiteral("ok"),
                                  {{QStringLiteral("exists"), exists},
                                   {QStringLiteral("offset"), double(exists ? 0 : QFileInfo(session->partPath).size())}}));
    }
    if (request.path == "/filesys/fetch_meta" || request.path == "/filesys/fetch") {
        const auto stored = m_stored.constFind(key);
        if (stored == m_stored.constEnd() || !QFileInfo::exists(storedPath))
            return jsonReply(envelope(404, QStringLiteral("no such file")));
        // The digest of the digest's text is again 32 hex digits, so the answer is well formed but
        // does not match. The confirmed handler is not called in this case.
        const QByteArray md5 = m_wrongConfirm ? QCryptographicHash::hash(stored->md5, QCryptographicHash::Md5).toHex()
                                              : stored->md5;
        if (!m_wrongConfirm && m_confirmed)
            m_confirmed(request, stored->size, stored->md5);
        return jsonReply(envelope(0, QStringLiteral("ok"),
                                  {{QStringLiteral("size"), double(stored->size)},
                                   {QStringLiteral("md5"), QString::fromLatin1(md5)}}));
    }
    return jsonReply(envelope(404, QStringLiteral("no such file service path")));
}

bool DemoFileService::storedFile(const QByteArray &key, QByteArray *content) const
{
    if (!isFileKey(key) || !m_stored.contains(key))
        return false;
    QFile file(m_folder + QStringLiteral("/files/") + QFile::decodeName(key));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *content = file.readAll();
    return true;
}

// A body with "hold" adds a stored file and leaves the switches alone; any other body sets all the
// switches anew, so an empty one turns them off. On failure the error is set and the result is
// empty.
QJsonObject DemoFileService::control(const QJsonObject &body, QString *error)
{
    if (body.contains(QStringLiteral("hold"))) {
        const QJsonObject hold = body.value(QStringLiteral("hold")).toObject();
        const QByteArray key = hold.value(QStringLiteral("key")).toString().toUtf8();
        const QByteArray md5 = hold.value(QStringLiteral("md5")).toString().toLatin1();
        const double size = hold.value(QStringLiteral("size")).toDouble(-1);
        if (!isFileKey(key) || !isDigest(md5) || size < 0) {
            *error = QStringLiteral("hold wants a file key, a size and an md5");
            return QJsonObject();
        }
        // Only its size and digest are known; the stand-in file marks it as held.
        QFile file(m_folder + QStringLiteral("/files/") + QFile::decodeName(key));
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(size))) {
            *error = QStringLiteral("cannot hold %1").arg(QString::fromUtf8(key));
            return QJsonObject();
        }
        m_stored.insert(key, Stored{qint64(size), md5});
    } else {
        m_throttleBps = qMax<qint64>(0, qint64(body.value(QStringLiteral("throttle_bps")).toDouble()));
        // A given value is at least 1, since 0 or less in m_cutAfter means no cut. The count is
        // shared by all uploads and runs on from one connection to the next.
        m_cutEvery = body.contains(QStringLiteral("cut_after"))
                         ? qMax<qint64>(1, qint64(body.value(QStringLiteral("cut_after")).toDouble()))
                         : -1;
        m_cutAfter = m_cutEvery;
        m_cutsLeft = m_cutEvery > 0 ? qMax(1, body.value(QStringLiteral("cuts")).toInt(1)) : 0;
        m_refuseCode = body.value(QStringLiteral("refuse_code")).toInt();
        m_wrongConfirm = body.value(QStringLiteral("wrong_confirm")).toBool();
        if (m_throttleBps > 0)
            m_throttle->start();
        else
            m_throttle->stop();
        // Connections already open follow the change: 0 makes them wait for the next tick, -1
        // lifts the limit.
        for (Connection *c : qAsConst(m_connections))
            c->budget = m_throttleBps > 0 ? 0 : -1;
    }
    return QJsonObject{{QStringLiteral("throttle_bps"), double(m_throttleBps)},
                       {QStringLiteral("cut_after"), double(m_cutAfter)},
                       {QStringLiteral("refuse_code"), m_refuseCode},
                       {QStringLiteral("wrong_confirm"), m_wrongConfirm},
                       {QStringLiteral("held"), m_stored.size()}};
}

void DemoFileService::onConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto *c = new Connection;
        c->socket = socket;
        c->budget = m_throttleBps > 0 ? 0 : -1;
        // A bounded buffer: while the throttle holds data back, the sender is held back too.
        socket->setReadBufferSize(kReadBuffer);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_connections.insert(socket, c);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (Connection *c = m_connections.value(socket))
                onData(c);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Later: the disconnect may come from inside onData, which still holds the state.
            Connection *c = m_connections.take(socket);
            QMetaObject::invokeMethod(this, [c] { delete c; }, Qt::QueuedConnection);
            socket->deleteLater();
        });
    }
}

// The allowance is set, not added to, so what a quiet connection leaves unused does not pile up.
// Each connection gets the full share: at 1000000 bytes a second that is 50000 every 50 ms, and at
// 10 the division gives 0, raised to 1 so that data still moves.
void DemoFileService::tick()
{
    const qint64 share = qMax<qint64>(1, m_throttleBps * kTickMs / 1000);
    // A copy of the values is walked because onData() may close a socket, which takes its entry
    // out of the hash during the loop. The state itself is deleted later, from the event loop, so
    // the copied pointers hold until then.
    for (Connection *c : m_connections.values()) {
        c->budget = share;
        onData(c);
    }
}

// Called when data arrives, on each throttle tick and after a delayed answer. It loops until the
// data, the allowance or the state stops it, so several requests already in the buffer are handled
// in one call.
void DemoFileService::onData(Connection *c)
{
    QTcpSocket *socket = c->socket;
    while (c->state != Connection::Closing) {
        if (c->state == Connection::Waiting)
            return; // what else came waits for the answer
        if (c->state == Connection::Head) {
            if (!socket->canReadLine()) {
                // Without this limit a sender that never ends its line would leave the connection
                // waiting for good.
                if (socket->bytesAvailable() > kMaxHeadLine) {
                    c->state = Connection::Closing;
                    socket->abort();
                }
                return;
            }
            const QByteArray line = socket->readLine(kMaxHeadLine).trimmed();
            if (++c->headLines > kMaxHeadLines) {
                c->state = Connection::Closing;
                socket->abort();
                return;
            }
            const HeadLine taken = takeHeadLine(c->request, line, c->headLines - 1);
            if (taken == HeadLine::Bad) {
                reply(c, 400, envelope(400, QStringLiteral("bad request")), true);
                return;
            }
            if (taken == HeadLine::End) {
                if (m_logger)
                    m_logger(QStringLiteral("upload"), c->request);
                // False means an error has been answered and the connection is closing. After true
                // the state may be any, as an empty body is finished inside the call, so the loop
                // looks at it again.
                if (!startBody(c))
                    return;
            }
            continue;
        }
        // Body.
        qint64 n = qMin(socket->bytesAvailable(), c->remaining);
        if (c->budget >= 0)
            n = qMin(n, c->budget);
        if (c->upload && m_cutAfter > 0)
            n = qMin(n, m_cutAfter);
        if (n <= 0 && c->remaining > 0)
            return;
        // Through one reused buffer: no allocation and no extra copy for each read.
        if (m_piece.size() < kReadBuffer)
            m_piece.resize(int(kReadBuffer));
        const qint64 got = qMax<qint64>(0, socket->read(m_piece.data(), qMin(n, kReadBuffer)));
        const qint64 wrote = got > 0 ? c->file.write(m_piece.constData(), got) : 0;
        if (c->upload && wrote > 0) {
            // Only bytes that reached the file count here, so the hasher is not told of more than
            // it can read back.
            c->written += wrote;
            const auto session = m_sessions.constFind(c->session);
            if (session != m_sessions.constEnd() && session->hasher)
                session->hasher->grown(c->written);
        }
        c->remaining -= got;
        if (c->budget >= 0)
            c->budget -= got;
        if (c->upload && m_cutAfter > 0) {
            // The read was limited to m_cutAfter, so the cut falls on the exact byte. With
            // cut_after 1000 and cuts 2, the first cut leaves one and sets 1000 again; the second
            // leaves none and sets -1. This comes before finishBody(), so a cut on the last byte
            // leaves the sender without an answer.
            m_cutAfter -= got;
            if (m_cutAfter <= 0) {
                // A cut: what arrived stays in the partial file, the connection goes.
                m_cutAfter = --m_cutsLeft > 0 ? m_cutEvery : -1;
                c->file.close();
                c->state = Connection::Closing;
                socket->abort();
                return;
            }
        }
        if (c->remaining == 0)
            finishBody(c);
    }
}

// Decides from the head where the body goes and opens that file. Each false return follows an
// answer that closes the connection, since the unread body would otherwise be taken for the next
// request's head.
bool DemoFileService::startBody(Connection *c)
{
    const DemoHttp::Request &r = c->request;
    bool ok = false;
    const qint64 length = r.header("Content-Length").toLongLong(&ok);
    // The end of a body is found by counting Content-Length bytes; a chunked body could not be
    // followed that way.
    if (!ok || length < 0 || !r.header("Transfer-Encoding").isEmpty()) {
        reply(c, 411, envelope(411, QStringLiteral("a Content-Length is needed")), true);
        return false;
    }
    const QString uploadPath = QUrl(dataUrl()).path();
    c->upload = false;
    if ((r.method == "POST" || r.method == "PUT") && r.path == uploadPath.toUtf8()) {
        // One use: a ticket is gone once a data request carried it.
        c->session = m_tickets.take(r.header("X-Upload-Ticket"));
        const auto session = m_sessions.constFind(c->session);
        if (c->session.isEmpty() || session == m_sessions.constEnd()) {
            reply(c, 403, envelope(403, QStringLiteral("unknown ticket")), true);
            return false;
        }
        const qint64 held = QFileInfo(session->partPath).size();
        const qint64 offset = r.header("X-Upload-Offset").toLongLong(&ok);
        // A chunk must start where the partial file ends and stay within the announced size. With
        // 4096 of 10000 bytes held, offset 4096 and length 5904 pass, while 5905 is refused. The
        // ticket is spent either way, so a refused sender has to ask for authorisation again.
        if (!ok || offset != held || held + length > session->size) {
            reply(c, 409, envelope(409, QStringLiteral("offset %1 does not follow %2").arg(offset).arg(held)), true);
            return false;
        }
        c->file.setFileName(session->partPath);
        // Unbuffered: each piece is in the file, for the hasher, as soon as it is written.
        if (!c->file.open(QIODevice::Append | QIODevice::Unbuffered)) {
            reply(c, 500, envelope(500, QStringLiteral("cannot store")), true);
            return false;
        }
        c->upload = true;
        c->written = held;
        // The hasher belongs to the session, so a later chunk, even on a new connection, goes on
        // with the same one. It is told at once of the bytes held from before.
        Session &s = m_sessions[c->session];
        if (!s.hasher)
            s.hasher = std::make_shared<DemoPartHasher>(s.partPath);
        s.hasher->grown(held);
        // The sender's running digest states within this chunk ("offset:state,...") let its
        // stretches be hashed side by side; the hasher checks them, so a false one changes
        // nothing stored, and one it cannot use is passed over.
        const QList<QByteArray> states = r.header("X-Upload-State").split(',');
        for (int i = 0; i < states.size() && i < kMaxStates; ++i) {
            const int colon = states.at(i).indexOf(':');
            const qint64 at = states.at(i).left(colon).toLongLong(&ok);
            const QByteArray state = states.at(i).mid(colon + 1);
            // Offsets count from the start of the whole file and must lie in this chunk: with 4096
            // held and a length of 8192, that is 4096 to 12287. An entry that does not fit is
            // skipped and the others are still used.
            if (colon > 0 && ok && at >= held && at < held + length && isDigest(state))
                s.hasher->claim(at, QByteArray::fromHex(state));
        }
    } else if (r.method == "PUT" && r.path.startsWith("/put/") && isPutName(r.path.mid(5))) {
        c->file.setFileName(m_folder + QStringLiteral("/put/") + QString::fromLatin1(r.path.mid(5)));
        if (!c->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            reply(c, 500, envelope(500, QStringLiteral("cannot store")), true);
            return false;
        }
    } else {
        reply(c, 404, envelope(404, QStringLiteral("no such data path")), true);
        return false;
    }
    // Sent after all the checks, so a sender that waits for it gets a refusal before it has sent
    // the body.
    if (r.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0)
        c->socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    c->remaining = length;
    c->state = Connection::Body;
    // An upload may be empty for an empty file, or when a cut came right after the last byte and
    // only the storing is left to do.
    if (length == 0)
        finishBody(c);
    return true;
}

void DemoFileService::finishBody(Connection *c)
{
    c->file.close();
    const bool close = c->request.header("Connection").compare("close", Qt::CaseInsensitive) == 0;
    if (!c->upload) {
        reply(c, 201, envelope(0, QStringLiteral("ok")), close);
        return;
    }
    const auto session = m_sessions.constFind(c->session);
    if (session == m_sessions.constEnd()) {
        reply(c, 500, envelope(500, QStringLiteral("session gone")), true);
        return;
    }
    // The size on disk decides, not the bytes counted from the socket, so "received" tells the
    // sender what is really there.
    const qint64 held = QFileInfo(session->partPath).size();
    if (held == session->size) {
        c->state = Connection::Waiting;
        if (!session->hasher) {
            storeWhole(c, c->session, QByteArray(), close);
            return;
        }
        // The answer waits for the digest, which the hasher may still be working out.
        const QPointer<QTcpSocket> socket(c->socket);
        const QByteArray id = c->session;
        session->hasher->whenHashed(held, [this, socket, id, close](const QByteArray &md5) {
            QMetaObject::invokeMethod(
                this, [this, socket, id, close, md5] { storeWhole(socket ? m_connections.value(socket) : nullptr, id, md5, close); },
                Qt::QueuedConnection);
        });
        return;
    }
    // The ticket of this chunk is used up; the next one needs its own, with "received" as its
    // offset.
    const QByteArray ticket = newTicket(c->session);
    reply(c, 200,
          envelope(0, QStringLiteral("ok"),
                   {{QStringLiteral("received"), double(held)}, {QStringLiteral("ticket"), QString::fromLatin1(ticket)}}),
          close);
}

// Runs with c null when the sender has left: the file is stored all the same and just the answer
// is dropped.
void DemoFileService::storeWhole(Connection *c, const QByteArray &id, QByteArray md5, bool close)
{
    if (c && c->state != Connection::Waiting)
        c = nullptr;
    // Another connection of the same session may have stored the file in the meantime, which
    // removes the session.
    const auto session = m_sessions.constFind(id);
    if (session == m_sessions.constEnd()) {
        if (c)
            reply(c, 500, envelope(500, QStringLiteral("session gone")), true);
        return;
    }
    const qint64 held = QFileInfo(session->partPath).size();
    const QByteArray ticket = newTicket(id);
    if (held == session->size) {
        // Whole: into the store under its key, with the digest of what really arrived.
        const QString target = m_folder + QStringLiteral("/files/") + QFile::decodeName(session->key);
        // QFile::rename() does not replace an existing file, so an older one under this key has to
        // go first.
        QFile::remove(target);
        if (md5.isEmpty())
            md5 = fileMd5(session->partPath);
        if (md5.isEmpty() || !QFile::rename(session->partPath, target)) {
            if (c)
                reply(c, 500, envelope(500, QStringLiteral("cannot store")), true);
            return;
        }
        // The digest kept is that of the bytes received, not the one announced, so damaged content
        // shows up in fetch_meta and does not count as existing. The session goes last because its
        // key is still read here.
        m_stored.insert(session->key, Stored{held, md5});
        m_sessions.remove(id);
    }
    if (!c)
        return;
    reply(c, 200,
          envelope(0, QStringLiteral("ok"),
                   {{QStringLiteral("received"), double(held)}, {QStringLiteral("ticket"), QString::fromLatin1(ticket)}}),
          close);
    // A request that came while the digest was worked out is in the socket's buffer already.
    if (c->state == Connection::Head && c->socket->bytesAvailable() > 0)
        onData(c);
}

void DemoFileService::reply(Connection *c, int status, const QJsonObject &obj, bool close)
{
    DemoHttp::Reply r = jsonReply(obj);
    r.status = status;
    QByteArray bytes = r.toBytes(false);
    // The text must match the header line as toBytes() writes it; if it differs, nothing is
    // replaced.
    if (!close)
        bytes.replace("Connection: close\r\n", "Connection: keep-alive\r\n");
    c->socket->write(bytes);
    if (close) {
        // Set before disconnecting, so that onData() takes nothing more from this socket. Unlike
        // abort(), disconnectFromHost() first sends what is still waiting to be written.
        c->state = Connection::Closing;
        c->socket->disconnectFromHost();
        return;
    }
    // Ready for the next request on this connection.
    c->state = Connection::Head;
    c->headLines = 0;
    c->remaining = 0;
    c->upload = false;
    c->session.clear();
}
