#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>

// A certificate authority and a server certificate for 127.0.0.1 and localhost, made with the
// openssl command at run time. The two authorities of get() are made once per process.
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
    // A new authority and server certificate kept in the given folder as "ca.pem", "server.pem"
    // and "server.key" (owner-only); the authority's key is removed once it has signed.
    static TestCertificates createIn(const QString &folder, const QString &caName);

    bool isValid() const { return !m_ca.isNull() && !m_server.isNull() && !m_key.isNull(); }
    QString error() const { return m_error; }
    QSslCertificate caCertificate() const { return m_ca; }
    QSslCertificate serverCertificate() const { return m_server; }
    QSslKey serverKey() const { return m_key; }
    // The authority's PEM file; empty for the authorities of get(), whose folder is gone.
    QString caFile() const { return m_caFile; }

    // Adds the trusted authority to the default TLS configuration; verification stays on.
    static bool trustInDefaultConfiguration();

private:
    TestCertificates(const QString &caName, const QString &folder);
    void make(const QString &caName, const QString &dir);

    QSslCertificate m_ca;
    QSslCertificate m_server;
    QSslKey m_key;
    QString m_error;
    QString m_caFile;
};
