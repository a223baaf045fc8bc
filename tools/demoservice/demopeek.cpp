/*
 * Feeds synthetic video to TLS clients from one repeating timer. Bytes from a connection gather in
 * that client's buffer until a whole frame is there; onFrame() checks it, replaces the client's
 * watch list and wakes the timer, and each tick writes the pictures. A stop only adds the host to
 * m_stopped and leaves the watch lists alone, so a resume brings the pictures back without a word
 * from the client. Entries of m_clients outlive their sockets until prune() drops them, so
 * control() and tick() call it before they write.
 */
#include "demopeek.h"

#include "demoapi.h"
#include "demoscenario.h"
#include "tlstestserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSslSocket>
#include <QTimer>
#include <QtEndian>

#include <cstring>

namespace {
constexpr int kHeaderSize = 6;
constexpr quint32 kMaxBody = 64 * 1024;
constexpr quint16 kStart = 0x0101;
constexpr quint16 kUpdate = 0x0102;
constexpr quint16 kPicture = 0x0201;
constexpr quint16 kStopped = 0x0202;
constexpr quint16 kWatchTaken = 0x0203;
constexpr int kMaxWatched = 1024;
// A client that does not keep up loses pictures rather than piling them up.
constexpr qint64 kMaxBacklog = 8 * 1024 * 1024;

// The length counts the body alone, not the six header bytes: id 0x0203 with an empty body goes
// out as 02 03 00 00 00 00.
QByteArray frame(quint16 id, const QByteArray &body)
{
    QByteArray bytes(kHeaderSize, '\0');
    qToBigEndian<quint16>(id, reinterpret_cast<uchar *>(bytes.data()));
    qToBigEndian<quint32>(quint32(body.size()), reinterpret_cast<uchar *>(bytes.data()) + 2);
    return bytes + body;
}

void putU32(QByteArray &out, quint32 v)
{
    uchar b[4];
    qToBigEndian<quint32>(v, b);
    out.append(reinterpret_cast<const char *>(b), 4);
}

// Digits 0-9 as 3 × 5 bitmaps, one row per three bits.
constexpr quint16 kDigits[10] = {0x7B6F, 0x2492, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

// Bit 14 of a bitmap is its top left pixel, bit 0 its bottom right one. A digit takes four
// columns, the last a blank gap, so at scale 16 digits start 64 pixels apart. The characters must
// be 0 to 9, as they index kDigits directly.
void drawDigits(uchar *y, int stride, int left, int top, int scale, const QByteArray &digits)
{
    for (int d = 0; d < digits.size(); ++d) {
        const quint16 bits = kDigits[digits.at(d) - '0'];
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col) {
                if (!(bits & (1 << (14 - row * 3 - col))))
                    continue;
                const int x0 = left + (d * 4 + col) * scale;
                const int y0 = top + row * scale;
                for (int yy = y0; yy < y0 + scale; ++yy)
                    std::memset(y + yy * stride + x0, 235, size_t(scale));
            }
    }
}
} // namespace

DemoPeek::DemoPeek(const TestCertificates &certs, DemoScenario &scenario, QObject *parent)
    : QObject(parent), m_server(new TlsTestServer(certs, this)), m_scenario(scenario), m_timer(new QTimer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &DemoPeek::onNewConnection);
    m_timer->setInterval(kIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &DemoPeek::tick);
}

bool DemoPeek::listen() { return m_server->listen(QHostAddress::LocalHost); }

quint16 DemoPeek::port() const { return m_server->serverPort(); }

QString DemoPeek::errorString() const { return m_server->errorString(); }

void DemoPeek::addRoutes(DemoApi &api, DemoScenario &scenario)
{
    // The address is read from the scenario at each call, so it can be set after the route is
    // added; the scenario is held by reference and must outlive the route.
    api.addRoute("/course/monitor/addr", true, [&scenario](const DemoApi::Call &) {
        DemoApi::Result r;
        r.data = QJsonObject{{QStringLiteral("addr"), scenario.item(QStringLiteral("monitor_addr")).toString()}};
        return r;
    });
}

bool DemoPeek::control(const QByteArray &op, const QJsonObject &body, DemoHttp::Reply *reply)
{
    const bool stop = op == "peek/stop";
    if (!stop && op != "peek/resume")
        return false;
    const qint32 uid = body.value(QStringLiteral("uid")).toInt();
    int ended = 0;
    if (stop) {
        // Remembered even when nobody watches the host yet: a client that starts later gets no
        // pictures of it either, and no 0x0202 frame unless stop is called again.
        m_stopped.insert(uid);
        prune();
        for (Client &c : m_clients) {
            if (!c.started || !c.watched.contains(uid))
                continue;
            QByteArray b;
            putU32(b, quint32(uid));
            putU32(b, roomOf(uid));
            c.socket->write(frame(kStopped, b));
            ++ended;
        }
    } else {
        m_stopped.remove(uid);
    }
    const QJsonObject answer{{QStringLiteral("code"), 0},
                             {QStringLiteral("msg"), QStringLiteral("ok")},
                             {QStringLiteral("data"), QJsonObject{{QStringLiteral("ended"), ended}}}};
    *reply = DemoHttp::Reply::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
    return true;
}

QByteArray DemoPeek::pattern(quint32 uid, int frameNumber)
{
    const int cw = kWidth / 2, ch = kHeight / 2;
    QByteArray planes(kWidth * kHeight + 2 * cw * ch, Qt::Uninitialized);
    auto *y = reinterpret_cast<uchar *>(planes.data());
    // A diagonal ramp that slides to the right, so a live tile visibly moves.
    const int shift = frameNumber * 8;
    for (int row = 0; row < kHeight; ++row) {
        uchar *line = y + row * kWidth;
        // Brightness stays within 32 to 159, and the ramp repeats after 16 frames. The mask also
        // works for negative sums: at x 0, row 0, frame 1, -8 & 127 is 120, which gives 152.
        for (int x = 0; x < kWidth; ++x)
            line[x] = uchar(32 + ((x + row - shift) & 127));
    }
    // A bar that sweeps across, and the host's uid in large digits.
    const int bar = (frameNumber * 16) % kWidth;
    // The bar starts over every 40 frames and is cut at the right edge, or it would run on into
    // the next row: at frame 39 it starts at 624 and is 16 wide.
    for (int row = 300; row < 330; ++row)
        std::memset(y + row * kWidth + bar, 16, size_t(qMin(40, kWidth - bar)));
    drawDigits(y, kWidth, 40, 60, 16, QByteArray::number(uid));
    // The colour depends on the host, so neighbouring tiles differ.
    std::memset(y + kWidth * kHeight, int(64 + (uid * 37) % 128), size_t(cw * ch));
    // Both factors are odd, so two uids share a colour only when they are equal modulo 128; uid 1
    // gives 101 in the first colour plane and 155 in this one.
    std::memset(y + kWidth * kHeight + cw * ch, int(64 + (uid * 91) % 128), size_t(cw * ch));
    return planes;
}

void DemoPeek::prune()
{
    for (int i = m_clients.size() - 1; i >= 0; --i)
        if (!m_clients.at(i).socket)
            m_clients.removeAt(i);
    if (m_clients.isEmpty())
        m_timer->stop();
}

void DemoPeek::onNewConnection()
{
    prune();
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_clients.append(Client{socket, QByteArray(), {}, false});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Deletion waits for the event loop; it then empties the QPointer in the list, which is
        // what prune() goes by.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void DemoPeek::onReadyRead(QTcpSocket *socket)
{
    for (Client &client : m_clients) {
        if (client.socket != socket)
            continue;
        client.buffer += socket->readAll();
        while (client.buffer.size() >= kHeaderSize) {
            const auto *head = reinterpret_cast<const uchar *>(client.buffer.constData());
            const quint16 id = qFromBigEndian<quint16>(head);
            const quint32 length = qFromBigEndian<quint32>(head + 2);
            // Checked before waiting for the body, so a false length cannot make the buffer grow
            // towards it, and the casts to int below cannot overflow.
            if (length > kMaxBody) {
                socket->abort();
                return;
            }
            if (quint32(client.buffer.size() - kHeaderSize) < length)
                return;
            const QByteArray body = client.buffer.mid(kHeaderSize, int(length));
            client.buffer.remove(0, kHeaderSize + int(length));
            if (!onFrame(client, id, body)) {
                socket->abort();
                return;
            }
        }
        return;
    }
}

bool DemoPeek::onFrame(Client &client, quint16 id, const QByteArray &body)
{
    const auto *p = reinterpret_cast<const uchar *>(body.constData());
    int at = 0;
    QJsonObject logged;
    if (id == kStart) {
        if (body.size() < 4)
            return false;
        logged.insert(QStringLiteral("uid"), double(qFromBigEndian<quint32>(p)));
        at = 4;
    } else if (id == kUpdate) {
        if (body.size() < 1 || quint8(body.at(0)) > 1)
            return false;
        logged.insert(QStringLiteral("flush"), body.at(0) == 1);
        at = 1;
    } else {
        return false;
    }
    if (body.size() < at + 4)
        return false;
    const quint32 count = qFromBigEndian<quint32>(p + at);
    at += 4;
    // The bound comes first, so count * 4 cannot overflow. The rest must fit exactly: a start that
    // names 3 hosts has 4 + 4 + 12 = 20 bytes, an update 17.
    if (count > quint32(kMaxWatched) || quint32(body.size() - at) != count * 4)
        return false;
    QVector<qint32> uids;
    QJsonArray list;
    for (quint32 i = 0; i < count; ++i) {
        uids.append(qFromBigEndian<qint32>(p + at + 4 * i));
        list.append(uids.last());
    }
    logged.insert(QStringLiteral("uids"), list);
    // The new list replaces the old one whole, and an update without an earlier start is taken as
    // a start.
    client.watched = uids;
    client.started = true;
    // Written before tick() below, so the client has this answer ahead of the first picture for
    // its new list.
    client.socket->write(frame(kWatchTaken, QByteArray()));
    emit messageReceived(id == kStart ? "peek/start" : "peek/update",
                         QJsonDocument(logged).toJson(QJsonDocument::Compact));
    if (!m_timer->isActive())
        m_timer->start();
    tick(); // the first picture at once
    return true;
}

quint32 DemoPeek::roomOf(qint32 uid) const
{
    for (const QJsonValue &c : m_scenario.item(QStringLiteral("monitored_courses")).toArray()) {
        const QJsonObject o = c.toObject();
        if (o.value(QStringLiteral("host_uid")).toInt() == uid)
            return quint32(o.value(QStringLiteral("room_id")).toInt());
    }
    return 0;
}

void DemoPeek::tick()
{
    prune();
    ++m_frame;
    QHash<qint32, QByteArray> pictures; // one picture a host per tick, shared by every client
    for (Client &c : m_clients) {
        // Looked at once per client and tick, before its pictures are written, so the backlog can
        // pass the limit by one tick's worth. A picture frame is 345618 bytes, so about 24 fit
        // into the limit.
        if (!c.started || c.socket->bytesToWrite() > kMaxBacklog)
            continue;
        for (qint32 uid : c.watched) {
            if (uid <= 0 || m_stopped.contains(uid))
                continue;
            auto it = pictures.find(uid);
            if (it == pictures.end()) {
                QByteArray b;
                putU32(b, quint32(uid));
                putU32(b, roomOf(uid));
                b.append(char(kWidth >> 8)).append(char(kWidth & 0xFF));
                b.append(char(kHeight >> 8)).append(char(kHeight & 0xFF));
                it = pictures.insert(uid, frame(kPicture, b + pattern(quint32(uid), m_frame)));
            }
            c.socket->write(*it);
        }
    }
}
