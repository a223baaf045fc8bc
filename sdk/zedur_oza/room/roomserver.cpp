/*
 * Serves the rooms over a local stream socket to processes of the same user. Input runs from
 * acceptPending and adopt through readFrom, which cuts the stream into messages, to handle and
 * handleClientMessage, which apply them to the hub. What the rooms send comes back through the
 * connection's postEvent and postRemoteFrame into a bounded queue that pump empties into the
 * socket. drop gives up a connection's seat at once but frees the object later, from the event
 * loop. Each connection's joined flag mirrors its seat in the hub and is refreshed by checkSeat,
 * since another connection can take that seat away.
 */
#include "roomserver.h"

#include "roomendnotice.h"
#include "roomrequest.h"
#include "roomticket.h"
#include "roomwire.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zedur {
namespace {

constexpr const char *kSocketName = "tavrin-room.sock";
// What one connection reads at a time, and what may wait in its socket before the queue gives way.
constexpr qint64 kReadChunk = 256 * 1024;
constexpr qint64 kWriteWatermark = 256 * 1024;
// Before its join a connection can send nothing larger than a join: no more waits here.
constexpr qint64 kMaxWaitingRead = WireMessage::kMaxCommandMessage + 4;

void note(const QString &text) { std::fprintf(stderr, "roomd: %s\n", qPrintable(text)); }

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

} // namespace

// One client's connection, which is also its endpoint in the hub. The hub keeps a raw pointer to
// it while it is seated, so it has to leave the hub before it is destroyed.
class RoomServer::Connection : public RoomEndpoint
{
public:
    Connection(RoomServer *server, QLocalSocket *socket) : server(server), socket(socket) {}

    // Called with the hub's lock held: never drops here, only asks for it.
    void postEvent(const RoomEvent &event) override { send(WireMessage::fromEvent(event).toFrame(), false); }
    void postRemoteFrame(quint32 uid, quint8 picId, std::shared_ptr<const FrameCopy> frame) override
    {
        // Marked as a picture, so that send may discard it when the peer reads too slowly.
        send(WireMessage::fromFrame(WireMessage::RemoteFrame, uid, picId, frame->frame).toFrame(), true);
    }

    void send(const QByteArray &frame, bool picture)
    {
        if (closing || overflowed || !socket || frame.isEmpty())
            return;
        queue.push_back({frame, picture});
        queued += frame.size();
        if (queued > kMaxSendQueueBytes) {
            // A slow reader loses its oldest pictures; the room's messages it must have.
            for (auto it = queue.begin(); it != queue.end() && queued > kMaxSendQueueBytes;) {
                // Pictures go from the front until the queue fits. With a limit of 100 and a
                // picture of 40, a message of 50 and a picture of 30 waiting, the first picture
                // goes and 80 remain. The frame just added can go too if it is a picture.
                if (it->picture) {
                    queued -= it->bytes.size();
                    it = queue.erase(it);
                } else {
                    ++it;
                }
            }
            if (queued > kMaxSendQueueBytes) {
                // Only messages are left and they are still too many. The peer has missed what it
                // must have, so the queue is emptied and later sends are ignored until the drop
                // has run.
                overflowed = true;
                queue.clear();
                queued = 0;
                // A direct drop would call the hub's leave, which waits for the lock this thread
                // may be holding.
                server->dropLater(this);
                return;
            }
        }
        pump();
    }

    void pump()
    {
        // Checked before each frame, so a single frame may go past the mark: with 255 KiB waiting,
        // a frame of 1 MiB still goes in whole. The rest stays in the queue, where pictures can
        // still be discarded, until bytesWritten calls pump again.
        while (!queue.empty() && socket && socket->bytesToWrite() < kWriteWatermark) {
            const QByteArray bytes = queue.front().bytes;
            queued -= bytes.size();
            queue.pop_front();
            socket->write(bytes);
        }
    }

    struct Pending
    {
        QByteArray bytes;
        bool picture = false;
    };

    RoomServer *server;
    // Turns null by itself when the socket is deleted, which may happen before this object is
    // freed.
    QPointer<QLocalSocket> socket;
    QPointer<QTimer> joinTimer; // runs while the connection holds no seat
    bool joined = false;         // it holds a seat in a room: a participant's connection
    QByteArray buffer;
    std::deque<Pending> queue;
    // The sum of the sizes in queue; each push, erase and pop has to keep it in step.
    qint64 queued = 0;
    // Set once, by drop. From then on the connection neither reads nor sends and is left out of
    // the counts.
    bool closing = false;
    bool overflowed = false;
};

RoomServer::RoomServer(QObject *parent) : QObject(parent) {}

RoomServer::~RoomServer()
{
    // The hub has to forget the connections before they are freed. A leave may post events to
    // those still seated, and they are all alive here.
    for (auto &c : m_connections)
        m_hub.leave(c.get());
    // The notifier watches the listening descriptor, so it goes before that is closed.
    delete m_acceptNotifier;
    m_acceptNotifier = nullptr;
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        ::unlink(QFile::encodeName(m_path).constData());
    }
}

QString RoomServer::fallbackFolder()
{
    // The user's id in the name gives each user a folder of their own in the shared temporary
    // directory.
    return QDir::tempPath() + QStringLiteral("/tavrin-room-%1").arg(::geteuid());
}

bool RoomServer::ensurePrivateFolder(const QString &folder, QString *why)
{
    const auto fail = [&](const QString &reason) {
        if (why)
            *why = QStringLiteral("the socket folder %1 %2").arg(folder, reason);
        return false;
    };
    const QByteArray native = QFile::encodeName(folder);
    // A folder that exists already is no error at this point; the checks below decide whether it
    // may be used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return fail(QStringLiteral("cannot be made: %1").arg(errnoText()));
    struct stat st;
    // lstat looks at the name itself, where stat would follow a symbolic link and report on its
    // target.
    if (::lstat(native.constData(), &st) != 0)
        return fail(QStringLiteral("cannot be read: %1").arg(errnoText()));
    if (S_ISLNK(st.st_mode))
        return fail(QStringLiteral("is a symbolic link"));
    if (!S_ISDIR(st.st_mode))
        return fail(QStringLiteral("is not a folder"));
    if (st.st_uid != ::geteuid())
        return fail(QStringLiteral("belongs to uid %1, not to this user").arg(st.st_uid));
    // 077 covers the rights of the group and of others: 0750 leaves 050 and is refused, 0700
    // leaves nothing. The message shows the mode as four octal digits.
    if ((st.st_mode & 077) != 0)
        return fail(QStringLiteral("has mode %1: other users may use it").arg(st.st_mode & 0777, 4, 8, QLatin1Char('0')));
    return true;
}

QString RoomServer::defaultSocketPath(QString *why)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // A runtime folder from the environment is used as it stands; only the fallback is made and
    // checked here.
    if (!runtime.isEmpty())
        return QFile::decodeName(runtime) + QLatin1Char('/') + QLatin1String(kSocketName);
    const QString folder = fallbackFolder();
    if (!ensurePrivateFolder(folder, why))
        return QString();
    return folder + QLatin1Char('/') + QLatin1String(kSocketName);
}

bool RoomServer::listen(const QString &path)
{
    {
        // Asked before the path is touched, because the socket of a running server must not be
        // unlinked below. This may block for up to 500 ms.
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500)) {
            m_error = QStringLiteral("a room server already listens at %1").arg(path);
            return false;
        }
    }
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its closing zero: with the 108 bytes Linux gives sun_path, 107 are
    // the most it can have.
    if (native.isEmpty() || size_t(native.size()) >= sizeof(address.sun_path)) {
        m_error = QStringLiteral("the socket path %1 is empty or too long").arg(path);
        return false;
    }
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()) + 1);
    struct stat st;
    if (::lstat(native.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            m_error = QStringLiteral("%1 exists and is no socket").arg(path);
            return false;
        }
        ::unlink(native.constData()); // a stale socket: nothing answered there
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        m_error = errnoText();
        return false;
    }
    // Owner-only from the start: no other user can connect in the moment before the chmod.
    const mode_t mask = ::umask(0177);
    // bind creates the file with 0777 less the mask, which gives 0600. The mask belongs to the
    // whole process, so it is put back right after.
    const int bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
    // Kept so that the message names bind's own error. When bind succeeded, errno is that of the
    // chmod or the listen that failed.
    const int bindErrno = errno;
    ::umask(mask);
    if (bound != 0 || ::chmod(native.constData(), 0600) != 0 || ::listen(fd, 128) != 0) {
        errno = bound != 0 ? bindErrno : errno;
        m_error = QStringLiteral("cannot listen at %1: %2").arg(path, errnoText());
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_path = path;
    m_acceptNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, &RoomServer::acceptPending);
    return true;
}

void RoomServer::acceptPending()
{
    for (;;) {
        // Takes connections until none is waiting. The listening descriptor is non-blocking, so
        // the last call returns with EAGAIN instead of holding up the event loop.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            adopt(fd);
            continue;
        }
        // These concern one peer or a signal and not the listening socket, so the next connection
        // is tried at once.
        if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // Out of descriptors or memory: the peers wait in the backlog until some are free again.
        note(QStringLiteral("accept failed (%1), trying again in %2 ms").arg(errnoText()).arg(kAcceptRetryMs));
        // Peers in the backlog keep the descriptor readable, so an enabled notifier would fire
        // over and over during the pause.
        m_acceptNotifier->setEnabled(false);
        QTimer::singleShot(kAcceptRetryMs, this, [this] {
            m_acceptNotifier->setEnabled(true);
            acceptPending();
        });
        return;
    }
}

void RoomServer::adopt(int fd)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    // The kernel supplies the peer's uid, so it does not depend on anything the peer sends.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
        ::close(fd);
        return;
    }
    // Connections that have not joined never keep out one that would: the oldest gives way.
    checkSeats();
    // The seats were refreshed just above, so a connection that has lost its seat counts as
    // waiting here.
    if (pendingCount() >= kMaxPendingConnections) {
        for (const auto &known : m_connections) {
            if (!known->joined && !known->closing) {
                note(QStringLiteral("a connection that had not joined gave way: %1 wait already")
                         .arg(kMaxPendingConnections));
                // New connections are added at the back, so the first match is the oldest. drop
                // only queues the erase, so the list does not change under this loop.
                drop(known.get());
                break;
            }
        }
    }
    auto *socket = new QLocalSocket(this);
    // From here on the socket owns the descriptor and closes it; until then every way out has to.
    if (!socket->setSocketDescriptor(fd)) {
        ::close(fd);
        delete socket;
        return;
    }
    socket->setReadBufferSize(kMaxWaitingRead);
    auto connection = std::make_unique<Connection>(this, socket);
    Connection *c = connection.get();
    m_connections.push_back(std::move(connection));
    // The socket is the timer's parent, so both go together when drop deletes the socket.
    c->joinTimer = new QTimer(socket);
    c->joinTimer->setSingleShot(true);
    // This and the handlers below hold c as a raw pointer. That works because drop stops the timer
    // and disconnects the socket before c is freed.
    connect(c->joinTimer, &QTimer::timeout, this, [this, c] {
        note(QStringLiteral("a connection that did not join within %1 ms was closed").arg(m_joinTimeMs));
        drop(c);
    });
    c->joinTimer->start(m_joinTimeMs);
    connect(socket, &QLocalSocket::readyRead, this, [this, c] { readFrom(c); });
    connect(socket, &QLocalSocket::bytesWritten, this, [c] { c->pump(); });
    connect(socket, &QLocalSocket::disconnected, this, [this, c] { drop(c); });
}

void RoomServer::readFrom(Connection *c)
{
    if (c->closing || !c->socket)
        return;
    c->buffer.append(c->socket->readAll());
    // A frame is four bytes of length and then that many bytes, the type first: a length of 10
    // takes 14 bytes off the buffer. An incomplete frame waits for the next readyRead. handle may
    // drop the connection, so closing is looked at before each frame.
    while (!c->closing && c->buffer.size() >= 4) {
        const int length = WireMessage::frameLength(reinterpret_cast<const unsigned char *>(c->buffer.constData()));
        // A seat given to another connection or taken by a kick leaves this one waiting for a join.
        if (c->joined && length > WireMessage::kMaxCommandMessage)
            checkSeat(c);
        // Before a join the header alone says whether the frame may be a join.
        if (length < 0 || (!c->joined && length > WireMessage::kMaxCommandMessage)) {
            drop(c);
            return;
        }
        if (c->buffer.size() < 5)
            break;
        // Refused before its bytes are kept: no frame longer than its type allows waits here.
        if (length > WireMessage::maxClientMessage(quint8(c->buffer.at(4)), c->joined)) {
            drop(c);
            return;
        }
        if (c->buffer.size() - 4 < length)
            break;
        const QByteArray message = c->buffer.mid(4, length);
        c->buffer.remove(0, 4 + length);
        handle(c, message);
    }
}

void RoomServer::dropLater(Connection *c)
{
    QMetaObject::invokeMethod(this, [this, c] {
        // The connection may have been freed before this runs, so the pointer is only compared
        // until it is found in the list.
        for (const auto &known : m_connections) {
            if (known.get() == c) {
                note(QStringLiteral("a peer that does not read was disconnected"));
                drop(c);
                return;
            }
        }
    }, Qt::QueuedConnection);
}

void RoomServer::drop(Connection *c)
{
    if (c->closing)
        return;
    // Set first, so that a second drop or a send during the steps below returns at once.
    c->closing = true;
    if (c->joinTimer)
        c->joinTimer->stop();
    // The others hear of the departure now, and the hub no longer points at c when it is freed.
    m_hub.leave(c);
    if (c->socket) {
        // Disconnected before the abort, which can emit the disconnected signal that is tied to
        // this method.
        c->socket->disconnect(this);
        c->socket->abort();
        c->socket->deleteLater();
    }
    // Released later: this may run inside the connection's own signal.
    QMetaObject::invokeMethod(this, [this, c] {
        for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
            if (it->get() == c) {
                m_connections.erase(it);
                return;
            }
        }
    }, Qt::QueuedConnection);
}

void RoomServer::handle(Connection *c, const QByteArray &bytes)
{
    const std::optional<WireMessage> message = WireMessage::parse(bytes);
    if (!message) {
        drop(c);
        return;
    }
    if (message->type == WireMessage::Join) {
        // Refreshed first, so that connections whose seat was taken do not fill the limit. One
        // that is seated itself skips the limit, and the hub answers its join with -1.
        checkSeats();
        if (!c->joined && joinedCount() >= kMaxConnections) {
            note(QStringLiteral("join refused: %1 participants' connections already").arg(kMaxConnections));
            drop(c);
            return;
        }
    }
    bool close = false;
    const std::optional<RoomAnswer> answer =
        handleClientMessage(m_hub, c, *message, m_ticketKey, QDateTime::currentSecsSinceEpoch(), &close, note);
    if (close) {
        drop(c);
        return;
    }
    // The message may have won or lost the seat, and the next frame has to be judged by the limits
    // that fit.
    checkSeat(c);
    // Events the message caused for this connection were queued while the hub ran it, so they
    // reach the client ahead of the reply. seq lets the client match the reply to its message.
    if (answer)
        c->send(WireMessage::fromAnswer(message->seq, *answer).toFrame(), false);
}

// A connection with a seat has a participant's bounds; one without (not joined yet, refused,
// left, kicked or replaced by the same participant's newer connection) waits for a join again.
void RoomServer::checkSeat(Connection *c)
{
    if (c->closing)
        return;
    // A join's result says only that it was answered; the seat says it was taken.
    const bool seated = m_hub.query(c, [](const RoomCore &, quint32) {});
    // Returning when nothing changed also keeps the join timer running: a restart on each check
    // would give a waiting connection its full time again.
    if (seated == c->joined)
        return;
    c->joined = seated;
    if (c->socket)
        c->socket->setReadBufferSize(seated ? kReadChunk : kMaxWaitingRead);
    if (!c->joinTimer)
        return;
    if (seated)
        c->joinTimer->stop();
    else
        c->joinTimer->start(m_joinTimeMs);
}

void RoomServer::checkSeats()
{
    for (const auto &c : m_connections)
        checkSeat(c.get());
}

int RoomServer::joinedCount() const
{
    // This count and the one in pendingCount read the stored flags, so checkSeats has to run
    // before either. Connections being closed stay in the list for a while and count in neither.
    int n = 0;
    for (const auto &c : m_connections)
        n += c->joined && !c->closing ? 1 : 0;
    return n;
}

int RoomServer::pendingCount() const
{
    int n = 0;
    for (const auto &c : m_connections)
        n += !c->joined && !c->closing ? 1 : 0;
    return n;
}

std::optional<RoomAnswer> handleClientMessage(RoomHub &hub, RoomEndpoint *from, const WireMessage &message,
                                              const QByteArray &ticketKey, qint64 now, bool *close,
                                              void (*note)(const QString &))
{
    *close = false;
    // note may be null, in which case nothing is logged.
    auto say = [note](const QString &text) {
        if (note)
            note(text);
    };
    RoomAnswer answer;
    switch (message.type) {
    case WireMessage::Join: {
        JoinRequest request;
        request.uid = message.number(1);
        request.groupId = message.number(2);
        request.nickName = message.blob(0).toStdString();
        request.groupName = message.blob(1).toStdString();
        request.roomData = message.blob(2).toStdString();
        // Checked here for the log line alone: the outcome is not passed on, and the hub gets the
        // request with the ticket in roomData.
        const RoomTicket::Check check = RoomTicket::verify(ticketKey, message.blob(2), message.number(0), request.uid, now);
        if (check != RoomTicket::Valid)
            say(QStringLiteral("join refused: room=%1,uid=%2,ticket %3")
                    .arg(message.number(0))
                    .arg(request.uid)
                    .arg(QLatin1String(RoomTicket::checkName(check))));
        // 0 says only that the hub took the request; a refusal by the room also gives 0 and
        // arrives as a connect event.
        answer.result = hub.join(from, message.number(0), request);
        break;
    }
    case WireMessage::Leave:
        answer.result = hub.leave(from) ? 0 : -1;
        break;
    case WireMessage::Request: {
        const std::optional<RoomRequest> request = message.toRequest();
        // A request or query that cannot be decoded ends the connection instead of getting an
        // error reply.
        if (!request) {
            *close = true;
            return std::nullopt;
        }
        answer.result = hub.call(from, [&](RoomCore &core, quint32 uid, RoomDeliveries &out) {
            return applyRequest(core, uid, *request, out);
        });
        break;
    }
    case WireMessage::Query: {
        const std::optional<RoomQuery> query = message.toQuery();
        if (!query) {
            *close = true;
            return std::nullopt;
        }
        if (!hub.query(from, [&](const RoomCore &core, quint32 uid) { answer = answerQuery(core, uid, *query); })) {
            answer = RoomAnswer();
            // Differs from the -1 that answerQuery gives for a user who was not found: -2 says the
            // asker has no seat.
            answer.result = -2;
        }
        break;
    }
    case WireMessage::Frame: {
        const std::shared_ptr<const FrameCopy> frame = message.toFrame(0);
        if (!frame) {
            *close = true;
            return std::nullopt;
        }
        // The result is not used, because a picture the room refuses is answered to the sender
        // through an event.
        hub.relayFrame(from, quint8(message.number(0)), frame);
        return std::nullopt; // pictures get no reply
    }
    case WireMessage::EndRoom: {
        int told = 0;
        const quint32 roomId = message.number(0);
        // The sender needs no seat: the signed notice alone decides. The reply carries the check's
        // number, so 0 is Valid and 4 is Stale.
        const RoomEndNotice::Check check = hub.endRoom(roomId, message.blob(0), now, &told);
        if (check == RoomEndNotice::Valid)
            say(QStringLiteral("class over: room=%1,told=%2").arg(roomId).arg(told));
        else
            say(QStringLiteral("end refused: room=%1,notice %2").arg(roomId).arg(QLatin1String(RoomEndNotice::checkName(check))));
        answer.result = int(check);
        answer.value = quint32(told);
        break;
    }
    default:
        // Only the server sends replies, events and remote pictures.
        *close = true;
        return std::nullopt;
    }
    return answer;
}

} // namespace zedur
