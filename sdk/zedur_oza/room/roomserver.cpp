#include "roomserver.h"

#include "roomrequest.h"
#include "roomwire.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include <sys/socket.h>
#include <unistd.h>

namespace zedur {

class RoomServer::Connection : public RoomEndpoint
{
public:
    explicit Connection(QLocalSocket *socket) : socket(socket) {}
    void postEvent(const RoomEvent &event) override { send(WireMessage::fromEvent(event)); }
    void postRemoteFrame(quint32 uid, quint8 picId, std::shared_ptr<const FrameCopy> frame) override
    {
        send(WireMessage::fromFrame(WireMessage::RemoteFrame, uid, picId, frame->frame));
    }
    void send(const WireMessage &message)
    {
        const QByteArray frame = message.toFrame();
        if (socket && !frame.isEmpty())
            socket->write(frame);
    }

    QPointer<QLocalSocket> socket;
    QByteArray buffer;
    bool closing = false;
};

RoomServer::RoomServer(QObject *parent) : QObject(parent) {}

RoomServer::~RoomServer()
{
    for (auto &c : m_connections)
        m_hub.leave(c.get());
    if (m_server)
        m_server->close();
}

QString RoomServer::defaultSocketPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QStringLiteral("/tavrin-room.sock");
}

bool RoomServer::listen(const QString &path)
{
    {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500)) {
            m_error = QStringLiteral("a room server already listens at %1").arg(path);
            return false;
        }
    }
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        m_error = m_server->errorString();
        return false;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    m_path = path;
    connect(m_server, &QLocalServer::newConnection, this, &RoomServer::accept);
    return true;
}

void RoomServer::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        ucred peer{};
        socklen_t size = sizeof(peer);
        const int fd = int(socket->socketDescriptor());
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto connection = std::make_unique<Connection>(socket);
        Connection *c = connection.get();
        m_connections.push_back(std::move(connection));
        connect(socket, &QLocalSocket::readyRead, this, [this, c] {
            if (c->closing || !c->socket)
                return;
            c->buffer.append(c->socket->readAll());
            while (!c->closing && c->buffer.size() >= 4) {
                const int length = WireMessage::frameLength(reinterpret_cast<const unsigned char *>(c->buffer.constData()));
                if (length < 0) {
                    drop(c);
                    return;
                }
                if (c->buffer.size() - 4 < length)
                    break;
                const QByteArray message = c->buffer.mid(4, length);
                c->buffer.remove(0, 4 + length);
                handle(c, message);
            }
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, c] { drop(c); });
    }
}

void RoomServer::drop(Connection *c)
{
    if (c->closing)
        return;
    c->closing = true;
    m_hub.leave(c);
    if (c->socket) {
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
    RoomAnswer answer;
    switch (message->type) {
    case WireMessage::Join: {
        JoinRequest request;
        request.uid = message->number(1);
        request.groupId = message->number(2);
        request.nickName = message->blob(0).toStdString();
        request.groupName = message->blob(1).toStdString();
        request.roomData = message->blob(2).toStdString();
        answer.result = m_hub.join(c, message->number(0), request);
        break;
    }
    case WireMessage::Leave:
        answer.result = m_hub.leave(c) ? 0 : -1;
        break;
    case WireMessage::Request: {
        const std::optional<RoomRequest> request = message->toRequest();
        if (!request) {
            drop(c);
            return;
        }
        answer.result = m_hub.call(c, [&](RoomCore &core, quint32 uid, RoomDeliveries &out) {
            return applyRequest(core, uid, *request, out);
        });
        break;
    }
    case WireMessage::Query: {
        const std::optional<RoomQuery> query = message->toQuery();
        if (!query) {
            drop(c);
            return;
        }
        if (!m_hub.query(c, [&](const RoomCore &core, quint32 uid) { answer = answerQuery(core, uid, *query); })) {
            answer = RoomAnswer();
            answer.result = -2;
        }
        break;
    }
    case WireMessage::Frame: {
        const std::shared_ptr<const FrameCopy> frame = message->toFrame(0);
        if (!frame) {
            drop(c);
            return;
        }
        m_hub.relayFrame(c, quint8(message->number(0)), frame);
        return; // pictures get no reply
    }
    default:
        // Only the server sends replies, events and remote pictures.
        drop(c);
        return;
    }
    c->send(WireMessage::fromAnswer(message->seq, answer));
}

} // namespace zedur
