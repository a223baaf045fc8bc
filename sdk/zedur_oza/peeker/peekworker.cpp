/*
 * Runs one TLS connection to the peek server on the event loop of its thread. Once the handshake
 * is done the watched users are sent, and incoming bytes are cut into messages for the filter and
 * the event receiver. A non-null m_socket marks a live attempt, m_connected a finished handshake.
 * Closing clears m_socket before the socket is disposed of, so a late signal finds nothing to do.
 */
#include "peekworker.h"

#include "peekwire.h"

#include <QSslSocket>

namespace zedur {

void PeekWorker::start(quint32 uid, const QString &host, quint16 port, const QVector<qint32> &uids,
                       MultiSdk::IPeekerFilter *filter)
{
    m_uid = uid;
    m_watched = uids;
    m_filter = filter;
    // Bytes left from an earlier connection would be taken for the start of a frame.
    m_frames.clear();
    m_socket = new QSslSocket(this);
    // Pictures of other people's classes travel here: the server is checked like every other.
    m_socket->setPeerVerifyMode(QSslSocket::VerifyPeer);
    connect(m_socket, &QSslSocket::encrypted, this, &PeekWorker::onEncrypted);
    connect(m_socket, &QSslSocket::readyRead, this, &PeekWorker::onReadyRead);
    connect(m_socket, &QSslSocket::disconnected, this, &PeekWorker::onGone);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (!m_socket)
            return;
        if (!m_connected) {
            // The connection was never made: said once, through the connect notification.
            QSslSocket *socket = m_socket;
            m_socket = nullptr;
            socket->deleteLater();
            // ConnectionRefusedError has the value 0 and goes out as 1, because 0 means connected.
            if (m_event)
                m_event->on_connect_notify(unsigned(error) + 1);
            return;
        }
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            onGone();
    });
    m_socket->connectToHostEncrypted(host, port);
}

void PeekWorker::update(bool flush, const QVector<qint32> &uids)
{
    // Before the handshake ends the list is only stored; onEncrypted then sends it in the start
    // message.
    m_watched = uids;
    if (m_socket && m_connected)
        m_socket->write(peekwire::encodeUpdate(flush, uids));
}

// A requested stop is silent: the socket's signals are cut before the abort, and m_streams is
// emptied without a report. With forget false the event receiver stays for the next start.
void PeekWorker::stop(bool forget)
{
    if (forget) {
        m_event = nullptr;
        m_filter = nullptr;
    }
    if (m_socket) {
        QSslSocket *socket = m_socket;
        m_socket = nullptr;
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
    m_connected = false;
    m_streams.clear();
    m_frames.clear();
}

void PeekWorker::onEncrypted()
{
    m_connected = true;
    m_socket->write(peekwire::encodeStart(m_uid, m_watched));
    if (m_event)
        m_event->on_connect_notify(0);
}

void PeekWorker::onReadyRead()
{
    if (!m_socket)
        return;
    m_frames.append(m_socket->readAll());
    quint16 id = 0;
    QByteArray body;
    for (;;) {
        const ReliableFrameReader::Result r = m_frames.next(id, body);
        if (r == ReliableFrameReader::NeedMore)
            return;
        peekwire::Message m;
        if (r == ReliableFrameReader::TooLarge || !peekwire::parse(id, body, &m)) {
            // A broken stream cannot be resynchronised: drop the connection.
            m_socket->abort();
            return;
        }
        switch (m.id) {
        case peekwire::Picture: {
            // Recorded even without a filter, so that onGone can report the stream as ended.
            m_streams.insert({m.uid, m.roomId});
            if (!m_filter)
                break;
            const int cw = peekwire::chromaSide(m.width);
            const int ch = peekwire::chromaSide(m.height);
            const auto *y = reinterpret_cast<const unsigned char *>(m.planes.constData());
            // The planes lie back to back: for 3 x 3, U starts at byte 9 and V at 13, with strides
            // 3, 2 and 2. They belong to m, which lasts for this round of the loop.
            const PeekVideoFrame frame{y, y + m.width * m.height, y + m.width * m.height + cw * ch,
                                       m.width, m.height, m.width, cw, cw};
            m_filter->on_video_frame(m.uid, m.roomId, &frame);
            break;
        }
        case peekwire::Stopped:
            m_streams.remove({m.uid, m.roomId});
            if (m_event)
                m_event->on_peek_stopped_notify(m.uid, m.roomId);
            break;
        case peekwire::WatchTaken:
            if (m_event)
                m_event->on_watch_list_notify();
            break;
        default:
            // A client's message from the server is as broken as any.
            m_socket->abort();
            return;
        }
        if (!m_socket)
            return; // a callback stopped the peek
    }
}

// Both the disconnected signal and the error handler lead here; the first call clears m_socket and
// a second returns at once.
void PeekWorker::onGone()
{
    if (!m_socket)
        return;
    QSslSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->deleteLater();
    m_connected = false;
    // Copied and emptied before the callbacks run; the stream ends are reported ahead of the
    // disconnect.
    const auto streams = m_streams;
    m_streams.clear();
    for (const auto &s : streams)
        streamEnded(s.first, s.second);
    if (m_event)
        m_event->on_disconnect_notify();
}

void PeekWorker::streamEnded(quint32 uid, quint32 roomId)
{
    if (m_event)
        m_event->on_peek_stopped_notify(uid, roomId);
}

} // namespace zedur
