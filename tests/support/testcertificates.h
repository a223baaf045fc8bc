#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

// A certificate authority and a server certificate for 127.0.0.1 and localhost, made with the
// openssl command at test time. Each authority is made once per process.
class TestCertificates
{
public:
    enum Authority {
        // The authority that tests trust through the client's CA list.
        Trusted,
        // A second, unrelated authority that nobody trusts.
        Untrusted,
    };

    static const TestCertificates &get(Authority authority);

    bool isValid() const { return !m_ca.isNull() && !m_server.isNull() && !m_key.isNull(); }
    QString error() const { return m_error; }
    QSslCertificate caCertificate() const { return m_ca; }
    QSslCertificate serverCertificate() const { return m_server; }
    QSslKey serverKey() const { return m_key; }

    // Adds the trusted authority to the default TLS configuration; verification stays on.
    static bool trustInDefaultConfiguration();

private:
    explicit TestCertificates(const QString &caName);

    QSslCertificate m_ca;
    QSslCertificate m_server;
    QSslKey m_key;
    QString m_error;
};
