#pragma once

#include "testcertificates.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class TlsTestServer;

// A loopback push server speaking the reliable channel's frames (2-byte id, 4-byte length, body)
// over TLS with a test certificate. It records what clients send and can send, drop or refuse on
// command. Lives on the test thread.
class PushTestServer : public QObject
{
    Q_OBJECT
public:
    struct Frame
    {
        quint16 id = 0;
        QByteArray body;
    };

    explicit PushTestServer(TestCertificates::Authority authority = TestCertificates::Trusted,
                            QObject *parent = nullptr);

    bool listen(quint16 port = 0);
    void close();
    quint16 port() const { return m_port; }
    int connectionCount() const { return m_connections; }
    bool hasClient() const { return !m_client.isNull(); }

    QList<Frame> frames() const { return m_frames; }
    QList<Frame> framesWithId(quint16 id) const;
    void clearFrames() { m_frames.clear(); }

    void sendFrame(quint16 id, const QByteArray &body);
    void sendRaw(const QByteArray &bytes);
    void dropClient();

    static QByteArray encode(quint16 id, const QByteArray &body);

signals:
    void frameReceived(quint16 id, QByteArray body);
    void clientConnected();

private:
    void onNewConnection();
    void onReadyRead();

    TlsTestServer *m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_buffer;
    QList<Frame> m_frames;
    quint16 m_port = 0;
    int m_connections = 0;
};
