#pragma once

#include "demohttp.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVector>

class DemoApi;
class DemoScenario;
class QSslSocket;
class QTcpSocket;
class QTimer;
class TestCertificates;
class TlsTestServer;

// The peek server of the supervision previews: over TLS, in the push channel's framing, a client
// starts with its uid and the hosts it watches (0x0101) and changes them later (0x0102); the
// server then sends every watched host a moving 640 × 360 I420 picture that shows the host's uid,
// 10 a second (0x0201), and the end of a stream (0x0202) when the control path stops it.
class DemoPeek : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 360;
    static constexpr int kIntervalMs = 100;

    DemoPeek(const TestCertificates &certs, DemoScenario &scenario, QObject *parent = nullptr);

    bool listen();
    quint16 port() const;
    QString errorString() const;

    // "/course/monitor/addr": the scenario's "monitor_addr", which start-up sets to this server.
    static void addRoutes(DemoApi &api, DemoScenario &scenario);
    // "peek/stop" and "peek/resume" with {"uid": n}; false when op is neither.
    bool control(const QByteArray &op, const QJsonObject &body, DemoHttp::Reply *reply);

    // One picture of the pattern, the planes without padding.
    static QByteArray pattern(quint32 uid, int frameNumber);

signals:
    // A client's start or update, as {"uid"|"flush", "uids"} for the request log.
    void messageReceived(const QByteArray &what, const QByteArray &json);

private:
    struct Client
    {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        QVector<qint32> watched;
        bool started = false;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    bool onFrame(Client &client, quint16 id, const QByteArray &body);
    void tick();
    quint32 roomOf(qint32 uid) const;
    void prune();

    TlsTestServer *m_server;
    DemoScenario &m_scenario;
    QTimer *m_timer;
    QList<Client> m_clients;
    QSet<qint32> m_stopped;
    int m_frame = 0;
};
