#pragma once

#include "reliable.h"

#include <QObject>
#include <QString>

#include <mutex>

namespace KX {

// The program's side of the push channel: starts and stops it, keeps its state and the user's
// status, and turns every callback of the channel's thread into a signal.
class WebSocketListener : public QObject, public IReliableEvent
{
    Q_OBJECT
public:
    enum State { Idle = 0, Connecting = 1, Reconnecting = 2, Connected = 3 };

    explicit WebSocketListener(const QString &endpoint, QObject *parent = nullptr);
    ~WebSocketListener() override;

    bool Connect();
    void disconnect();
    void destroyAndReconncet();
    void reconnect();
    void setStatus(int status);
    int setToken(const char *data, int length);

    bool isIdle() const;
    int state() const;
    bool isState(int state) const;
    void setState(int state);

    // The signed-in user's phone and id, as the channel's log lines carry them.
    static QString sessionParts();

    // host:port of the push server; takes effect at the next Connect.
    void setEndpoint(const QString &endpoint);
    QString host() const { return m_host; }
    QString port() const { return m_port; }
    // While the channel keeps failing, its owner's routine stop and start of it (after each
    // series of failed attempts) are no news: the lines that tell of them are left out. A start
    // that is refused is told all the same.
    void setRestartsQuiet(bool quiet) { m_restartsQuiet = quiet; }

    // IReliableEvent, called on the channel's thread.
    void on_connected(unsigned int result) override;
    void on_disconnected() override;
    void on_reconnected(unsigned int notify_code) override;
    void on_error(unsigned int code) override;
    void on_message(unsigned short msgid, const char *data, unsigned int length) override;
    void on_status_request(char *buffer, unsigned int size, unsigned short *length) override;

signals:
    void connected(uint result);
    void disconnected();
    void destroySucceed();
    void reconnected(uint notify_code);
    void reconnectFailed();
    void error(uint code);
    void messageReceived(uint msgid, QString msgData);
    void reconnectSucceed();

private:
    mutable std::mutex m_statusLock;
    int m_status = 0;
    mutable std::mutex m_stateLock;
    int m_state = Idle;
    QString m_host;
    QString m_port;
    bool m_restartsQuiet = false; // GUI thread only
};

void logFunc(int level, const char *msg);

} // namespace KX
