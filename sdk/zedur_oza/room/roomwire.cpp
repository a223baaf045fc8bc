/*
 * Turns room messages into length-prefixed frames and back. toFrame writes the length and then the
 * body; a receiver gives the first four bytes to frameLength and the body that follows to parse,
 * which reads the fields in the order toFrame wrote them. The other conversions place events,
 * requests, queries, answers and pictures in numbers, blobs and users by position, so both
 * directions of a pair must change together.
 */
#include "roomwire.h"

namespace zedur {
namespace {

void putU8(QByteArray &out, quint8 v) { out.append(char(v)); }

// Most significant byte first: 0x1234 goes out as 0x12, 0x34. putU32 keeps that order for its
// halves.
void putU16(QByteArray &out, quint16 v)
{
    putU8(out, quint8(v >> 8));
    putU8(out, quint8(v));
}

void putU32(QByteArray &out, quint32 v)
{
    putU16(out, quint16(v >> 16));
    putU16(out, quint16(v));
}

void putBlob(QByteArray &out, const QByteArray &blob)
{
    putU32(out, quint32(blob.size()));
    out.append(blob);
}

void putBlob(QByteArray &out, const std::string &text)
{
    putBlob(out, QByteArray(text.data(), int(text.size())));
}

// Reads from a message, refusing every read that would run past its end.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}

    bool u8(quint8 &v)
    {
        if (m_bytes.size() - m_pos < 1)
            return false;
        v = quint8(m_bytes.at(m_pos++));
        return true;
    }
    bool u16(quint16 &v)
    {
        quint8 hi, lo;
        // A failed read may already have moved past a byte, so the reader is of no use after one;
        // parse stops at the first failure.
        if (!u8(hi) || !u8(lo))
            return false;
        v = quint16((hi << 8) | lo);
        return true;
    }
    bool u32(quint32 &v)
    {
        quint16 hi, lo;
        if (!u16(hi) || !u16(lo))
            return false;
        v = (quint32(hi) << 16) | lo;
        return true;
    }
    bool blob(QByteArray &v)
    {
        quint32 size;
        // Compared unsigned, before the cast to int: a claimed size of 4000000000 fails here and
        // does not turn negative.
        if (!u32(size) || size > quint32(m_bytes.size() - m_pos))
            return false;
        v = m_bytes.mid(m_pos, int(size));
        m_pos += int(size);
        return true;
    }
    bool text(std::string &v)
    {
        QByteArray bytes;
        if (!blob(bytes))
            return false;
        v.assign(bytes.constData(), size_t(bytes.size()));
        return true;
    }
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    // Not a copy: the message must outlive the reader.
    const QByteArray &m_bytes;
    int m_pos = 0;
};

bool knownType(quint8 type)
{
    switch (type) {
    case WireMessage::Join:
    case WireMessage::Leave:
    case WireMessage::Request:
    case WireMessage::Query:
    case WireMessage::Frame:
    case WireMessage::EndRoom:
    case WireMessage::RemoteFrame:
    case WireMessage::Reply:
    case WireMessage::Event:
        return true;
    default:
        return false;
    }
}

} // namespace

// An empty result means the message is over a limit. The limits are the ones parse applies, so a
// message it would refuse for its counts or size gets no frame.
QByteArray WireMessage::toFrame() const
{
    if (numbers.size() > size_t(kMaxNumbers) || blobs.size() > size_t(kMaxBlobs) || users.size() > size_t(kMaxUsers))
        return QByteArray();
    QByteArray body;
    putU8(body, type);
    putU32(body, seq);
    putU8(body, quint8(numbers.size()));
    for (quint32 n : numbers)
        putU32(body, n);
    putU8(body, quint8(blobs.size()));
    for (const QByteArray &b : blobs)
        putBlob(body, b);
    putU16(body, quint16(users.size()));
    for (const MultiSdk::UserInfo &u : users) {
        putU32(body, u.uid);
        putU32(body, u.state_bits);
        putU8(body, u.identity);
        putU32(body, u.group_id);
        putBlob(body, u.nick_name);
        putBlob(body, u.group_name);
    }
    if (body.size() > kMaxMessage)
        return QByteArray();
    // The length leaves out its own four bytes. A message without numbers, blobs or users has a
    // body of 1 + 4 + 1 + 1 + 2 = 9 bytes and a frame of 13.
    QByteArray frame;
    frame.reserve(body.size() + 4);
    putU32(frame, quint32(body.size()));
    frame.append(body);
    return frame;
}

int WireMessage::frameLength(const unsigned char header[4])
{
    // Widened before the shift, as a byte of 128 or more shifted by 24 would not fit an int. Bytes
    // 0, 0, 1, 2 give 258.
    const quint32 length = (quint32(header[0]) << 24) | (quint32(header[1]) << 16) | (quint32(header[2]) << 8) | header[3];
    if (length < 1 || length > quint32(kMaxMessage))
        return -1;
    return int(length);
}

std::optional<WireMessage> WireMessage::parse(const QByteArray &message)
{
    if (message.isEmpty() || message.size() > kMaxMessage)
        return std::nullopt;
    Reader in(message);
    WireMessage m;
    quint8 count8;
    // Each count is checked before a list is sized by it, so a short message cannot ask for more
    // entries than the limits.
    if (!in.u8(m.type) || !knownType(m.type) || !in.u32(m.seq) || !in.u8(count8) || count8 > kMaxNumbers)
        return std::nullopt;
    m.numbers.resize(count8);
    for (quint32 &n : m.numbers) {
        if (!in.u32(n))
            return std::nullopt;
    }
    if (!in.u8(count8) || count8 > kMaxBlobs)
        return std::nullopt;
    m.blobs.resize(count8);
    for (QByteArray &b : m.blobs) {
        if (!in.blob(b))
            return std::nullopt;
    }
    quint16 users;
    if (!in.u16(users) || users > kMaxUsers)
        return std::nullopt;
    // Users are added one at a time as they are read, so a large count with no data behind it
    // reserves nothing.
    for (quint16 i = 0; i < users; ++i) {
        MultiSdk::UserInfo u;
        if (!in.u32(u.uid) || !in.u32(u.state_bits) || !in.u8(u.identity) || !in.u32(u.group_id)
            || !in.text(u.nick_name) || !in.text(u.group_name))
            return std::nullopt;
        m.users.push_back(std::move(u));
    }
    if (!in.atEnd())
        return std::nullopt;
    return m;
}

WireMessage WireMessage::fromEvent(const RoomEvent &e)
{
    WireMessage m;
    m.type = Event;
    m.numbers = {quint32(e.kind), e.a, e.b, e.c, e.d, e.e};
    m.blobs = {e.data};
    // Other kinds go without a user, and toEvent then leaves e.user at its default.
    if (e.kind == RoomEvent::AddUser || e.kind == RoomEvent::DelUser)
        m.users = {e.user};
    return m;
}

RoomEvent WireMessage::toEvent() const
{
    RoomEvent e;
    const quint32 kind = number(0);
    // Only the room object itself notices a lost connection.
    const bool carried = kind <= quint32(RoomEvent::AtomicId)
                         || (kind >= quint32(RoomEvent::VchStartRecord) && kind <= quint32(RoomEvent::VchDisconnect))
                         || kind == quint32(RoomEvent::RoomCounter) || kind == quint32(RoomEvent::ClassOver);
    // An unlisted number becomes Error instead of being cast to a kind; the event is still
    // returned with its other fields.
    e.kind = carried ? RoomEvent::Kind(kind) : RoomEvent::Error;
    e.a = number(1);
    e.b = number(2);
    e.c = number(3);
    e.d = number(4);
    e.e = number(5);
    e.data = blob(0);
    if (!users.empty())
        e.user = users.front();
    return e;
}

WireMessage WireMessage::fromRequest(const RoomRequest &r)
{
    WireMessage m;
    m.type = Request;
    m.numbers = {quint32(r.kind), r.a, r.b, r.c, r.d};
    m.blobs = {r.data};
    return m;
}

std::optional<RoomRequest> WireMessage::toRequest() const
{
    if (number(0) >= quint32(RoomRequest::KindCount))
        return std::nullopt;
    RoomRequest r;
    r.kind = RoomRequest::Kind(number(0));
    r.a = number(1);
    r.b = number(2);
    r.c = number(3);
    r.d = number(4);
    r.data = blob(0);
    return r;
}

WireMessage WireMessage::fromQuery(const RoomQuery &q)
{
    WireMessage m;
    m.type = Query;
    m.numbers = {quint32(q.kind), q.a};
    return m;
}

std::optional<RoomQuery> WireMessage::toQuery() const
{
    if (number(0) >= quint32(RoomQuery::KindCount))
        return std::nullopt;
    RoomQuery q;
    q.kind = RoomQuery::Kind(number(0));
    q.a = number(1);
    return q;
}

WireMessage WireMessage::fromAnswer(quint32 seq, const RoomAnswer &a)
{
    WireMessage m;
    m.type = Reply;
    m.seq = seq;
    // A negative result survives the trip: -1 travels as 4294967295, and the int cast in toAnswer
    // brings back -1.
    m.numbers = {quint32(a.result), a.self, a.value};
    m.users = a.users;
    return m;
}

RoomAnswer WireMessage::toAnswer() const
{
    RoomAnswer a;
    a.result = int(number(0));
    a.self = number(1);
    a.value = number(2);
    a.users = users;
    return a;
}

// Only a RemoteFrame starts with the uid, so its picture numbers begin at index 1 and those of a
// Frame at 0; toFrame has to be given that index as first.
WireMessage WireMessage::fromFrame(Type type, quint32 uid, quint8 picId, const MultiSdk::VideoFrame &f)
{
    WireMessage m;
    m.type = type;
    if (type == RemoteFrame)
        m.numbers.push_back(uid);
    const qint64 rows = f.height;
    // Chroma has half the rows, rounded up: a height of 5 gives 3.
    const qint64 chromaRows = (f.height + 1) / 2;
    m.numbers.insert(m.numbers.end(), {picId, quint32(f.width), quint32(f.height), quint32(f.stride_y),
                                       quint32(f.stride_u), quint32(f.stride_v)});
    // Copies the planes with their row padding, so the message does not depend on f's buffers
    // afterwards.
    m.blobs = {QByteArray(reinterpret_cast<const char *>(f.y), int(rows * f.stride_y)),
               QByteArray(reinterpret_cast<const char *>(f.u), int(chromaRows * f.stride_u)),
               QByteArray(reinterpret_cast<const char *>(f.v), int(chromaRows * f.stride_v))};
    return m;
}

std::shared_ptr<const FrameCopy> WireMessage::toFrame(size_t first) const
{
    if (numbers.size() != first + 6 || blobs.size() != 3)
        return nullptr;
    const qint64 width = number(first + 1);
    const qint64 height = number(first + 2);
    const qint64 strides[3] = {number(first + 3), number(first + 4), number(first + 5)};
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return nullptr;
    const qint64 rows[3] = {height, (height + 1) / 2, (height + 1) / 2};
    for (int i = 0; i < 3; ++i) {
        // Each plane must be exactly stride times rows: a stride_y of 640 at height 480 needs
        // 307200 bytes.
        if (strides[i] > 65536 || strides[i] * rows[i] != qint64(blobs[size_t(i)].size()))
            return nullptr;
    }
    MultiSdk::VideoFrame f;
    f.width = int(width);
    f.height = int(height);
    f.stride_y = int(strides[0]);
    f.stride_u = int(strides[1]);
    f.stride_v = int(strides[2]);
    // f only points into this message's blobs and owns nothing. The const is cast away to fit the
    // pointer type of VideoFrame; nothing in this method writes through it.
    f.y = reinterpret_cast<unsigned char *>(const_cast<char *>(blobs[0].constData()));
    f.u = reinterpret_cast<unsigned char *>(const_cast<char *>(blobs[1].constData()));
    f.v = reinterpret_cast<unsigned char *>(const_cast<char *>(blobs[2].constData()));
    return FrameCopy::from(f);
}

} // namespace zedur
