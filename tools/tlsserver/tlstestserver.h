#pragma once

#include "testcertificates.h"

#include <QTcpServer>

// A TCP server whose connections speak TLS with a test certificate; pending connections are
// QSslSocket objects whose handshake has started.
class TlsTestServer : public QTcpServer
{
    Q_OBJECT
public:
    TlsTestServer(const TestCertificates &certs, QObject *parent = nullptr);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    const TestCertificates &m_certs;
};
