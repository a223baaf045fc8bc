/*
 * Wraps each accepted connection in a TLS socket that presents the test certificate, and queues it
 * while the handshake is still under way.
 */
#include "tlstestserver.h"

#include <QSslSocket>

// Only a reference to the certificates is kept, so they must outlive the server.
TlsTestServer::TlsTestServer(const TestCertificates &certs, QObject *parent)
    : QTcpServer(parent), m_certs(certs)
{
}

void TlsTestServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(m_certs.serverCertificate());
    socket->setPrivateKey(m_certs.serverKey());
    socket->setLocalCertificateChain({m_certs.serverCertificate()});
    // Clients are not asked for a certificate of their own.
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    // A client that rejects the certificate closes the socket; the server just lets it go.
    connect(socket, qOverload<const QList<QSslError> &>(&QSslSocket::sslErrors), socket,
            [socket](const QList<QSslError> &) { socket->abort(); });
    addPendingConnection(socket);
    socket->startServerEncryption();
}
