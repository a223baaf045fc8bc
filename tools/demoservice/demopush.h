#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QSslSocket;
class QTcpSocket;
class TestCertificates;
class TlsTestServer;

// The push channel of the demo service: the reliable channel's frames (2-byte id, 4-byte length,
// body, big-endian) over TLS. A client logs in with message 100 carrying the session token the
// API issued; a wrong token ends that login (frame 0xFFFE). Message 103 logs out.
class DemoPush : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kLogin = 100;
    static constexpr quint16 kLoginNotify = 101;
    static constexpr quint16 kKeepAlive = 102;
    static constexpr quint16 kLogout = 103;
    static constexpr quint16 kTokenFrame = 0xFFF0;
    static constexpr quint16 kHeartbeatFrame = 0xFFF1;
    static constexpr quint16 kLoginEndedFrame = 0xFFFE;

    using TokenCheck = std::function<bool(const QString &token)>;

    DemoPush(const TestCertificates &certs, const TokenCheck &check, QObject *parent = nullptr);

    bool listen();
    quint16 port() const;
    QString errorString() const;

    // Sends a message to every logged-in client; how many got it.
    int send(quint16 id, const QByteArray &body);
    int loggedInCount() const;

    static QByteArray encode(quint16 id, const QByteArray &body);

signals:
    // Every frame a client sent but heartbeats, for the request log.
    void frameReceived(quint16 id, const QByteArray &body);

private:
    struct Client
    {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        bool loggedIn = false;
    };

    void prune();
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void onFrame(Client &client, quint16 id, const QByteArray &body);

    TlsTestServer *m_server;
    TokenCheck m_check;
    QList<Client> m_clients;
};
