#pragma once

#include "reliable.h"
#include "reliableframes.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QSslSocket;
class QTimer;

namespace zedur {

struct ReliableTiming
{
    int heartbeatMs = 10000;
    int reconnectAttempts = 5;
    int reconnectIntervalMs = 1000;
    int connectTimeoutMs = 5000;
    int maxReconnectIntervalMs = 30000;
    int failureLogIntervalMs = 60000;
};

// The failed attempts since the channel last stood, kept across a stop and start of the channel
// so that a channel started again by its owner goes on backing off.
struct ReliableFailures
{
    int count = 0;
    qint64 lastFailureMs = 0; // monotonic clock
    qint64 lastLineMs = 0;    // when the log last told of them
};

// Lives on the channel's own thread; every sink call is made from there.
class ReliableChannel : public QObject
{
    Q_OBJECT
public:
    ReliableChannel(IReliableEvent *sink, void (*log)(int, const char *), const QString &host,
                    quint16 port, const ReliableTiming &timing);

public slots:
    void start();
    void stop();
    void setToken(const QByteArray &token);
    void send(quint16 msgid, const QByteArray &body);

private:
    void connectNow();
    void onConnected();
    void onDisconnected();
    void onReadyRead();
    void onConnectTimeout();
    void attemptFailed();
    void sendHeartbeat();
    void writeFrame(quint16 msgid, const QByteArray &body);
    void lost(bool attemptFailed);
    void fail(unsigned int code);
    void log(int level, const QString &text);
    void noteFailure(const QString &why);
    int retryDelayMs() const;

    IReliableEvent *m_sink;
    void (*m_log)(int, const char *);
    QString m_host;
    quint16 m_port;
    ReliableTiming m_timing;
    QSslSocket *m_socket = nullptr;
    QTimer *m_heartbeat = nullptr;
    QTimer *m_retry = nullptr;
    QTimer *m_connectTimer = nullptr;
    QByteArray m_token;
    QString m_connectError; // why the running attempt failed, for the log
    ReliableFrameReader m_frames;
    int m_attempt = 0;   // reconnect attempts of the current series; 0 while connected
    bool m_everConnected = false;
    bool m_stopped = false;
    bool m_attemptRunning = false; // a connect and handshake is under way
};

} // namespace zedur
