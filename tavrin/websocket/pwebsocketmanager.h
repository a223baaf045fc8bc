#pragma once

#include "psingleton.h"
#include "wyxhttpcommon.h"
#include "wyxhttpcourse.h"

#include <QJsonObject>
#include <QObject>

class QTimer;

namespace KX {
class WebSocketListener;

enum WSUserStatus {
    WS_STATUS_OUT_OF_CLASSROOM = 2,
    WS_STATUS_IN_CLASSROOM = 3,
};
} // namespace KX

// Holds the push connection of the signed-in user and turns the server's numbered messages into
// typed signals.
class PWebSocketManager : public QObject, public PSingleton<PWebSocketManager>
{
    Q_OBJECT
public:
    enum MessageId : quint16 {
        MSG_LOGIN = 100,
        MSG_LOGIN_NOTIFY = 101,
        MSG_KEEP_ALIVE = 102,
        MSG_LOGOUT = 103,
        MSG_USER_STATUS = 105,
        MSG_FORCE_LOGOUT = 150,
        MSG_SUPERVISION_ADDED = 160,
        MSG_SUPERVISION_REMOVED = 161,
        MSG_COUNTER = 163,
        MSG_COURSE_UPDATE = 164,
        MSG_COURSE_RELOAD = 165,
        MSG_NETDISK_FILE = 166,
        MSG_NETDISK_FILE_2 = 167,
    };

    explicit PWebSocketManager(QObject *parent = nullptr);

    void initConnection();
    void logout();
    void sendUserStatusChanged(KX::WSUserStatus status);

    KX::WebSocketListener *listener() const { return m_listener; }
    QTimer *reconnectTimer() const { return m_reconnectTimer; }
    // Single shot that starts the channel again after a refused start.
    QTimer *retryTimer() const { return m_retryTimer; }
    // While the channel keeps failing, the log tells the first failure and then the count at
    // most once per this interval (60000 ms).
    void setFailureLogInterval(int ms) { m_failureLogIntervalMs = ms; }

signals:
    void sigForceLogoutNotify();
    void sigLoginNotify(QJsonObject obj);
    void sigNetDiskFileUpdate(WYXHttp::FileInfo info);
    void sigSupervisionCourseAddedNotify(WYXHttp::MonitorCourseInfo info);
    void sigSupervisionCourseRemovedNotify(WYXHttp::MonitorCourseInfo info);
    void sigCourseNeedReload(int update_type, bool auto_reload);
    void sigPushCounterDataChanged(WYXHttp::PushCounterData info);
    void sigCourseUpdate(int update_type, QJsonObject obj);

public slots:
    void onConnected();
    void onDisConnected();
    void onMessageReceived(uint msgid, QString msg);
    void onError(uint code);
    void onKeepAliveTimeout();
    void onReconnectTimeout();
    void slotEnterRoom();
    void slotLeaveRoom();
    void onForceLogout();
    void onReconnectFailed();
    void onReconnectSucceed();
    void retryInitConnection();

private:
    void send(quint16 msgid, const QJsonObject &body);
    bool noteFailure();

    KX::WebSocketListener *m_listener = nullptr;
    QTimer *m_reconnectTimer = nullptr;
    QTimer *m_retryTimer = nullptr;
    int m_failures = 0; // failed attempts since the channel last stood
    qint64 m_failureLineMs = 0;
    int m_failureLogIntervalMs = 60000;
};
