#pragma once

#include "roomhub.h"
#include "roomwire.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace zedur {

// Rooms of the room stand-in behind a local socket (wire format in roomwire.h), so that room
// objects of several processes share them. Peers of another user are refused; a malformed or
// oversized frame closes only its own connection. Joins need a ticket signed with the key the
// server is given (roomticket.h); a class ends for its room's participants on the course
// service's end notice signed with the same key (roomendnotice.h).
//
// Bounds: a connection must join within the join time (kJoinTimeMs unless set), sending nothing
// but its join (or the service's end notice) before, or it is closed; so must one that lost its
// seat (left, kicked, or replaced by its participant's newer connection). At most
// kMaxPendingConnections wait for their join, the oldest giving way to a newer one, and apart
// from them at most kMaxConnections have joined: a join past that closes its connection. Per
// connection, what is queued for it to read stays under kMaxSendQueueBytes: pictures give way
// oldest first, and a peer whose room messages alone pass it is disconnected. When accepting
// fails (no descriptors left) the server waits kAcceptRetryMs and accepts again; it never gives
// up its socket.
// The server's part of one message a client sent, done on the hub for that client's endpoint at
// the time now: the reply to send, or none (a picture). *close says the connection must end
// instead (a message that does not read, or one only the server sends). What the server logs
// goes to note when one is given.
std::optional<RoomAnswer> handleClientMessage(RoomHub &hub, RoomEndpoint *from, const WireMessage &message,
                                              const QByteArray &ticketKey, qint64 now, bool *close,
                                              void (*note)(const QString &));

class RoomServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxConnections = 64;
    // Programs connect and join at once, so few wait at a time; idle ones past this give way
    // rather than keep anybody out.
    static constexpr int kMaxPendingConnections = 64;
    // Long enough for a program that connects and joins at once, on a busy machine too.
    static constexpr int kJoinTimeMs = 5000;
    // Holds the largest full state a joiner is sent (roomcore.h's bounds, with the wire's framing:
    // about 40 bytes around each graph record, most of which are segments of 30).
    static constexpr qint64 kMaxSendQueueBytes = 64 * 1024 * 1024;
    static constexpr int kAcceptRetryMs = 200;

    explicit RoomServer(QObject *parent = nullptr);
    ~RoomServer() override;

    void setTicketKey(const QByteArray &key)
    {
        m_ticketKey = key;
        m_hub.setTicketKey(key);
    }

    // Rooms kept in that folder outlive this server (RoomHub::setStateFolder).
    void setStateFolder(const QString &folder) { m_hub.setStateFolder(folder); }

    // Listens at path, owner-only. A stale socket there is replaced; a live server is not, and
    // neither is a file of another kind.
    bool listen(const QString &path);
    // How long a new connection may take to join; for connections accepted from now on.
    void setJoinTimeMs(int ms) { m_joinTimeMs = ms; }
    QString errorString() const { return m_error; }
    QString socketPath() const { return m_path; }
    int connectionCount() const { return int(m_connections.size()); }
    int joinedCount() const;
    int pendingCount() const;

    // The socket roomd uses by default: in XDG_RUNTIME_DIR, else in a folder of this user's own
    // in the temporary folder, made owner-only. Empty, with the reason, when that folder is not
    // private to this user (another owner, open to others, a link or no folder).
    static QString defaultSocketPath(QString *why);
    // The fallback folder (made when missing) and whether it is private to this user.
    static QString fallbackFolder();
    static bool ensurePrivateFolder(const QString &folder, QString *why);

    class Connection;

private:
    void acceptPending();
    void adopt(int fd);
    void drop(Connection *connection);
    void dropLater(Connection *connection);
    void readFrom(Connection *connection);
    void handle(Connection *connection, const QByteArray &message);
    void checkSeat(Connection *connection);
    void checkSeats();

    RoomHub m_hub;
    QByteArray m_ticketKey; // for the reason a refused join is logged with
    int m_listenFd = -1;
    QSocketNotifier *m_acceptNotifier = nullptr;
    std::vector<std::unique_ptr<Connection>> m_connections;
    QString m_path;
    QString m_error;
    int m_joinTimeMs = kJoinTimeMs;
};

} // namespace zedur
