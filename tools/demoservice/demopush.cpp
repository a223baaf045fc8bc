/*
 * Takes in TLS connections, cuts their bytes into frames and keeps a login flag for each.
 * onFrame() sets or clears that flag as the token check decides, and send() writes only to
 * connections whose flag is set. A refused token clears the flag, sends the login-ended frame and
 * closes the connection. Entries whose socket is gone stay in m_clients until prune() runs on the
 * next send or new connection.
 */
#include "demopush.h"

#include "tlstestserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>
#include <QtEndian>

namespace {
constexpr int kHeaderSize = 6;
constexpr quint32 kMaxBody = 1024 * 1024;
} // namespace

DemoPush::DemoPush(const TestCertificates &certs, const TokenCheck &check, QObject *parent)
    : QObject(parent), m_server(new TlsTestServer(certs, this)), m_check(check)
{
    connect(m_server, &QTcpServer::newConnection, this, &DemoPush::onNewConnection);
}

bool DemoPush::listen() { return m_server->listen(QHostAddress::LocalHost); }

quint16 DemoPush::port() const { return m_server->serverPort(); }

QString DemoPush::errorString() const { return m_server->errorString(); }

QByteArray DemoPush::encode(quint16 id, const QByteArray &body)
{
    QByteArray bytes(kHeaderSize, '\0');
    qToBigEndian<quint16>(id, reinterpret_cast<uchar *>(bytes.data()));
    qToBigEndian<quint32>(quint32(body.size()), reinterpret_cast<uchar *>(bytes.data()) + 2);
    return bytes + body;
}

int DemoPush::send(quint16 id, const QByteArray &body)
{
    prune();
    int sent = 0;
    for (Client &c : m_clients) {
        if (c.socket && c.loggedIn) {
            c.socket->write(encode(id, body));
            ++sent;
        }
    }
    return sent;
}

int DemoPush::loggedInCount() const
{
    int n = 0;
    // Dead entries are skipped here because a const method cannot prune them.
    for (const Client &c : m_clients)
        n += c.socket && c.loggedIn ? 1 : 0;
    return n;
}

void DemoPush::prune()
{
    for (int i = m_clients.size() - 1; i >= 0; --i)
        if (!m_clients.at(i).socket)
            m_clients.removeAt(i);
}

void DemoPush::onNewConnection()
{
    prune();
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_clients.append(Client{socket, QByteArray(), false});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Removed from the list only later (see prune): a frame handler may be running for it.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void DemoPush::onReadyRead(QTcpSocket *socket)
{
    for (Client &client : m_clients) {
        if (client.socket != socket)
            continue;
        client.buffer += socket->readAll();
        while (client.buffer.size() >= kHeaderSize) {
            const auto *head = reinterpret_cast<const uchar *>(client.buffer.constData());
            const quint16 id = qFromBigEndian<quint16>(head);
            const quint32 length = qFromBigEndian<quint32>(head + 2);
            if (length > kMaxBody) {
                socket->abort();
                return;
            }
            if (quint32(client.buffer.size() - kHeaderSize) < length)
                return;
            const QByteArray body = client.buffer.mid(kHeaderSize, int(length));
            client.buffer.remove(0, kHeaderSize + int(length));
            onFrame(client, id, body);
            // onFrame() may have begun to close the connection; frames still in the buffer are
            // then left alone, so a login that follows a refused token does not count.
            if (!client.socket || client.socket->state() != QAbstractSocket::ConnectedState)
                return;
        }
        return;
    }
}

void DemoPush::onFrame(Client &client, quint16 id, const QByteArray &body)
{
    if (id == kHeartbeatFrame)
        return;
    // Emitted before the frame is judged, so refused logins and unknown ids are reported too.
    emit frameReceived(id, body);
    // The body is the bare token, not JSON. A right one changes nothing: it does not log in a
    // connection that has not sent kLogin.
    if (id == kTokenFrame) {
        // The channel's own copy of the token: a wrong one ends the connection's login.
        if (!m_check(QString::fromUtf8(body))) {
            client.loggedIn = false;
            client.socket->write(encode(kLoginEndedFrame, QByteArray()));
            client.socket->disconnectFromHost();
        }
        return;
    }
    const QJsonObject obj = QJsonDocument::fromJson(body).object();
    if (id == kLogin) {
        // A body that is not a JSON object yields an empty token, which goes to the check like any
        // other.
        const bool ok = m_check(obj.value(QStringLiteral("token")).toString());
        client.loggedIn = ok;
        if (!ok) {
            client.socket->write(encode(kLoginEndedFrame, QByteArray()));
            // disconnectFromHost() first lets the frame just written go out, where abort() would
            // drop it.
            client.socket->disconnectFromHost();
            return;
        }
        client.socket->write(
            encode(kLoginNotify, QJsonDocument(QJsonObject{{QStringLiteral("code"), 0}}).toJson(QJsonDocument::Compact)));
    } else if (id == kLogout) {
        // The connection stays open, so the client can log in on it again.
        client.loggedIn = false;
    }
}
