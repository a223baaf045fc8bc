/*
 * Decides what happens in one room. A call looks up the sender in the store, checks its rights and
 * the room's limits, changes the store and appends (receiver, event) pairs to the caller's
 * delivery list; sending them is left to the caller. Apart from join and leave, the calls that
 * make deliveries return -1 when the sender is not in the room or a size is out of bounds, while a
 * refusal returns 0 and goes to the sender as an Error event. Events for everyone are also kept
 * for the timeline when that is switched on. No lock is taken here, so calls for one room must
 * come one at a time.
 */
#include "roomcore.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QtEndian>

#include <climits>
#include <cmath>

namespace zedur {
namespace {

// Integers are read the way the clients read them: a whole number within 32 bits, else 0.
int readInt(const QJsonValue &value)
{
    // So 5.0 reads as 5, while 5.5, "5" and 3000000000 read as 0. A uid above INT_MAX therefore
    // matches only when written as its negative 32-bit form: 3000000000 as -1294967296.
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    // The range is checked before the cast, because converting a double that does not fit an int
    // is undefined.
    if (d != std::floor(d) || d < double(INT_MIN) || d > double(INT_MAX))
        return 0;
    return int(d);
}

// Leaves *out untouched when the bytes are not a JSON object; an array fails as well.
bool readObject(const QByteArray &bytes, QJsonObject *out)
{
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return false;
    *out = doc.object();
    return true;
}

// The creator named by a board object record; 0 when the bytes name none.
quint32 creatorOf(const QByteArray &record)
{
    QJsonObject root;
    if (!readObject(record, &root))
        return 0;
    const QJsonObject detail = root.value(QLatin1String("data")).toObject().value(QLatin1String("detail")).toObject();
    return quint32(readInt(detail.value(QLatin1String("creator_id"))));
}

// Whether the bytes are a board object record (a courseware state command of the board kind):
// anything else under a board key would reach the clients as a courseware command.
bool isBoardObjectRecord(const QByteArray &record)
{
    QJsonObject root;
    if (!readObject(record, &root))
        return false;
    const QJsonObject data = root.value(QLatin1String("data")).toObject();
    return readInt(root.value(QLatin1String("type"))) == 5 && readInt(data.value(QLatin1String("cw_cmd_type"))) == 1;
}

// Whether two courseware records open the same courseware: the same id, kind, flags and file.
// Where it sits among the others (its z-order) is whoever opened it first's.
bool sameCourseware(const QByteArray &a, const QByteArray &b)
{
    // A field missing from both records counts as equal, but bytes that are not an object match
    // nothing, not even themselves.
    QJsonObject first;
    QJsonObject second;
    if (!readObject(a, &first) || !readObject(b, &second))
        return false;
    const QJsonObject x = first.value(QLatin1String("data")).toObject();
    const QJsonObject y = second.value(QLatin1String("data")).toObject();
    for (const char *field : {"cw_id", "cw_type", "cw_flags", "cw_netpath"}) {
        if (x.value(QLatin1String(field)) != y.value(QLatin1String(field)))
            return false;
    }
    return readInt(first.value(QLatin1String("type"))) == readInt(second.value(QLatin1String("type")));
}

// What a to e mean depends on the kind; callers fill in data or user afterwards where the kind
// needs them.
RoomEvent event(RoomEvent::Kind kind, quint32 a = 0, quint32 b = 0, quint32 c = 0, quint32 d = 0, quint32 e = 0)
{
    RoomEvent ev;
    ev.kind = kind;
    ev.a = a;
    ev.b = b;
    ev.c = c;
    ev.d = d;
    ev.e = e;
    return ev;
}

// The kind is the top byte of a key: 0x01000002 is of kind 1, number 2.
constexpr quint32 kKeyKindBoardObject = 0x64;
// Courseware state, meta, the running maximum and the legacy object keys.
constexpr quint32 kKeyKindLastCourseware = 0x03;
constexpr quint32 kMetaKeyDefaultBoard = 0x01000001;
constexpr quint32 kMetaKeyMainCourseware = 0x01000002;
constexpr quint32 kAllRoomFlags = MultiSdk::room_chat_ban | MultiSdk::room_mic_open | MultiSdk::room_answer_sheet;

} // namespace

RoomCore::RoomCore(quint32 roomId, std::unique_ptr<RoomStore> store) : m_roomId(roomId), m_store(std::move(store)) {}

// Text that cannot be read, or an identity other than these four, gives 0.
int RoomCore::identityOf(const std::string &roomData)
{
    QJsonObject root;
    if (!readObject(QByteArray::fromStdString(roomData), &root))
        return 0;
    const int identity = readInt(root.value(QLatin1String("identity")));
    switch (identity) {
    case 3:
    case 6:
    case 9:
    case 12:
        return identity;
    default:
        return 0;
    }
}

bool RoomCore::messageAllowed(const QByteArray &body, quint32 sender, int identity, quint32 stateBits)
{
    QJsonObject root;
    // Bytes that are no command reach the receivers as such; they drop them.
    if (!readObject(body, &root) || !root.contains(QLatin1String("type")))
        return true;
    const QJsonObject data = root.value(QLatin1String("data")).toObject();
    // A body without a uid reads as 0, which no participant has, so it does not count as the
    // sender's own. This binds managers too: their chat text must also carry their own uid.
    const bool own = quint32(readInt(data.value(QLatin1String("uid")))) == sender;
    const bool manager = isManager(identity);
    switch (readInt(root.value(QLatin1String("type")))) {
    case 1:  // chat text
    case 2:  // hand-up
    case 43: // away state
        return own;
    case 22: // race: a student's press under its own uid, else a teacher's start
        // Only the low byte decides: 1 is a student's press, 0 or 256 a teacher's start.
        return (readInt(data.value(QLatin1String("student"))) & 0xFF) != 0 ? own : manager;
    case 30: // slide trigger: a manager, or whoever holds the board
        return manager || (stateBits & MultiSdk::auth) != 0;
    case 12: // answer card: anyone may say "committed", the rest is the teacher's
        return manager || readInt(data.value(QLatin1String("type"))) == 1;
    case 7:
    case 8:
    case 13:
    case 20:
    case 21:
    case 23:
    case 24:
    case 46:
        return manager;
    // Types without a rule above pass for everyone.
    default:
        return true;
    }
}

// A null stored means the key holds nothing, and a null incoming means a delete. Managers may
// change any key; for others the key's kind decides, then the board right or the creator named in
// the record.
bool RoomCore::kvChangeAllowed(quint32 key, const QByteArray *stored, const QByteArray *incoming, quint32 sender,
                               int identity, quint32 stateBits)
{
    if (isManager(identity))
        return true;
    const quint32 kind = key >> 24;
    if (kind <= kKeyKindLastCourseware) {
        if ((stateBits & MultiSdk::auth) != 0)
            return true;
        // Whoever finds a room without them opens the default whiteboard (1) and the course's
        // main courseware (2); nobody else's coursewares and nothing that is there already.
        return !stored && incoming && (key == kMetaKeyDefaultBoard || key == kMetaKeyMainCourseware);
    }
    // Both the old and the new record must name the sender, so nobody overwrites another's object
    // or puts one up in another's name. The board right makes no difference here. A record without
    // a creator reads as 0 and is refused.
    if (kind == kKeyKindBoardObject) {
        if (stored && creatorOf(*stored) != sender)
            return false;
        if (incoming && (!isBoardObjectRecord(*incoming) || creatorOf(*incoming) != sender))
            return false;
        return true;
    }
    // The room's own keys (layout, rotation, ranking, sheets, contest) and keys of no kind.
    return false;
}

// Looks at the first byte and the length of a stroke record. A writing record of up to 30 bytes
// names no author and passes; a longer one must have exactly 34 bytes, the last four being the
// sender's uid, for managers as well. Erase records are checked for everyone but managers, and
// other kinds pass.
bool RoomCore::graphAllowed(const QByteArray &record, quint32 sender, int identity)
{
    constexpr char kWritingRecord = 11;
    constexpr int kWritingLength = 30;
    constexpr int kDrawingLength = 34; // a segment followed by its author
    constexpr char kEraseRecord = 12;
    constexpr int kEraseLength = 12;
    if (record.isEmpty())
        return true;
    // The receivers take a segment's author from its sender; a record that names one names the sender.
    if (record.at(0) == kWritingRecord && record.size() > kWritingLength)
        return record.size() == kDrawingLength
               && quint32(qFromLittleEndian<qint32>(record.constData() + kWritingLength)) == sender;
    if (isManager(identity) || record.at(0) != kEraseRecord)
        return true;
    // Without its unique id an erase record cannot show whose stroke it removes.
    if (record.size() < kEraseLength)
        return false;
    // The id follows four bytes of header, and its low half is the uid of the stroke's author:
    // 0x0000000700000005 belongs to uid 5.
    const quint64 uniqueId = qFromLittleEndian<quint64>(record.constData() + 4);
    return quint32(uniqueId & 0xFFFFFFFFu) == sender;
}

// Checks a change against the room's limit and, for those who are not managers, against a smaller
// limit for them together and one for each of them. A change that does not increase a sum passes
// that sum's check even above the limit. With a whole of 100, a manager may go from 90 to 100 but
// not to 101, and from 120 down to 110.
bool RoomCore::fitsShare(int identity, size_t roomBefore, size_t roomAfter, size_t ownBefore, size_t ownAfter,
                         size_t whole)
{
    if (isManager(identity))
        return roomAfter <= roomBefore || roomAfter <= whole;
    return (roomAfter <= roomBefore || roomAfter <= studentsPartOf(whole))
           && (ownAfter <= ownBefore || ownAfter <= shareOf(whole));
}

// Goes to the one who asked and not to the timeline.
void RoomCore::answer(quint32 to, quint32 code, RoomDeliveries &out)
{
    out.push_back({to, event(RoomEvent::Error, code)});
}

// Except 0 leaves nobody out, since uid 0 cannot join. The timeline copy is made even when no one
// else is in the room.
void RoomCore::toEveryone(const RoomEvent &ev, RoomDeliveries &out, quint32 except) const
{
    for (const MultiSdk::UserInfo &u : m_store->users()) {
        if (except == 0 || u.uid != except)
            out.push_back({u.uid, ev});
    }
    // sendGraph keeps its own copy, with the flag.
    if (ev.kind != RoomEvent::Graph)
        keep(ev, out);
}

// kTimeline takes the place of a uid, so whoever hands out the deliveries must tell it from a
// participant.
void RoomCore::keep(const RoomEvent &ev, RoomDeliveries &out) const
{
    if (m_timelineKept)
        out.push_back({kTimeline, ev});
}

// Adds to the ticket's own check that the identity is one of the four known ones. The ticket is
// copied out whatever the result, so its fields count only when the result is Valid.
RoomTicket::Check RoomCore::checkTicket(const JoinRequest &request, RoomTicket *ticket) const
{
    RoomTicket t;
    RoomTicket::Check check = RoomTicket::verify(m_ticketKey, QByteArray::fromStdString(request.roomData), m_roomId,
                                                 request.uid, QDateTime::currentSecsSinceEpoch(), &t);
    if (check == RoomTicket::Valid && t.identity != 3 && t.identity != 6 && t.identity != 9 && t.identity != 12)
        check = RoomTicket::Malformed;
    if (ticket)
        *ticket = t;
    return check;
}

// Seats a participant and sends it the whole room: its own Connect first, then the people, values
// and strokes, then screen and cameras. Returns 0, or a code with nothing added to the deliveries.
quint32 RoomCore::join(const JoinRequest &request, RoomDeliveries &out)
{
    if (request.uid == 0)
        return kInvalid;
    RoomTicket ticket;
    // Checked before the earlier seat is given up, so a join that is refused leaves the seated
    // participant where it is.
    if (checkTicket(request, &ticket) != RoomTicket::Valid)
        return kRefused;
    // The same participant again: its earlier connection is gone or about to be.
    leave(request.uid, out);

    MultiSdk::UserInfo joiner;
    joiner.uid = request.uid;
    // Identity and chat right come from the ticket, while names and group are taken from the
    // request as sent.
    joiner.identity = static_cast<unsigned char>(ticket.identity);
    if (ticket.chat)
        joiner.state_bits |= MultiSdk::chat;
    joiner.nick_name = request.nickName;
    joiner.group_id = request.groupId;
    joiner.group_name = request.groupName;
    // Taken before the joiner is stored, so it is not introduced to itself.
    const std::vector<MultiSdk::UserInfo> present = m_store->users();
    m_store->putUser(joiner);

    out.push_back({joiner.uid, event(RoomEvent::Connect, 0, joiner.identity, joiner.state_bits, roomMode(), 0)});
    for (const MultiSdk::UserInfo &u : present) {
        RoomEvent toJoiner = event(RoomEvent::AddUser);
        toJoiner.user = u;
        out.push_back({joiner.uid, toJoiner});
        RoomEvent toOther = event(RoomEvent::AddUser);
        toOther.user = joiner;
        out.push_back({u.uid, toOther});
    }
    RoomEvent joined = event(RoomEvent::AddUser);
    joined.user = joiner;
    // The others were told one by one above, so the timeline gets its single copy here.
    keep(joined, out);
    for (const auto &entry : m_store->values()) {
        RoomEvent kv = event(RoomEvent::KvSync, MultiSdk::sync_entry, entry.first);
        kv.data = entry.second;
        out.push_back({joiner.uid, kv});
    }
    // Also sent when there were no entries, so the joiner need not guess whether values are still
    // to come; the strokes end the same way.
    out.push_back({joiner.uid, event(RoomEvent::KvSync, MultiSdk::sync_end)});
    for (const auto &record : m_store->graphRecords()) {
        RoomEvent graph = event(RoomEvent::GraphSync, MultiSdk::sync_entry, record.first);
        graph.data = record.second;
        out.push_back({joiner.uid, graph});
    }
    out.push_back({joiner.uid, event(RoomEvent::GraphSync, MultiSdk::sync_end)});
    const RoomStore::ScreenShare screen = m_store->screenShare();
    // A sharer that holds the channel without capturing is not announced; the joiner hears of it
    // from startScreenCapture().
    if (screen.sharer != 0 && screen.capturing)
        out.push_back({joiner.uid, event(RoomEvent::VchStartPlay, kScreenPicture, screen.sharer)});
    // The video channel comes up with the joiner's camera channel granted.
    out.push_back({joiner.uid, event(RoomEvent::VchConnect, 0)});
    out.push_back({joiner.uid, event(RoomEvent::VchStartRecord, kCameraPicture, 0)});
    for (const MultiSdk::UserInfo &u : present) {
        if (m_store->cameraSending(u.uid))
            out.push_back({joiner.uid, event(RoomEvent::VchStartPlay, kCameraPicture, u.uid)});
    }
    return 0;
}

int RoomCore::startCameraVideo(quint32 from, RoomDeliveries &out)
{
    if (!m_store->user(from, nullptr))
        return -1;
    // A repeated start changes nothing and is not announced again.
    if (!m_store->cameraSending(from)) {
        m_store->setCameraSending(from, true);
        toEveryone(event(RoomEvent::VchStartPlay, kCameraPicture, from), out, from);
    }
    return 0;
}

int RoomCore::stopCameraVideo(quint32 from, RoomDeliveries &out)
{
    if (!m_store->user(from, nullptr))
        return -1;
    if (m_store->cameraSending(from)) {
        m_store->setCameraSending(from, false);
        toEveryone(event(RoomEvent::VchStopPlay, kCameraPicture, from), out, from);
    }
    return 0;
}

// Removes the participant and tells the rest, ending its camera and screen share on the way. Its
// values and strokes stay in the room. False means that it was not there.
bool RoomCore::leave(quint32 uid, RoomDeliveries &out)
{
    MultiSdk::UserInfo info;
    if (!m_store->user(uid, &info))
        return false;
    // Removed first, so the events below go to those who remain; the copy in info still names who
    // left.
    m_store->removeUser(uid);
    if (m_store->cameraSending(uid)) {
        m_store->setCameraSending(uid, false);
        toEveryone(event(RoomEvent::VchStopPlay, kCameraPicture, uid), out, uid);
    }
    if (m_store->screenShare().sharer == uid)
        endScreenShare(false, out);
    RoomEvent gone = event(RoomEvent::DelUser);
    gone.user = info;
    toEveryone(gone, out);
    return true;
}

// Passes a command or chat text to one participant, or to everyone else when dst is 0. A message
// to a single receiver is not kept for the timeline. A dst that is not in the room is answered
// with kInvalid.
int RoomCore::sendMessage(RoomEvent::Kind kind, quint32 from, quint32 dst, quint16 priv, const QByteArray &body,
                          quint32 senderGid, RoomDeliveries &out)
{
    MultiSdk::UserInfo sender;
    if (!m_store->user(from, &sender) || body.size() > kMaxMessageLength)
        return -1;
    if (!messageAllowed(body, from, sender.identity, sender.state_bits)) {
        answer(from, kRefused, out);
        return 0;
    }
    RoomEvent message = event(kind, from, dst, priv & 0xFF, senderGid);
    message.data = body;
    if (dst == 0) {
        toEveryone(message, out, from);
    } else if (m_store->user(dst, nullptr)) {
        out.push_back({dst, message});
    } else {
        answer(from, kInvalid, out);
    }
    return 0;
}

int RoomCore::sendCtrl(quint32 from, quint32 dst, quint16 priv, const QByteArray &body, RoomDeliveries &out)
{
    return sendMessage(RoomEvent::Ctrl, from, dst, priv, body, 0, out);
}

int RoomCore::sendChat(quint32 from, quint32 dst, quint16 priv, const QByteArray &body, quint32 senderGid,
                       RoomDeliveries &out)
{
    return sendMessage(RoomEvent::Chat, from, dst, priv, body, senderGid, out);
}

int RoomCore::setStateValue(quint32 from, int op, quint32 uid, quint32 value, RoomDeliveries &out)
{
    MultiSdk::UserInfo sender;
    if (!m_store->user(from, &sender))
        return -1;
    // State and flags are changed by managers alone; the holder of the board right is refused as
    // well.
    if (!isManager(sender.identity)) {
        answer(from, kRefused, out);
        return 0;
    }
    switch (op) {
    case MultiSdk::op_set_user_bits:
    case MultiSdk::op_clear_user_bits:
        return setUserBits(from, op == MultiSdk::op_set_user_bits, uid, value, out);
    case MultiSdk::op_set_room_flags:
    case MultiSdk::op_clear_room_flags:
        return setRoomFlags(from, op == MultiSdk::op_set_room_flags, value, out);
    default:
        answer(from, kInvalid, out);
        return 0;
    }
}

// Changes state bits of one participant, or of everybody when uid is 0, and sends one event for
// each bit that really changed.
int RoomCore::setUserBits(quint32 from, bool set, quint32 uid, quint32 value, RoomDeliveries &out)
{
    std::vector<MultiSdk::UserInfo> targets;
    if (uid == 0) {
        targets = m_store->users();
    } else {
        MultiSdk::UserInfo target;
        if (!m_store->user(uid, &target)) {
            answer(from, kInvalid, out);
            return 0;
        }
        targets.push_back(target);
    }
    // Kicking is the one bit that also removes; the room never removes the one who asks for it.
    const bool kick = set && (value & MultiSdk::kick);
    std::vector<MultiSdk::UserInfo> kicked;
    for (MultiSdk::UserInfo target : targets) {
        // With uid 0 the sender is spared: it gets the other bits of the value but not the kick,
        // and stays in the room.
        const bool kicksTarget = kick && !(uid == 0 && target.uid == from);
        const quint32 bits = kicksTarget || !kick ? value : (value & ~quint32(MultiSdk::kick));
        const quint32 before = target.state_bits;
        // From 0101, setting 0110 gives 0111 with 0010 as the one changed bit; clearing 0110 gives
        // 0001, with 0100 changed.
        target.state_bits = set ? (before | bits) : (before & ~bits);
        const quint32 changed = before ^ target.state_bits;
        m_store->putUser(target);
        for (quint32 bit = 1; bit <= MultiSdk::group_stage; bit <<= 1) {
            if (changed & bit)
                toEveryone(event(RoomEvent::UserState, target.uid, bit, set ? 1 : 0), out);
        }
        if (kicksTarget)
            kicked.push_back(target);
    }
    // Runs after all targets are updated, because taking away the board right can also take away
    // the right to a running screen share.
    checkScreenSharer(out);
    for (const MultiSdk::UserInfo &target : kicked) {
        // Queued before leave(), so the one removed learns of it first and the others then see it
        // go.
        out.push_back({target.uid, event(RoomEvent::Kickout, target.uid)});
        leave(target.uid, out);
    }
    return 0;
}

bool RoomCore::mayShareScreen(const MultiSdk::UserInfo &user)
{
    return isManager(user.identity) || (user.state_bits & MultiSdk::auth) != 0;
}

// Sharing has two stages: this call reserves the single screen channel, and startScreenCapture()
// makes pictures flow. Asking again while holding it keeps the state and repeats the grant; while
// another holds it, the answer is kRefused.
int RoomCore::requestScreenShare(quint32 from, quint32 picId, RoomDeliveries &out)
{
    MultiSdk::UserInfo sender;
    if (!m_store->user(from, &sender))
        return -1;
    if (picId != kScreenPicture) {
        answer(from, kInvalid, out);
        return 0;
    }
    RoomStore::ScreenShare screen = m_store->screenShare();
    if (!mayShareScreen(sender) || (screen.sharer != 0 && screen.sharer != from)) {
        answer(from, kRefused, out);
        return 0;
    }
    if (screen.sharer != from) {
        screen = RoomStore::ScreenShare();
        screen.sharer = from;
        m_store->setScreenShare(screen);
    }
    out.push_back({from, event(RoomEvent::VchStartRecord, kScreenPicture, 0)});
    return 0;
}

// Needs the channel from requestScreenShare(). Later calls while capturing only store the new
// rectangle and are not announced. The position may be negative, the size must be positive.
int RoomCore::startScreenCapture(quint32 from, qint32 x, qint32 y, qint32 width, qint32 height, RoomDeliveries &out)
{
    if (!m_store->user(from, nullptr))
        return -1;
    RoomStore::ScreenShare screen = m_store->screenShare();
    if (screen.sharer != from) {
        answer(from, kRefused, out);
        return 0;
    }
    if (width <= 0 || height <= 0) {
        answer(from, kInvalid, out);
        return 0;
    }
    const bool starts = !screen.capturing;
    screen.capturing = true;
    screen.x = x;
    screen.y = y;
    screen.width = width;
    screen.height = height;
    m_store->setScreenShare(screen);
    if (starts)
        toEveryone(event(RoomEvent::VchStartPlay, kScreenPicture, from), out, from);
    return 0;
}

// Stopping or giving back a channel one does not hold is harmless: clients do both on every end.
int RoomCore::stopScreenShare(quint32 from, RoomDeliveries &out)
{
    if (!m_store->user(from, nullptr))
        return -1;
    RoomStore::ScreenShare screen = m_store->screenShare();
    if (screen.sharer != from || !screen.capturing)
        return 0;
    // The sharer keeps the channel, so it can capture again without asking and nobody else can
    // take it meanwhile.
    screen.capturing = false;
    m_store->setScreenShare(screen);
    toEveryone(event(RoomEvent::VchStopPlay, kScreenPicture, from), out, from);
    return 0;
}

int RoomCore::teardownScreenShare(quint32 from, RoomDeliveries &out)
{
    if (!m_store->user(from, nullptr))
        return -1;
    // Gives the channel back. The sharer asked for it itself, so it is not told to stop.
    if (m_store->screenShare().sharer == from)
        endScreenShare(false, out);
    return 0;
}

// Frees the channel. The others hear of it only if pictures were flowing, while tellSharer also
// reaches a sharer that had not started capturing.
void RoomCore::endScreenShare(bool tellSharer, RoomDeliveries &out)
{
    const RoomStore::ScreenShare screen = m_store->screenShare();
    if (screen.sharer == 0)
        return;
    m_store->setScreenShare(RoomStore::ScreenShare());
    if (screen.capturing)
        toEveryone(event(RoomEvent::VchStopPlay, kScreenPicture, screen.sharer), out, screen.sharer);
    if (tellSharer && m_store->user(screen.sharer, nullptr))
        out.push_back({screen.sharer, event(RoomEvent::VchStopRecord, kScreenPicture)});
}

void RoomCore::checkScreenSharer(RoomDeliveries &out)
{
    MultiSdk::UserInfo sharer;
    const quint32 uid = m_store->screenShare().sharer;
    if (uid != 0 && m_store->user(uid, &sharer) && !mayShareScreen(sharer))
        endScreenShare(true, out);
}

// A yes or no for a single picture, without an Error event: a camera must have been started and a
// screen must be in capture by this very sender.
bool RoomCore::pictureAllowed(quint32 from, quint8 picId) const
{
    if (!m_store->user(from, nullptr))
        return false;
    if (picId == kCameraPicture)
        return m_store->cameraSending(from);
    if (picId != kScreenPicture)
        return false;
    const RoomStore::ScreenShare screen = m_store->screenShare();
    return screen.sharer == from && screen.capturing;
}

int RoomCore::setRoomFlags(quint32 from, bool set, quint32 value, RoomDeliveries &out)
{
    // One unknown flag refuses the whole value, and the known ones in it are not applied either.
    if (value == 0 || (value & ~kAllRoomFlags) != 0) {
        answer(from, kInvalid, out);
        return 0;
    }
    const quint32 before = m_store->roomFlags();
    const quint32 after = set ? (before | value) : (before & ~value);
    m_store->setRoomFlags(after);
    // Sent to everyone, the sender included, even when the flags stay as they were.
    toEveryone(event(RoomEvent::RoomState, m_roomId, roomMode(), 0), out);
    return 0;
}

// Passes a stroke record on to the others. Flag 1 also stores it for those who join later; with
// another flag it counts against no limit and is gone once delivered.
int RoomCore::sendGraph(quint32 from, quint8 flag, const QByteArray &record, RoomDeliveries &out)
{
    MultiSdk::UserInfo sender;
    if (!m_store->user(from, &sender) || record.isEmpty() || record.size() > kMaxGraphRecordLength)
        return -1;
    const bool kept = flag == 1;
    const size_t room = m_store->graphBytes();
    const size_t own = m_store->graphBytesOf(from);
    const size_t size = size_t(record.size());
    if (!graphAllowed(record, from, sender.identity)
        || (kept && !fitsShare(sender.identity, room, room + size, own, own + size, kMaxKeptGraphBytes))) {
        answer(from, kRefused, out);
        return 0;
    }
    if (kept)
        m_store->appendGraphRecord(from, record);
    RoomEvent graph = event(RoomEvent::Graph, from);
    graph.data = record;
    toEveryone(graph, out, from);
    // Set after the others got their copies, so only the timeline's copy carries the flag.
    graph.b = flag;
    keep(graph, out);
    return 0;
}

// Stores a value and passes it on to the others; the sender gets an event only when it is refused.
int RoomCore::kvSet(quint32 from, quint32 key, const QByteArray &bytes, RoomDeliveries &out)
{
    MultiSdk::UserInfo sender;
    if (!m_store->user(from, &sender) || bytes.size() > kMaxValueLength)
        return -1;
    QByteArray stored;
    const bool hasStored = m_store->value(key, &stored);
    // Every participant opens the default whiteboard and the main courseware of a room it finds
    // without them; whoever comes second finds the same courseware there and changes nothing.
    if (hasStored && !isManager(sender.identity) && (sender.state_bits & MultiSdk::auth) == 0
        && (key == kMetaKeyDefaultBoard || key == kMetaKeyMainCourseware) && sameCourseware(stored, bytes))
        return 0;
    // The writer's own keys and bytes, before and after: an overwrite of its own value replaces
    // its bytes, one of somebody else's becomes its own.
    const bool ownStored = hasStored && m_store->valueOwner(key) == from;
    const size_t keys = m_store->valueCount();
    const size_t ownKeys = m_store->valueCountOf(from);
    const size_t bytesBefore = m_store->valueBytes();
    // When nothing is stored, the old size is 0. If the room holds 1000 bytes and 40 replace 100,
    // 940 remain. A writer owning 200 ends at 140 if the 100 were its own, else at 240.
    const size_t bytesAfter = bytesBefore - size_t(stored.size()) + size_t(bytes.size());
    const size_t ownBytes = m_store->valueBytesOf(from);
    const size_t ownBytesAfter = ownBytes - (ownStored ? size_t(stored.size()) : 0) + size_t(bytes.size());
    if (!kvChangeAllowed(key, hasStored ? &stored : nullptr, &bytes, from, sender.identity, sender.state_bits)
        || !fitsShare(sender.identity, keys, keys + (hasStored ? 0 : 1), ownKeys, ownKeys + (ownStored ? 0 : 1),
                      kMaxKeys)
        || !fitsShare(sender.identity, bytesBefore, bytesAfter, ownBytes, ownBytesAfter, kMaxStoredValueBytes)) {
        answer(from, kRefused, out);
        return 0;
    }
    m_store->putValue(key, bytes, from);
    RoomEvent op = event(RoomEvent::KvOp, MultiSdk::kv_op_set, key);
    op.data = bytes;
    toEveryone(op, out, from);
    return 0;
}

// Follows the same rights as kvSet(), but no limits, since a delete can only free space.
int RoomCore::kvDelete(quint32 from, quint32 key, RoomDeliveries &out)
{
    MultiSdk::UserInfo sender;
    if (!m_store->user(from, &sender))
        return -1;
    QByteArray stored;
    const bool hasStored = m_store->value(key, &stored);
    if (!kvChangeAllowed(key, hasStored ? &stored : nullptr, nullptr, from, sender.identity, sender.state_bits)) {
        answer(from, kRefused, out);
        return 0;
    }
    // A delete travels even for a key that holds nothing: some keys are only ever deleted.
    m_store->removeValue(key);
    toEveryone(event(RoomEvent::KvOp, MultiSdk::kv_op_delete, key), out, from);
    return 0;
}

// Hands out numbers that are not given twice while the counters last. The range goes to the one
// who asked, and the moved counters go to everyone.
int RoomCore::requestAtomicIds(quint32 from, int type, quint32 amount, RoomDeliveries &out)
{
    MultiSdk::UserInfo sender;
    if (!m_store->user(from, &sender))
        return -1;
    if (type == MultiSdk::atomic_board_object_ids) {
        const quint32 base = m_store->nextObjectId();
        if (amount == 0) {
            answer(from, kInvalid, out);
            return 0;
        }
        // Ids start at 1, so base - 1 have been given. They are not handed back, not even when
        // their holder leaves.
        const size_t given = size_t(base - 1);
        const size_t own = m_store->objectIdsOf(from);
        if (amount >= kIdLimit || !fitsShare(sender.identity, given, given + amount, own, own + amount, kObjectIds)) {
            answer(from, kRefused, out);
            return 0;
        }
        m_store->setNextObjectId(base + amount);
        m_store->addObjectIds(from, amount);
        // First and last id of the range: base 1 and amount 10 give 1 to 10, and the next request
        // starts at 11.
        out.push_back({from, event(RoomEvent::AtomicId, quint32(type), base, base + amount - 1)});
        toEveryone(event(RoomEvent::RoomCounter, m_store->nextObjectId(), m_store->nextZ()), out);
        return 0;
    }
    // One z value for each request, whatever the amount says, and without a limit check.
    if (type == MultiSdk::atomic_zorder) {
        const quint32 z = m_store->nextZ();
        m_store->setNextZ(z + 1);
        out.push_back({from, event(RoomEvent::AtomicId, quint32(type), z, z)});
        toEveryone(event(RoomEvent::RoomCounter, m_store->nextObjectId(), m_store->nextZ()), out);
        return 0;
    }
    answer(from, kInvalid, out);
    return 0;
}

void RoomCore::setMicLevel(quint32 uid, quint16 level)
{
    // A level that arrives after its participant left is dropped, so it leaves no entry behind.
    if (m_store->user(uid, nullptr))
        m_store->setMicLevel(uid, level);
}

} // namespace zedur
