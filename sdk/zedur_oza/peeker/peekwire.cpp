/*
 * Turns the peek messages into framed bytes and back. Each encoder builds a big-endian body and
 * hands it to ReliableFrameReader::encode with the message id. In the other direction, parse takes
 * one body without its frame header and reads it front to back through a bounds-checked cursor.
 * Lengths must match exactly: a missing or surplus byte makes parse return false.
 */
#include "peekwire.h"

#include "reliableframes.h"

#include <QtEndian>

namespace zedur {
namespace peekwire {
namespace {

// A cursor over a body that it only references, so the bytes must outlive it.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}
    bool u8(quint8 *v) { return take(1, [&](const uchar *p) { *v = *p; }); }
    bool u16(quint16 *v) { return take(2, [&](const uchar *p) { *v = qFromBigEndian<quint16>(p); }); }
    bool u32(quint32 *v) { return take(4, [&](const uchar *p) { *v = qFromBigEndian<quint32>(p); }); }
    int left() const { return m_bytes.size() - m_pos; }
    int pos() const { return m_pos; }

private:
    // With too few bytes left neither the position nor the output changes, so reads can be chained
    // and stop at the first short one.
    template<typename F> bool take(int n, F f)
    {
        if (left() < n)
            return false;
        f(reinterpret_cast<const uchar *>(m_bytes.constData()) + m_pos);
        m_pos += n;
        return true;
    }
    const QByteArray &m_bytes;
    int m_pos = 0;
};

bool readUids(Reader &r, const QByteArray &body, QVector<qint32> *uids)
{
    quint32 count = 0;
    // The limit is tested before the multiplication, which keeps count * 4 at 4096 or less. A
    // count of 2 needs exactly 8 bytes left.
    if (!r.u32(&count) || count > quint32(kMaxWatched) || quint32(r.left()) != count * 4)
        return false;
    uids->clear();
    uids->reserve(int(count));
    const auto *p = reinterpret_cast<const uchar *>(body.constData()) + r.pos();
    for (quint32 i = 0; i < count; ++i)
        uids->append(qFromBigEndian<qint32>(p + 4 * i));
    return true;
}

void putU32(QByteArray &out, quint32 v)
{
    uchar b[4];
    qToBigEndian<quint32>(v, b);
    out.append(reinterpret_cast<const char *>(b), 4);
}

void putU16(QByteArray &out, quint16 v)
{
    uchar b[2];
    qToBigEndian<quint16>(v, b);
    out.append(reinterpret_cast<const char *>(b), 2);
}

QByteArray uidList(const QVector<qint32> &uids)
{
    QByteArray out;
    putU32(out, quint32(uids.size()));
    for (qint32 uid : uids)
        putU32(out, quint32(uid));
    return out;
}
} // namespace

bool parse(quint16 id, const QByteArray &body, Message *m)
{
    m->id = id;
    Reader r(body);
    switch (id) {
    case Start:
        return r.u32(&m->uid) && readUids(r, body, &m->uids);
    case Update: {
        quint8 flush = 0;
        if (!r.u8(&flush) || flush > 1 || !readUids(r, body, &m->uids))
            return false;
        m->flush = flush == 1;
        return true;
    }
    case Picture: {
        quint16 w = 0, h = 0;
        if (!r.u32(&m->uid) || !r.u32(&m->roomId) || !r.u16(&w) || !r.u16(&h))
            return false;
        // A 3 x 3 picture has 2 x 2 chroma planes, so 9 + 4 + 4 = 17 bytes must remain after the
        // 12 bytes already read.
        if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || qint64(r.left()) != planesSize(w, h))
            return false;
        m->width = w;
        m->height = h;
        m->planes = body.mid(r.pos());
        return true;
    }
    case Stopped:
        return r.u32(&m->uid) && r.u32(&m->roomId) && r.left() == 0;
    case WatchTaken:
        return body.isEmpty();
    default:
        return false;
    }
}

QByteArray encodeStart(quint32 uid, const QVector<qint32> &uids)
{
    QByteArray body;
    putU32(body, uid);
    return ReliableFrameReader::encode(Start, body + uidList(uids));
}

QByteArray encodeUpdate(bool flush, const QVector<qint32> &uids)
{
    // Exactly 0 or 1, as parse refuses any other flush byte.
    QByteArray body(1, flush ? '\1' : '\0');
    return ReliableFrameReader::encode(Update, body + uidList(uids));
}

// The caller keeps both sides within 1 to kMaxSide and passes exactly planesSize(width, height)
// bytes, the form that parse accepts.
QByteArray encodePicture(quint32 uid, quint32 roomId, int width, int height, const QByteArray &planes)
{
    QByteArray body;
    body.reserve(12 + planes.size());
    putU32(body, uid);
    putU32(body, roomId);
    putU16(body, quint16(width));
    putU16(body, quint16(height));
    body += planes;
    return ReliableFrameReader::encode(Picture, body);
}

QByteArray encodeStopped(quint32 uid, quint32 roomId)
{
    QByteArray body;
    putU32(body, uid);
    putU32(body, roomId);
    return ReliableFrameReader::encode(Stopped, body);
}

QByteArray encodeWatchTaken() { return ReliableFrameReader::encode(WatchTaken, QByteArray()); }

} // namespace peekwire
} // namespace zedur
