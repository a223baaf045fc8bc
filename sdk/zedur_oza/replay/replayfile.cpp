/*
 * Stores a room recording as a versioned big-endian file and works out the room's state at a given
 * time in it. A file holds a header, the users, values and graph records at the start, and then
 * the timed events. encodeReplay and decodeReplay go through these parts in the same order, so a
 * change to one needs the same change in the other. Writing encodes first and then saves; reading
 * loads the whole file and then decodes it. replayStateAt relies on the events being in time
 * order, which decoding checks.
 */
#include "replayfile.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>

namespace zedur {
namespace {

constexpr char kMagic[4] = {'Z', 'R', 'E', 'C'};
// decodeReplay accepts this number alone, so files with any other version are refused.
constexpr quint32 kVersion = 1;

// These numbers are stored in files and are therefore kept apart from RoomEvent::Kind. Renumbering
// one would make files already written decode as other events.
enum FileKind : quint8 {
    file_add_user = 1,
    file_del_user = 2,
    file_kv_op = 3,
    file_ctrl = 4,
    file_chat = 5,
    file_graph = 6,
    file_user_state = 7,
    file_room_state = 8,
};

// Also decides what gets recorded: a kind without a number here returns false, leaves out
// untouched and is skipped by encodeReplay.
bool toFileKind(RoomEvent::Kind kind, quint8 *out)
{
    switch (kind) {
    case RoomEvent::AddUser: *out = file_add_user; return true;
    case RoomEvent::DelUser: *out = file_del_user; return true;
    case RoomEvent::KvOp: *out = file_kv_op; return true;
    case RoomEvent::Ctrl: *out = file_ctrl; return true;
    case RoomEvent::Chat: *out = file_chat; return true;
    case RoomEvent::Graph: *out = file_graph; return true;
    case RoomEvent::UserState: *out = file_user_state; return true;
    case RoomEvent::RoomState: *out = file_room_state; return true;
    default: return false;
    }
}

// The reverse of toFileKind; a kind added to one needs its line in the other, or decoding fails on
// it.
bool fromFileKind(quint8 kind, RoomEvent::Kind *out)
{
    switch (kind) {
    case file_add_user: *out = RoomEvent::AddUser; return true;
    case file_del_user: *out = RoomEvent::DelUser; return true;
    case file_kv_op: *out = RoomEvent::KvOp; return true;
    case file_ctrl: *out = RoomEvent::Ctrl; return true;
    case file_chat: *out = RoomEvent::Chat; return true;
    case file_graph: *out = RoomEvent::Graph; return true;
    case file_user_state: *out = RoomEvent::UserState; return true;
    case file_room_state: *out = RoomEvent::RoomState; return true;
    default: return false;
    }
}

// Encoder and decoder both ask here whether a user record follows the event's data, so they agree
// on where the next event begins.
bool hasUser(RoomEvent::Kind kind) { return kind == RoomEvent::AddUser || kind == RoomEvent::DelUser; }

class Writer
{
public:
    void u8(quint8 v) { m_out.append(char(v)); }
    void u32(quint32 v)
    {
        char b[4];
        qToBigEndian(v, b);
        m_out.append(b, 4);
    }
    void i64(qint64 v)
    {
        char b[8];
        qToBigEndian(v, b);
        m_out.append(b, 8);
    }
    // A four-byte length goes first, so three bytes of data take seven in the file and empty data
    // takes four.
    void bytes(const QByteArray &v)
    {
        u32(quint32(v.size()));
        m_out.append(v);
    }
    void text(const std::string &v) { bytes(QByteArray(v.data(), int(v.size()))); }
    // The field order is that of Reader::user, and kMinUser adds up the same fields.
    void user(const MultiSdk::UserInfo &u)
    {
        u32(u.uid);
        u32(u.state_bits);
        u8(u.identity);
        text(u.nick_name);
        u32(u.group_id);
        text(u.group_name);
    }
    void raw(const char *data, int len) { m_out.append(data, len); }
    const QByteArray &result() const { return m_out; }

private:
    QByteArray m_out;
};

// Every read checks what is left first, so no count or length in the file can reach past its end.
class Reader
{
public:
    explicit Reader(const QByteArray &in) : m_in(in) {}
    bool u8(quint8 *v)
    {
        if (left() < 1)
            return false;
        *v = quint8(m_in.at(m_pos++));
        return true;
    }
    bool u32(quint32 *v)
    {
        if (left() < 4)
            return false;
        *v = qFromBigEndian<quint32>(m_in.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    bool i64(qint64 *v)
    {
        if (left() < 8)
            return false;
        *v = qFromBigEndian<qint64>(m_in.constData() + m_pos);
        m_pos += 8;
        return true;
    }
    bool bytes(QByteArray *v)
    {
        quint32 len = 0;
        // The length is compared before it is narrowed to int, so a huge value is refused and
        // cannot turn negative.
        if (!u32(&len) || len > quint64(left()))
            return false;
        *v = m_in.mid(m_pos, int(len));
        m_pos += int(len);
        return true;
    }
    bool text(std::string *v)
    {
        QByteArray b;
        if (!bytes(&b))
            return false;
        v->assign(b.constData(), size_t(b.size()));
        return true;
    }
    bool user(MultiSdk::UserInfo *u)
    {
        // The chain reads the fields in file order and stops at the first one that is cut short.
        return u32(&u->uid) && u32(&u->state_bits) && u8(&u->identity) && text(&u->nick_name) && u32(&u->group_id)
               && text(&u->group_name);
    }
    // A count of items of at least minSize bytes each that the rest of the input could hold.
    bool count(quint32 minSize, quint32 *v) { return u32(v) && quint64(*v) * minSize <= quint64(left()); }
    qint64 left() const { return qint64(m_in.size()) - m_pos; }
    bool skipMagic()
    {
        if (left() < 4 || !std::equal(kMagic, kMagic + 4, m_in.constData() + m_pos))
            return false;
        m_pos += 4;
        return true;
    }

private:
    // Only a reference, so the byte array must outlive the reader.
    const QByteArray &m_in;
    int m_pos = 0;
};

// The smallest encoded sizes, with empty texts and data counted as their four-byte lengths: 21
// bytes for a user, 8 for a pair, 25 for an event. Reader::count uses them to refuse an impossible
// count before the loop starts; with 100 bytes left, four events pass and five do not.
constexpr quint32 kMinUser = 4 + 4 + 1 + 4 + 4 + 4;
constexpr quint32 kMinPair = 4 + 4;
constexpr quint32 kMinEvent = 4 + 1 + 16 + 4;

// Returns false so that callers can report and leave in one statement; a null error pointer is
// allowed.
bool fail(std::string *error, const char *why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool isRecordedKind(RoomEvent::Kind kind)
{
    quint8 ignored = 0;
    return toFileKind(kind, &ignored);
}

// Does not sort: the events have to come in time order already, or decodeReplay will refuse the
// result.
QByteArray encodeReplay(const ReplayTimeline &t)
{
    Writer w;
    w.raw(kMagic, 4);
    w.u32(kVersion);
    w.i64(t.startTs);
    w.u32(t.durationMs);
    w.u32(t.roomMode);
    w.u32(quint32(t.users.size()));
    for (const MultiSdk::UserInfo &u : t.users)
        w.user(u);
    w.u32(quint32(t.values.size()));
    for (const auto &v : t.values) {
        w.u32(v.first);
        w.bytes(v.second);
    }
    w.u32(quint32(t.graphs.size()));
    for (const auto &g : t.graphs) {
        w.u32(g.first);
        w.bytes(g.second);
    }
    // The count stands before the events in the file, so the kept ones are gathered first. The
    // pointers lead into t.events, which does not change here.
    std::vector<const ReplayEntry *> kept;
    for (const ReplayEntry &e : t.events) {
        if (isRecordedKind(e.event.kind))
            kept.push_back(&e);
    }
    w.u32(quint32(kept.size()));
    for (const ReplayEntry *e : kept) {
        quint8 kind = 0;
        toFileKind(e->event.kind, &kind);
        // Times past the end are pulled back to it, because the decoder refuses them: 5200 in a
        // recording of 5000 ms is written as 5000.
        w.u32(std::min(e->timeMs, t.durationMs));
        w.u8(kind);
        w.u32(e->event.a);
        w.u32(e->event.b);
        w.u32(e->event.c);
        w.u32(e->event.d);
        w.bytes(e->event.data);
        if (hasUser(e->event.kind))
            w.user(e->event.user);
    }
    return w.result();
}

// Decodes into a local timeline and moves it to out only at the very end, so a failure leaves out
// as it was. A null out just checks the bytes.
bool decodeReplay(const QByteArray &bytes, ReplayTimeline *out, std::string *error)
{
    Reader r(bytes);
    ReplayTimeline t;
    quint32 version = 0;
    if (!r.skipMagic())
        return fail(error, "not a recording");
    if (!r.u32(&version) || version != kVersion)
        return fail(error, "unknown version");
    if (!r.i64(&t.startTs) || !r.u32(&t.durationMs) || !r.u32(&t.roomMode))
        return fail(error, "short header");
    quint32 n = 0;
    if (!r.count(kMinUser, &n))
        return fail(error, "bad user count");
    for (quint32 i = 0; i < n; ++i) {
        MultiSdk::UserInfo u;
        if (!r.user(&u))
            return fail(error, "short user");
        t.users.push_back(u);
    }
    if (!r.count(kMinPair, &n))
        return fail(error, "bad value count");
    for (quint32 i = 0; i < n; ++i) {
        quint32 key = 0;
        QByteArray value;
        if (!r.u32(&key) || !r.bytes(&value))
            return fail(error, "short value");
        t.values.emplace_back(key, value);
    }
    if (!r.count(kMinPair, &n))
        return fail(error, "bad graph count");
    for (quint32 i = 0; i < n; ++i) {
        quint32 sender = 0;
        QByteArray record;
        if (!r.u32(&sender) || !r.bytes(&record))
            return fail(error, "short graph record");
        t.graphs.emplace_back(sender, record);
    }
    if (!r.count(kMinEvent, &n))
        return fail(error, "bad event count");
    quint32 last = 0;
    for (quint32 i = 0; i < n; ++i) {
        ReplayEntry e;
        quint8 kind = 0;
        if (!r.u32(&e.timeMs) || !r.u8(&kind))
            return fail(error, "short event");
        // Times may repeat but not go back, nor pass the duration: 100, 100, 250 is accepted, 100
        // followed by 90 is not.
        if (e.timeMs < last || e.timeMs > t.durationMs)
            return fail(error, "event out of time");
        if (!fromFileKind(kind, &e.event.kind))
            return fail(error, "unknown event kind");
        if (!r.u32(&e.event.a) || !r.u32(&e.event.b) || !r.u32(&e.event.c) || !r.u32(&e.event.d)
            || !r.bytes(&e.event.data))
            return fail(error, "short event");
        if (hasUser(e.event.kind) && !r.user(&e.event.user))
            return fail(error, "short event user");
        last = e.timeMs;
        t.events.push_back(std::move(e));
    }
    // Left-over bytes mean that the counts and the content do not match, so the whole input is
    // refused.
    if (r.left() != 0)
        return fail(error, "bytes after the last event");
    if (out)
        *out = std::move(t);
    return true;
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failed write leaves an
// existing file at that path unchanged.
bool writeReplayFile(const std::string &path, const ReplayTimeline &timeline, std::string *error)
{
    QSaveFile file(QString::fromLocal8Bit(path.c_str()));
    const QByteArray bytes = encodeReplay(timeline);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(error, "cannot write the file");
    return true;
}

// Reads in pieces and notes after each how much is loaded, in thousandths of the size. The notes
// go to reading only when the decoding has succeeded too.
bool readReplayFile(const std::string &path, ReplayTimeline *out, std::string *error, std::vector<quint32> *reading)
{
    QFile file(QString::fromLocal8Bit(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, "cannot open the file");
    const qint64 size = file.size();
    // Tested before the reserve, so the size limit also bounds the memory taken.
    if (size > kMaxReplayFileSize)
        return fail(error, "file too large");
    std::vector<quint32> progress{0};
    QByteArray bytes;
    bytes.reserve(int(size));
    while (bytes.size() < size) {
        const QByteArray piece = file.read(std::min(kReplayReadPiece, size - bytes.size()));
        // An empty piece means an error or an early end; leaving the loop keeps it from spinning,
        // and the size test below then fails.
        if (piece.isEmpty())
            break;
        bytes += piece;
        // Having 1000 of 4000 bytes gives 250. The product is formed in 64 bits, so it does not
        // overflow for larger files.
        progress.push_back(quint32(qint64(bytes.size()) * 1000 / size));
    }
    // Catches a file that became shorter or longer while it was being read.
    if (bytes.size() != size || !file.atEnd())
        return fail(error, "cannot read the file");
    if (progress.back() != 1000)
        progress.push_back(1000); // an empty file
    if (!decodeReplay(bytes, out, error))
        return false;
    if (reading)
        *reading = std::move(progress);
    return true;
}

// Starts from the recorded opening state and applies the events up to the position, so a jump back
// needs no undoing. Each call walks the events from the beginning again.
ReplayState replayStateAt(const ReplayTimeline &t, quint32 positionMs)
{
    ReplayState s;
    s.roomMode = t.roomMode;
    s.users = t.users;
    s.values.insert(t.values.begin(), t.values.end());
    s.graphs = t.graphs;
    for (const ReplayEntry &e : t.events) {
        // An event exactly at the position still counts. The break is right only because the
        // events are in time order.
        if (e.timeMs > positionMs)
            break;
        const RoomEvent &ev = e.event;
        switch (ev.kind) {
        case RoomEvent::AddUser:
            // A user who is already present is replaced and moves to the end of the list, so a
            // repeated add leaves no duplicate uid.
            s.users.erase(std::remove_if(s.users.begin(), s.users.end(),
                                         [&](const MultiSdk::UserInfo &u) { return u.uid == ev.user.uid; }),
                          s.users.end());
            s.users.push_back(ev.user);
            break;
        case RoomEvent::DelUser:
            s.users.erase(std::remove_if(s.users.begin(), s.users.end(),
                                         [&](const MultiSdk::UserInfo &u) { return u.uid == ev.user.uid; }),
                          s.users.end());
            break;
        case RoomEvent::KvOp:
            // An operation other than set or delete changes nothing.
            if (ev.a == MultiSdk::kv_op_set)
                s.values[ev.b] = ev.data;
            else if (ev.a == MultiSdk::kv_op_delete)
                s.values.erase(ev.b);
            break;
        case RoomEvent::Graph:
            // Graph events with another value in b leave the collected records as they are.
            if (ev.b == 1)
                s.graphs.emplace_back(ev.a, ev.data);
            break;
        case RoomEvent::UserState:
            for (MultiSdk::UserInfo &u : s.users) {
                // A non-zero c sets the bits in b, zero clears them: from state 5, b = 2 with c =
                // 1 gives 7, and b = 4 with c = 0 gives 1. An unknown uid changes nothing.
                if (u.uid == ev.a)
                    u.state_bits = ev.c ? (u.state_bits | ev.b) : (u.state_bits & ~ev.b);
            }
            break;
        case RoomEvent::RoomState: s.roomMode = ev.b; break;
        // Chat and control events are recorded too, but do not alter the state built here.
        default: break;
        }
    }
    return s;
}

} // namespace zedur
