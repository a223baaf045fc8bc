/*
 * Turns a TLS byte stream into recorded frames and writes frames back to the one client it keeps.
 * A new connection replaces the former one and starts with an empty buffer; arriving bytes gather
 * there until whole frames can be cut off, stored and announced by signal. listen() must succeed
 * before port() gives the bound port.
 */
#include "pushtestserver.h"

#include "tlstestserver.h"

#include <QtEndian>

PushTestServer::PushTestServer(TestCertificates::Authority authority, QObject *parent)
    : QObject(parent), m_server(new TlsTestServer(TestCertificates::get(authority), this))
{
    connect(m_server, &QTcpServer::newConnection, this, &PushTestServer::onNewConnection);
}

bool PushTestServer::listen(quint16 port)
{
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return false;
    m_port = m_server->serverPort();
    return true;
}

void PushTestServer::close()
{
    m_server->close();
    dropClient();
}

QList<PushTestServer::Frame> PushTestServer::framesWithId(quint16 id) const
{
    QList<Frame> out;
    for (const Frame &f : m_frames)
        if (f.id == id)
            out << f;
    return out;
}

// Big-endian header of 6 bytes, then the body: id 100 with body "{}" gives 00 64 00 00 00 02 7B
// 7D.
QByteArray PushTestServer::encode(quint16 id, const QByteArray &body)
{
    QByteArray bytes(6, '\0');
    qToBigEndian<quint16>(id, reinterpret_cast<uchar *>(bytes.data()));
    qToBigEndian<quint32>(quint32(body.size()), reinterpret_cast<uchar *>(bytes.data()) + 2);
    return bytes + body;
}

void PushTestServer::sendFrame(quint16 id, const QByteArray &body) { sendRaw(encode(id, body)); }

void PushTestServer::sendRaw(const QByteArray &bytes)
{
    if (m_client) {
        m_client->write(bytes);
        m_client->flush();
    }
}

void PushTestServer::dropClient()
{
    if (m_client) {
        m_client->abort();
        m_client->deleteLater();
        m_client.clear();
    }
}

void PushTestServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        dropClient();
        m_client = socket;
        // Half a frame left by the former client would shift every header of the new one.
        m_buffer.clear();
        ++m_connections;
        connect(socket, &QTcpSocket::readyRead, this, &PushTestServer::onReadyRead);
        emit clientConnected();
    }
}

void PushTestServer::onReadyRead()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (socket != m_client)
        return;
    m_buffer += socket->readAll();
    while (m_buffer.size() >= 6) {
        const auto *head = reinterpret_cast<const uchar *>(m_buffer.constData());
        const quint16 id = qFromBigEndian<quint16>(head);
        const quint32 length = qFromBigEndian<quint32>(head + 2);
        // The body is still incomplete: keep the header buffered and retry at the next readyRead.
        // A length of 10 needs 16 bytes.
        if (quint32(m_buffer.size() - 6) < length)
            return;
        Frame frame{id, m_buffer.mid(6, int(length))};
        m_buffer.remove(0, 6 + int(length));
        m_frames << frame;
        emit frameReceived(frame.id, frame.body);
    }
}
