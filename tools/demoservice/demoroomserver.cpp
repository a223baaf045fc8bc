/*
 * Sends end-of-class notices over one local socket and matches the replies to them by sequence
 * number. endRoom() enters a notice in m_pending, then writes it or queues it in m_unsent until
 * the connection stands; readReplies() takes it out again on its answer and closes the socket
 * after the last one. Connection errors and bad replies go through failPending(), which reports
 * each open notice as lost; none is sent again.
 */
#include "demoroomserver.h"

#include "demoroomticket.h"
#include "roomwire.h"

#include <QLocalSocket>
#include <QTextStream>

namespace {
void note(const QString &text) { QTextStream(stderr) << "demoservice: " << text << "\n"; }
} // namespace

DemoRoomServer::DemoRoomServer(const DemoRoomTicket &tickets, QObject *parent) : QObject(parent), m_tickets(tickets) {}

DemoRoomServer::~DemoRoomServer()
{
    // The socket is a child and dies in the QObject destructor, after the members here; a late
    // signal from it would run failPending() on them.
    if (m_socket)
        m_socket->disconnect(this);
}

void DemoRoomServer::endRoom(quint32 roomId)
{
    if (m_path.isEmpty())
        return;
    zedur::WireMessage message;
    message.type = zedur::WireMessage::EndRoom;
    message.seq = ++m_seq;
    message.numbers = {roomId};
    message.blobs = {m_tickets.signRoomEnd(roomId)};
    m_pending.insert(message.seq, roomId);
    const QByteArray frame = message.toFrame();
    if (m_socket && m_socket->state() == QLocalSocket::ConnectedState) {
        m_socket->write(frame);
        return;
    }
    m_unsent.append(frame);
    if (!m_socket)
        connectNow();
}

void DemoRoomServer::connectNow()
{
    m_socket = new QLocalSocket(this);
    m_buffer.clear();
    connect(m_socket, &QLocalSocket::connected, this, [this] {
        for (const QByteArray &frame : qAsConst(m_unsent))
            m_socket->write(frame);
        m_unsent.clear();
    });
    connect(m_socket, &QLocalSocket::readyRead, this, &DemoRoomServer::readReplies);
    connect(m_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError error) {
        failPending(error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError
                        ? QStringLiteral("no room server listens there")
                        : m_socket->errorString());
    });
    connect(m_socket, &QLocalSocket::disconnected, this, [this] { failPending(QStringLiteral("it closed the connection")); });
    // This may connect or fail before it returns, so the handlers are in place first.
    m_socket->connectToServer(m_path);
}

void DemoRoomServer::readReplies()
{
    m_buffer.append(m_socket->readAll());
    while (m_buffer.size() >= 4) {
        const int length = zedur::WireMessage::frameLength(reinterpret_cast<const unsigned char *>(m_buffer.constData()));
        // Without a usable length the start of the next frame is unknown, so the connection is
        // given up.
        if (length < 0 || length > zedur::WireMessage::kMaxCommandMessage) {
            failPending(QStringLiteral("it sent a frame out of bounds"));
            return;
        }
        if (m_buffer.size() - 4 < length)
            return;
        const std::optional<zedur::WireMessage> reply = zedur::WireMessage::parse(m_buffer.mid(4, length));
        m_buffer.remove(0, 4 + length);
        if (!reply || reply->type != zedur::WireMessage::Reply || !m_pending.contains(reply->seq)) {
            failPending(QStringLiteral("it sent what was not a reply to a notice"));
            return;
        }
        const quint32 roomId = m_pending.take(reply->seq);
        emit roomEnded(roomId, int(reply->number(0)), int(reply->number(2)));
        // Looked at after the signal, as a slot may have called endRoom() and put a new notice on
        // this connection.
        if (m_pending.isEmpty() && m_unsent.isEmpty()) {
            closeQuietly();
            return;
        }
    }
}

void DemoRoomServer::closeQuietly()
{
    QLocalSocket *socket = std::exchange(m_socket, nullptr);
    if (!socket)
        return;
    // Cut off first, or the disconnected signal would end up in failPending().
    socket->disconnect(this);
    socket->disconnectFromServer();
    socket->deleteLater();
    m_buffer.clear();
}

void DemoRoomServer::failPending(const QString &why)
{
    QLocalSocket *socket = m_socket;
    if (!socket)
        return;
    // The state is reset before the signals below, so a slot may call endRoom() at once and open a
    // new connection. The socket is deleted later because this can run inside one of its own
    // signals.
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    m_unsent.clear();
    m_buffer.clear();
    const QMap<quint32, quint32> lost = std::exchange(m_pending, {});
    if (!lost.isEmpty())
        note(QStringLiteral("the room server at %1 was not told that %2 class(es) ended: %3").arg(m_path).arg(lost.size()).arg(why));
    for (quint32 roomId : lost)
        emit roomEnded(roomId, -1, 0);
}
