/*
 * Starts, stops and restarts the reliable_* push channel and passes its callbacks on as Qt
 * signals. A start goes through Connect, which hands this object to the channel as the receiver of
 * events; reconnect and destroyAndReconncet wrap it and report the result by signal. The state and
 * the user's status each have their own mutex, because the channel's thread uses them as well as
 * the owner. The endpoint has to be set before a start, since Connect reads host and port only
 * then.
 */
#include "websocketlistener.h"

#include "ploginmanager.h"
#include "wyxlog.h"

#include <cstdio>

namespace KX {

void logFunc(int level, const char *msg)
{
    LOG_DEBUG(QStringLiteral("level=%1,msg=%2").arg(level).arg(QString::fromUtf8(msg)));
}

WebSocketListener::WebSocketListener(const QString &endpoint, QObject *parent) : QObject(parent)
{
    setEndpoint(endpoint);
}

// Splits at the last colon and drops slashes from the port: "host:8443/" gives "host" and "8443".
// Without a colon the whole text is the host and the port stays empty.
void WebSocketListener::setEndpoint(const QString &endpoint)
{
    m_host.clear();
    m_port.clear();
    const int colon = endpoint.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        m_host = endpoint.left(colon);
        m_port = endpoint.mid(colon + 1);
        m_port.remove(QLatin1Char('/'));
    } else {
        m_host = endpoint;
    }
}

WebSocketListener::~WebSocketListener()
{
    // The channel must not call back into a listener that is gone.
    reliable_destroy();
}

QString WebSocketListener::sessionParts()
{
    const auto info = PLoginManager::getInstance()->getInfo();
    return QStringLiteral("PLoginManager::getInstance()->getInfo().phone=%1").arg(WYX::debugString(info.phone))
         + QLatin1Char(',')
         + QStringLiteral("PLoginManager::getInstance()->getInfo().uid=%1").arg(WYX::debugString(info.uid));
}

bool WebSocketListener::Connect()
{
    setState(Connecting);
    bool ok = false;
    const uint port = m_port.toUInt(&ok);
    // A port that is empty, not a number or above 65535 is passed as 0, so "70000" becomes 0
    // rather than being cut to 16 bits.
    const int ret = reliable_init(this, &logFunc, m_host.toUtf8().constData(),
                                  ok && port <= 0xFFFF ? static_cast<unsigned short>(port) : 0);
    if (ret != 0 || !m_restartsQuiet)
        LOG_INFO(QStringLiteral("WebSocketListener::Connect():reliable_init=>:") + sessionParts()
                 + QStringLiteral(",ret=%1").arg(WYX::debugString(ret)));
    if (ret == 0)
        return true;
    // A result of -1 also tears the channel down; other failures only put the state back to Idle.
    if (ret == -1) {
        disconnect();
        return false;
    }
    setState(Idle);
    return false;
}

void WebSocketListener::disconnect()
{
    reliable_destroy();
    setState(Idle);
    LOG_INFO(QStringLiteral("WebSocketListener::disconnect():reliable_destroy()=>:") + sessionParts());
}

void WebSocketListener::destroyAndReconncet()
{
    // When the channel does not report a clean stop, no start is tried, the state stays as it was
    // and neither result signal is sent.
    if (reliable_destroy() == 0) {
        setState(Reconnecting);
        if (Connect())
            emit reconnectSucceed();
        else
            emit reconnectFailed();
    }
    if (!m_restartsQuiet)
        LOG_INFO(QStringLiteral("WebSocketListener::destroyAndReconncet():reliable_destroy()=>:") + sessionParts());
}

void WebSocketListener::reconnect()
{
    setState(Reconnecting);
    if (Connect())
        emit reconnectSucceed();
    else
        emit reconnectFailed();
}

void WebSocketListener::setStatus(int status)
{
    // The status is only stored here; the channel fetches it later through on_status_request.
    std::lock_guard<std::mutex> lock(m_statusLock);
    m_status = status;
}

int WebSocketListener::setToken(const char *data, int length)
{
    return reliable_set_token(reinterpret_cast<const unsigned char *>(data), length < 0 ? 0u : unsigned(length));
}

bool WebSocketListener::isIdle() const { return state() == Idle; }

int WebSocketListener::state() const
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_state;
}

bool WebSocketListener::isState(int s) const { return state() == s; }

void WebSocketListener::setState(int s)
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_state = s;
}

void WebSocketListener::on_connected(unsigned int result)
{
    // The state changes before the signal, so a directly connected slot already sees Connected.
    setState(Connected);
    emit connected(result);
}

void WebSocketListener::on_disconnected()
{
    setState(Idle);
    emit disconnected();
}

void WebSocketListener::on_reconnected(unsigned int notify_code) { emit reconnected(notify_code); }

void WebSocketListener::on_error(unsigned int code)
{
    // Other error codes leave the state alone and are only passed on.
    if (code == RELIABLE_PROTOCOL_REFUSED)
        setState(Idle);
    emit error(code);
}

void WebSocketListener::on_message(unsigned short msgid, const char *data, unsigned int)
{
    emit messageReceived(msgid, QString::fromUtf8(data ? data : ""));
}

void WebSocketListener::on_status_request(char *buffer, unsigned int size, unsigned short *length)
{
    if (!buffer || size == 0)
        return;
    int status = 0;
    {
        std::lock_guard<std::mutex> lock(m_statusLock);
        status = m_status;
    }
    // Never more than the buffer the channel hands over.
    const int written = std::snprintf(buffer, size, "{\"status\":%d}", status);
    // snprintf returns the length the full text needs, not what fitted: {"status":3} needs 12, so
    // a buffer of 8 gives a length of 7 plus the end mark.
    const int len = written < 0 ? 0 : qMin(written, int(size) - 1);
    buffer[len] = '\0';
    if (length)
        *length = static_cast<unsigned short>(len);
}

} // namespace KX
