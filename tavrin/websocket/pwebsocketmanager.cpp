/*
 * Keeps the push channel to the server: logs in when the socket connects, reports classroom
 * status, and turns incoming messages into typed signals for the rest of the program. The listener
 * owns the connection and reports back through signals connected in the constructor. A start that
 * fails at once is repeated by a single-shot timer, while a lost connection is retried by a
 * repeating timer until the listener reports success or the user logs out. The failure count is
 * shared by the error and connect handlers and keeps the log short during long outages.
 */
#include "pwebsocketmanager.h"

#include "classroompresence.h"
#include "klocale.h"
#include "pcoursemanager.h"
#include "pjsonutils.h"
#include "ploginmanager.h"
#include "prequesdefines.h"
#include "serverconfig.h"
#include "websocketlistener.h"
#include "wyxlog.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QTimer>

namespace {
constexpr int kRetryMs = 2000;
constexpr int kPushServerEntry = 53;
} // namespace

PWebSocketManager::PWebSocketManager(QObject *parent) : QObject(parent)
{
    // This timer repeats, so reconnect is called every two seconds until the timer is stopped; the
    // retry timer below fires once and has to be started again for each attempt.
    m_reconnectTimer = new QTimer(this);
    m_reconnectTimer->setInterval(kRetryMs);
    m_retryTimer = new QTimer(this);
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setInterval(kRetryMs);
    connect(m_retryTimer, &QTimer::timeout, this, &PWebSocketManager::initConnection);
    m_listener = new KX::WebSocketListener(KX::ServerConfig::GetInstance().GetUrl(kPushServerEntry), this);
    connect(m_listener, &KX::WebSocketListener::connected, this, &PWebSocketManager::onConnected);
    connect(m_listener, &KX::WebSocketListener::disconnected, this, &PWebSocketManager::onDisConnected);
    connect(m_listener, &KX::WebSocketListener::messageReceived, this, &PWebSocketManager::onMessageReceived);
    connect(m_listener, &KX::WebSocketListener::error, this, &PWebSocketManager::onError);
    connect(m_listener, &KX::WebSocketListener::reconnectFailed, this, &PWebSocketManager::onReconnectFailed);
    connect(m_listener, &KX::WebSocketListener::reconnectSucceed, this, &PWebSocketManager::onReconnectSucceed);
    connect(m_reconnectTimer, &QTimer::timeout, m_listener, &KX::WebSocketListener::reconnect);
    // The course model hears of course changes from here and starts the classroom's timers
    // through here; the classroom tells of itself through slotEnterRoom and slotLeaveRoom.
    PCourseManager *courses = PCourseManager::getInstance();
    connect(this, &PWebSocketManager::sigCourseUpdate, courses, &PCourseManager::onCourseUpdate);
    // Signal to signal: counter data from the course model leaves through the same signal as
    // counter data pushed by the server, so receivers need only one connection.
    connect(courses, &PCourseManager::sigPushCounterDataChanged, this, &PWebSocketManager::sigPushCounterDataChanged);
}

// A false return arms the timer, which calls this method again after two seconds; the cycle ends
// when Connect returns true or logout stops the timer.
void PWebSocketManager::initConnection()
{
    if (!m_listener->Connect())
        m_retryTimer->start();
}

void PWebSocketManager::retryInitConnection() { m_retryTimer->start(); }

void PWebSocketManager::logout()
{
    // The session is over: no pending start or reconnect may bring the channel back for it.
    m_retryTimer->stop();
    m_reconnectTimer->stop();
    m_failures = 0;
    QJsonObject body;
    // JSON numbers are doubles here, which hold whole numbers exactly up to 2^53.
    body.insert(QStringLiteral("uid"), double(PLoginManager::getInstance()->getInfo().uid));
    // The logout message has to go out before the disconnect below, while there is still a channel
    // to carry it.
    send(MSG_LOGOUT, body);
    m_listener->disconnect();
}

void PWebSocketManager::send(quint16 msgid, const QJsonObject &body)
{
    // Kept in a named, non-const variable because the call takes a mutable pointer, which must
    // stay valid until the call returns.
    QByteArray bytes = QJsonDocument(body).toJson();
    reliable_send_message(msgid, reinterpret_cast<unsigned char *>(bytes.data()), unsigned(bytes.size()));
}

void PWebSocketManager::sendUserStatusChanged(KX::WSUserStatus status)
{
    QJsonObject body;
    body.insert(QStringLiteral("status"), int(status));
    const QByteArray text = QJsonDocument(body).toJson();
    send(MSG_USER_STATUS, body);
    LOG_DEBUG(QStringLiteral("doc.toJson()=%1").arg(WYX::debugString(text)));
}

void PWebSocketManager::onConnected()
{
    const auto info = PLoginManager::getInstance()->getInfo();
    QJsonObject login;
    login.insert(QStringLiteral("client_type"), 10);
    login.insert(QStringLiteral("reconnect"), 2);
    login.insert(QStringLiteral("token"), info.token);
    login.insert(QStringLiteral("uid"), double(info.uid));
    // Login goes first on a new connection, ahead of any status message; the listener then gets
    // the token of the same login info.
    send(MSG_LOGIN, login);
    const QByteArray token = info.token.toLocal8Bit();
    m_listener->setToken(token.constData(), token.size());
    LOG_INFO(QStringLiteral("PWebSocketManager connect successful"));
    if (m_failures > 0)
        LOG_INFO(QStringLiteral("failures=%1").arg(m_failures));
    // Cleared only after the count is logged. The next failure is then again the first of a series
    // and is told in full.
    m_failures = 0;
    // slotEnterRoom speaks only at the moment of entry, so a connection that comes up during a
    // class has to report the status again.
    if (KX::ClassroomPresence::current() != KX::ClassroomPresence::None) {
        m_listener->setStatus(KX::WS_STATUS_IN_CLASSROOM);
        sendUserStatusChanged(KX::WS_STATUS_IN_CLASSROOM);
    }
}

void PWebSocketManager::onDisConnected() { LOG_INFO(QStringLiteral("PWebSocketManager disconnect")); }

// Counts a failed attempt; true for the first of a series, which is told in full. Later ones are
// told as a count, at most once per interval.
bool PWebSocketManager::noteFailure()
{
    // A monotonic clock in milliseconds, so setting the system time does not disturb the interval.
    const qint64 now = QDeadlineTimer::current().deadline();
    if (++m_failures == 1) {
        m_failureLineMs = now;
        return true;
    }
    if (now - m_failureLineMs >= m_failureLogIntervalMs) {
        // The interval restarts at each line written, whether it was the full report or a count.
        m_failureLineMs = now;
        LOG_WARNING(QStringLiteral("ReconnectFailed failures=%1:").arg(m_failures) + KX::WebSocketListener::sessionParts());
    }
    return false;
}

// Working out quiet also counts the failure, since && reaches noteFailure only for
// RELIABLE_RECONNECT_FAILED; it must therefore run once per error. Of three such failures within
// one interval, the first is logged in full and the other two are silent. A RELIABLE_GAVE_UP after
// them is silent too, but is loud when no failure has been counted since the last connect.
void PWebSocketManager::onError(uint code)
{
    // A server that stays away would fill the log: its first failure is told, then a count.
    const bool quiet = (code == RELIABLE_RECONNECT_FAILED && !noteFailure())
                       || (code == RELIABLE_GAVE_UP && m_failures > 0);
    if (!quiet)
        LOG_ERROR(QStringLiteral("code=%1").arg(WYX::debugString(code)));
    switch (code) {
    case RELIABLE_GAVE_UP:
        // The quiet flag covers just this restart and is taken back right after, so that later
        // restarts are logged as usual.
        m_listener->setRestartsQuiet(quiet);
        m_listener->destroyAndReconncet();
        m_listener->setRestartsQuiet(false);
        if (!quiet)
            LOG_INFO(QStringLiteral("ReconnectFailedTooManyTimes info=>:") + KX::WebSocketListener::sessionParts());
        break;
    case RELIABLE_LOGIN_ENDED:
        emit sigForceLogoutNotify();
        break;
    case RELIABLE_RECONNECT_FAILED:
        if (!quiet)
            LOG_INFO(QStringLiteral("ReconnectFailed info=>:") + KX::WebSocketListener::sessionParts());
        break;
    default:
        LOG_WARNING(KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_WS_WRONG_VERSION")));
        break;
    }
}

void PWebSocketManager::onMessageReceived(uint msgid, QString msg)
{
    // Masking applies to the log line only; the parsing below uses the message as received.
    LOG_DEBUG(QStringLiteral("msgid=%1,msg=%2")
                  .arg(WYX::debugString(msgid), WYX::debugString(PRequesDefines::maskSecrets(msg))));
    const QJsonObject obj = PJsonUtils::parseFromByteArray(msg.toUtf8()).object();
    // The fallback covers a missing or non-numeric value: for update_type, a string gives 2. A
    // fraction such as 2.5 passes isDouble, but toInt then yields 0.
    auto intOr = [&obj](const char *key, int fallback) {
        const QJsonValue v = PJsonUtils::getJsonValue(obj, QString::fromLatin1(key), true);
        return v.isDouble() ? v.toInt() : fallback;
    };
    switch (msgid) {
    case MSG_LOGIN_NOTIFY:
        emit sigLoginNotify(obj);
        break;
    case MSG_FORCE_LOGOUT:
        emit sigForceLogoutNotify();
        break;
    case MSG_SUPERVISION_ADDED:
        emit sigSupervisionCourseAddedNotify(WYXHttp::MonitorCourseInfo::fromJson(obj));
        break;
    case MSG_SUPERVISION_REMOVED:
        emit sigSupervisionCourseRemovedNotify(WYXHttp::MonitorCourseInfo::fromJson(obj));
        break;
    case MSG_COUNTER:
        emit sigPushCounterDataChanged(WYXHttp::PushCounterData::fromJson(obj));
        break;
    case MSG_COURSE_UPDATE:
        emit sigCourseUpdate(intOr("update_type", 2),
                             PJsonUtils::getJsonValue(obj, QStringLiteral("course_info"), true).toObject());
        break;
    case MSG_COURSE_RELOAD: {
        const QJsonValue reload = PJsonUtils::getJsonValue(obj, QStringLiteral("auto_reload"), true);
        // Only a real JSON true asks for an automatic reload; a number, a string or a missing key
        // counts as false.
        emit sigCourseNeedReload(intOr("update_type", 2), reload.isBool() && reload.toBool());
        break;
    }
    case MSG_NETDISK_FILE:
    case MSG_NETDISK_FILE_2:
        emit sigNetDiskFileUpdate(
            WYXHttp::FileInfo::fromJson(PJsonUtils::getJsonValue(obj, QStringLiteral("file"), true).toObject()));
        break;
    // Other message ids are dropped here, with the debug line above as their only trace.
    default:
        break;
    }
}

void PWebSocketManager::onKeepAliveTimeout()
{
    QJsonObject body;
    // The token is read at each call, so a changed login is picked up without restarting anything.
    body.insert(QStringLiteral("token"), PLoginManager::getInstance()->getInfo().token);
    send(MSG_KEEP_ALIVE, body);
}

void PWebSocketManager::onReconnectTimeout() { m_listener->Connect(); }

void PWebSocketManager::slotEnterRoom()
{
    // The listener is given the status as well as the server; both must change together, here and
    // in slotLeaveRoom.
    m_listener->setStatus(KX::WS_STATUS_IN_CLASSROOM);
    sendUserStatusChanged(KX::WS_STATUS_IN_CLASSROOM);
}

void PWebSocketManager::slotLeaveRoom()
{
    m_listener->setStatus(KX::WS_STATUS_OUT_OF_CLASSROOM);
    sendUserStatusChanged(KX::WS_STATUS_OUT_OF_CLASSROOM);
}

void PWebSocketManager::onForceLogout() { emit sigForceLogoutNotify(); }

void PWebSocketManager::onReconnectFailed()
{
    // Starting a running QTimer begins its interval anew, so failures arriving faster than every
    // two seconds would keep putting off the next attempt.
    if (!m_reconnectTimer->isActive())
        m_reconnectTimer->start();
}

void PWebSocketManager::onReconnectSucceed() { m_reconnectTimer->stop(); }
