/*
 * Keeps one TLS connection to a push server standing on a thread of its own and reports to the
 * caller's sink. The free functions at the end start and stop that thread under g_mutex and post
 * tokens and messages to it, so socket, timers and sink calls stay on it. A connect runs from
 * connectNow to onConnected, which sends the kept token and starts the heartbeat. Failed attempts
 * meet in attemptFailed and, like drops, go on to lost, which arms the next retry or ends the
 * channel through fail. The failure count lives outside the channel object, so the growing delay
 * survives a restart.
 */
#include "reliablechannel.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

namespace zedur {
namespace {
constexpr quint16 kTokenFrame = 0xFFF0;
constexpr quint16 kHeartbeatFrame = 0xFFF1;
constexpr quint16 kProtocolRefusedFrame = 0xFFFD;
constexpr quint16 kLoginEndedFrame = 0xFFFE;

QMutex g_mutex; // guards the globals below
QThread *g_thread = nullptr;
ReliableChannel *g_channel = nullptr;
// reliable_init copies this into the channel, so a change made while one is running counts from
// the next start.
ReliableTiming g_timing;

QMutex g_failureMutex; // guards g_failures; the channel's thread takes it, never with g_mutex
ReliableFailures g_failures;

// Hands out a copy, so callers can compute and log without holding the lock.
ReliableFailures failures()
{
    QMutexLocker locker(&g_failureMutex);
    return g_failures;
}
} // namespace

ReliableChannel::ReliableChannel(IReliableEvent *sink, void (*log)(int, const char *), const QString &host,
                                 quint16 port, const ReliableTiming &timing)
    : m_sink(sink), m_log(log), m_host(host), m_port(port), m_timing(timing)
{
}

// The callback runs on the channel's thread and the text lives only for the call, so a receiver
// that keeps it must copy it.
void ReliableChannel::log(int level, const QString &text)
{
    if (m_log)
        m_log(level, text.toUtf8().constData());
}

// Reached by a queued call, because the socket and the timers have to be created on the thread
// whose event loop serves them.
void ReliableChannel::start()
{
    // The token travels on this connection: TLS, with the server's certificate and name checked.
    m_socket = new QSslSocket(this);
    m_socket->setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_heartbeat = new QTimer(this);
    m_heartbeat->setInterval(m_timing.heartbeatMs);
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_connectTimer = new QTimer(this);
    m_connectTimer->setSingleShot(true);
    connect(m_socket, &QSslSocket::encrypted, this, &ReliableChannel::onConnected);
    connect(m_socket, &QSslSocket::disconnected, this, &ReliableChannel::onDisconnected);
    connect(m_socket, &QSslSocket::readyRead, this, &ReliableChannel::onReadyRead);
    // This only logs. Nothing tells the socket to ignore the errors, so with VerifyPeer the
    // handshake still fails and the attempt ends through the error or disconnect handler.
    connect(m_socket, qOverload<const QList<QSslError> &>(&QSslSocket::sslErrors), this,
            [this](const QList<QSslError> &errors) {
                QStringList texts;
                for (const QSslError &e : errors)
                    texts << e.errorString();
                log(3, QStringLiteral("tls refused:errors=%1").arg(texts.join(QLatin1Char(';'))));
            });
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        // A refused or unreachable connect, or a refused handshake, ends the attempt here.
        m_connectError = m_socket->errorString();
        // An error on a socket that is not yet unconnected is left to the disconnected signal;
        // attemptFailed does nothing if no attempt is running.
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            attemptFailed();
    });
    connect(m_heartbeat, &QTimer::timeout, this, &ReliableChannel::sendHeartbeat);
    connect(m_retry, &QTimer::timeout, this, &ReliableChannel::connectNow);
    connect(m_connectTimer, &QTimer::timeout, this, &ReliableChannel::onConnectTimeout);
    // Started again while the server keeps failing (its owner restarts it after a series): the
    // next attempt comes when the next retry would have. A start long after the last failure (a
    // new sign-in, say) begins a new series.
    const ReliableFailures failed = failures();
    const qint64 since = QDeadlineTimer::current().deadline() - failed.lastFailureMs;
    qint64 wait = 0;
    if (failed.count > 0 && since > qMax(m_timing.reconnectIntervalMs, m_timing.maxReconnectIntervalMs)) {
        QMutexLocker locker(&g_failureMutex);
        g_failures = ReliableFailures();
    } else if (failed.count > 0) {
        // With the default timing, five failures in a row give a delay of 16000 ms, so a start
        // 3000 ms after the last failure waits 13000 ms. A result of zero or less connects at
        // once.
        wait = retryDelayMs() - since;
    }
    if (wait > 0)
        m_retry->start(int(wait));
    else
        connectNow();
}

// The delay before the next attempt: the base interval, doubled for each failure after the first,
// up to the cap. With the defaults, one failure gives 1000 ms, two 2000, five 16000, and from six
// on 30000 instead of 32000. After a plain drop the count is 0 and the base interval applies. The
// arithmetic is 64-bit, so doubling cannot overflow before the cap cuts it.
int ReliableChannel::retryDelayMs() const
{
    const int failed = failures().count;
    qint64 delay = qMax(1, m_timing.reconnectIntervalMs);
    const qint64 cap = qMax<qint64>(delay, m_timing.maxReconnectIntervalMs);
    for (int i = 1; i < failed && delay < cap; ++i)
        delay *= 2;
    return int(qMin(delay, cap));
}

// The first failure of a series is told; then only a count, at most once per interval.
void ReliableChannel::noteFailure(const QString &why)
{
    const qint64 now = QDeadlineTimer::current().deadline();
    bool tell = false;
    int count = 0;
    {
        QMutexLocker locker(&g_failureMutex);
        count = ++g_failures.count;
        g_failures.lastFailureMs = now;
        // Failures that are not told still count, so the next line shows the full number since the
        // channel last stood.
        if (count == 1 || now - g_failures.lastLineMs >= m_timing.failureLogIntervalMs) {
            tell = true;
            g_failures.lastLineMs = now;
        }
    }
    if (!tell)
        return;
    // Logging happens after the lock is released, so the caller's log function never runs under
    // g_failureMutex.
    if (count == 1)
        log(2, QStringLiteral("connect failed:host=%1,port=%2,error=%3").arg(m_host).arg(m_port).arg(why));
    else
        log(2, QStringLiteral("connect still failing:host=%1,port=%2,failures=%3").arg(m_host).arg(m_port).arg(count));
}

void ReliableChannel::connectNow()
{
    if (m_stopped)
        return;
    // Half a frame left from the previous connection would shift the header of the first new
    // frame.
    m_frames.clear();
    // Within a series of failures this line stays silent; noteFailure does the telling then.
    if (failures().count == 0)
        log(1, QStringLiteral("connecting:host=%1,port=%2,attempt=%3").arg(m_host).arg(m_port).arg(m_attempt));
    m_attemptRunning = true;
    // The timer stops only in onConnected or when the attempt fails, so the limit covers the TCP
    // connect and the TLS handshake together.
    m_connectTimer->start(m_timing.connectTimeoutMs);
    m_socket->connectToHostEncrypted(m_host, m_port);
}

void ReliableChannel::onConnectTimeout()
{
    m_socket->abort();
    m_connectError = QStringLiteral("timed out");
    attemptFailed();
}

// Called from every road a connect attempt can fail by; only the first one counts.
void ReliableChannel::attemptFailed()
{
    if (!m_attemptRunning)
        return;
    // Cleared before lost() runs, so a second signal about the same attempt is not counted again.
    m_attemptRunning = false;
    m_connectTimer->stop();
    noteFailure(m_connectError.isEmpty() ? QStringLiteral("closed") : m_connectError);
    m_connectError.clear();
    lost(true);
}

// Runs when the handshake is complete, not on the bare TCP connect. The token is written first, so
// the server has it before a heartbeat or anything the sink sends in answer. On a later connection
// of the same channel the sink hears on_reconnected before on_connected.
void ReliableChannel::onConnected()
{
    m_attemptRunning = false;
    m_connectTimer->stop();
    // Kept before the reset, because the log line and on_reconnected both report it.
    const int attempts = m_attempt;
    m_attempt = 0;
    int failed = 0;
    {
        QMutexLocker locker(&g_failureMutex);
        failed = g_failures.count;
        g_failures = ReliableFailures();
    }
    log(1, QStringLiteral("connected:attempts=%1,failures=%2").arg(attempts).arg(failed));
    if (!m_token.isEmpty())
        writeFrame(kTokenFrame, m_token);
    m_heartbeat->start();
    if (m_everConnected)
        m_sink->on_reconnected(unsigned(attempts));
    m_everConnected = true;
    m_sink->on_connected(0);
}

void ReliableChannel::onDisconnected()
{
    m_heartbeat->stop();
    if (m_stopped)
        return;
    if (m_attemptRunning) { // the handshake never finished
        attemptFailed();
        return;
    }
    // Only a connection that had stood gets here, so on_disconnected is not reported for a failed
    // attempt.
    log(2, QStringLiteral("connection lost"));
    m_sink->on_disconnected();
    lost(false);
}

// A failed connect attempt or a drop: try again until the attempts of this series are used up.
void ReliableChannel::lost(bool attemptFailed)
{
    if (m_stopped)
        return;
    if (attemptFailed) {
        m_sink->on_error(RELIABLE_RECONNECT_FAILED);
        if (m_attempt == 0)
            m_attempt = 1; // the first connect counts as an attempt of the series
    }
    // With five attempts allowed, a first connect that fails sets m_attempt to 1 and arms attempt
    // 2; when attempt 5 fails, the series ends. After a drop, m_attempt goes from 0 to 1 and again
    // five attempts follow.
    if (m_attempt >= m_timing.reconnectAttempts) {
        // The failures themselves are told by noteFailure; a series ending is no news then.
        if (failures().count <= m_attempt)
            log(3, QStringLiteral("reconnect given up:attempts=%1").arg(m_attempt));
        fail(RELIABLE_GAVE_UP);
        return;
    }
    ++m_attempt;
    m_retry->start(retryDelayMs());
}

// Ends the channel for good; only reliable_destroy and a new reliable_init bring it back.
// m_stopped is set before abort, because abort can emit disconnected at once and onDisconnected
// must not take that for a drop and retry.
void ReliableChannel::fail(unsigned int code)
{
    m_stopped = true;
    m_heartbeat->stop();
    m_retry->stop();
    m_connectTimer->stop();
    m_socket->abort();
    m_sink->on_error(code);
}

void ReliableChannel::onReadyRead()
{
    m_frames.append(m_socket->readAll());
    quint16 msgid = 0;
    QByteArray body;
    // One read can hold several frames, or only part of one, which then stays buffered for the
    // next readyRead.
    while (true) {
        const ReliableFrameReader::Result result = m_frames.next(msgid, body);
        if (result == ReliableFrameReader::NeedMore)
            return;
        // The abort leads to onDisconnected, which tells the sink and arms the retry.
        if (result == ReliableFrameReader::TooLarge) {
            log(3, QStringLiteral("frame too large:length=%1").arg(m_frames.announcedLength()));
            m_socket->abort(); // a broken stream; reconnecting starts clean
            return;
        }
        // The two closing frames are handled here and are not passed to on_message; frames
        // buffered behind them are dropped.
        if (msgid == kLoginEndedFrame) {
            fail(RELIABLE_LOGIN_ENDED);
            return;
        }
        if (msgid == kProtocolRefusedFrame) {
            fail(RELIABLE_PROTOCOL_REFUSED);
            return;
        }
        // The sink gets a pointer into body, which the next turn of the loop overwrites, so it
        // must copy what it keeps.
        m_sink->on_message(msgid, body.constData(), quint32(body.size()));
        if (m_stopped)
            return;
    }
}

// The first heartbeat goes out one full interval after connecting, since the timer is only started
// there.
void ReliableChannel::sendHeartbeat()
{
    char status[64] = {};
    unsigned short length = 0;
    m_sink->on_status_request(status, sizeof status, &length);
    // The sink's length is capped at 63, so a larger value cannot make the copy run past the
    // 64-byte buffer.
    writeFrame(kHeartbeatFrame, QByteArray(status, qMin<int>(length, int(sizeof status) - 1)));
}

// The token is kept even while unconnected, and onConnected sends it on each new connection. If
// the connection already stands, it goes out at once as well.
void ReliableChannel::setToken(const QByteArray &token)
{
    m_token = token;
    if (m_socket && m_socket->isEncrypted())
        writeFrame(kTokenFrame, m_token);
}

// Messages are not kept for later: without an encrypted connection they are logged and dropped,
// unlike the token.
void ReliableChannel::send(quint16 msgid, const QByteArray &body)
{
    // After the channel has ended its socket is gone, whatever it still says of itself.
    if (!m_stopped && m_socket && m_socket->isEncrypted())
        writeFrame(msgid, body);
    else
        log(2, QStringLiteral("message dropped, not connected:msgid=%1").arg(msgid));
}

void ReliableChannel::writeFrame(quint16 msgid, const QByteArray &body)
{
    m_socket->write(ReliableFrameReader::encode(msgid, body));
}

// Ends the channel without a word to the sink.
void ReliableChannel::stop()
{
    m_stopped = true;
    if (m_socket) {
        m_heartbeat->stop();
        m_retry->stop();
        m_connectTimer->stop();
        // Cut before the wait and the abort, so neither can call back into the handlers and report
        // a lost connection.
        m_socket->disconnect(this);
        // What was sent before the stop still goes out (a logout message, say), within a bound.
        if (m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesToWrite() > 0)
            m_socket->waitForBytesWritten(1000);
        m_socket->abort();
    }
}

} // namespace zedur

using namespace zedur;

// The channel is built without a parent, since an object with one cannot be moved to another
// thread. The start call is queued and runs once the new thread's event loop is up, so a result of
// 0 says nothing yet about the connection.
int reliable_init(IReliableEvent *sink, void (*log)(int, const char *), const char *host, unsigned short port)
{
    if (!sink || !host || !*host || port == 0)
        return -2;
    QMutexLocker locker(&g_mutex);
    if (g_thread)
        return -1;
    g_thread = new QThread;
    g_thread->setObjectName(QStringLiteral("reliable"));
    g_channel = new ReliableChannel(sink, log, QString::fromUtf8(host), port, g_timing);
    g_channel->moveToThread(g_thread);
    // The channel is deleted as its own thread finishes, together with the socket and timers it
    // owns.
    QObject::connect(g_thread, &QThread::finished, g_channel, &QObject::deleteLater);
    g_thread->start();
    QMetaObject::invokeMethod(g_channel, &ReliableChannel::start, Qt::QueuedConnection);
    return 0;
}

int reliable_destroy()
{
    QThread *thread = nullptr;
    {
        QMutexLocker locker(&g_mutex);
        if (!g_thread)
            return 0;
        // Waits until stop has run. After that the timers are off and the socket's signals are
        // cut, so no further sink call follows.
        QMetaObject::invokeMethod(g_channel, &ReliableChannel::stop, Qt::BlockingQueuedConnection);
        thread = g_thread;
        g_thread = nullptr;
        g_channel = nullptr;
    }
    // The globals are already cleared and the lock released, so waiting for the thread does not
    // hold up other callers.
    thread->quit();
    thread->wait();
    delete thread;
    return 0;
}

int reliable_set_token(const unsigned char *data, unsigned int length)
{
    QMutexLocker locker(&g_mutex);
    if (!g_channel)
        return -1;
    // Copied before the call is posted, so the caller may release its buffer on return. A null
    // pointer gives an empty token.
    const QByteArray token(reinterpret_cast<const char *>(data), data ? int(length) : 0);
    QMetaObject::invokeMethod(g_channel, [channel = g_channel, token] { channel->setToken(token); },
                              Qt::QueuedConnection);
    return 0;
}

// A result of 0 means the message was posted to the channel's thread; whether a connection stands
// is decided there, in send.
int reliable_send_message(unsigned short msgid, unsigned char *data, unsigned int length)
{
    if (!data && length)
        return -2;
    QMutexLocker locker(&g_mutex);
    if (!g_channel)
        return -1;
    const QByteArray body(reinterpret_cast<const char *>(data), int(length));
    QMetaObject::invokeMethod(g_channel, [channel = g_channel, msgid, body] { channel->send(msgid, body); },
                              Qt::QueuedConnection);
    return 0;
}

// Values are taken over unchecked and reach a channel only through the next reliable_init.
void reliable_set_timing(int heartbeat_ms, int reconnect_attempts, int reconnect_interval_ms,
                         int connect_timeout_ms)
{
    QMutexLocker locker(&g_mutex);
    g_timing.heartbeatMs = heartbeat_ms;
    g_timing.reconnectAttempts = reconnect_attempts;
    g_timing.reconnectIntervalMs = reconnect_interval_ms;
    g_timing.connectTimeoutMs = connect_timeout_ms;
}

void reliable_set_backoff(int max_reconnect_interval_ms, int failure_log_interval_ms)
{
    QMutexLocker locker(&g_mutex);
    g_timing.maxReconnectIntervalMs = max_reconnect_interval_ms;
    g_timing.failureLogIntervalMs = failure_log_interval_ms;
}
