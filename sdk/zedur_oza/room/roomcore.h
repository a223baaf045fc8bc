#pragma once

#include "roomevent.h"
#include "roomstore.h"
#include "roomticket.h"

#include <memory>
#include <string>

namespace zedur {

struct JoinRequest
{
    quint32 uid = 0;
    std::string nickName;
    quint32 groupId = 0;
    std::string groupName;
    // The room data the course's service gave the participant: a ticket (roomticket.h) naming the
    // room, the uid, its identity and whether it may chat from the start, signed by the service.
    std::string roomData;
};

// The rules of one room: who is in it, what each participant may change, and who hears of what.
// It knows nothing of threads or sockets; every operation returns the callbacks it caused as
// deliveries for the transport in front of it.
//
// Results: -1 for a request from someone who is not in the room or that cannot be sent at all;
// otherwise 0, with any refusal answered by an error event to the requester (900 refused,
// 901 invalid) that changes nothing and reaches nobody else.
class RoomCore
{
public:
    static constexpr quint32 kRefused = 900;
    static constexpr quint32 kInvalid = 901;
    static constexpr int kMaxMessageLength = 65535;
    static constexpr quint32 kIdLimit = 65536; // board object ids stay below this
    // Bounds of what a room keeps. A longer value or graph record cannot be sent at all (-1); a
    // new key past the count, a value past the store's bytes or a kept record past the records'
    // bytes is refused (900). Together they bound the full state a joiner is sent.
    static constexpr int kMaxValueLength = 65535;
    static constexpr int kMaxGraphRecordLength = 65535;
    // Every board object id (16 bits) may hold a key, and the coursewares and the room theirs.
    static constexpr size_t kMaxKeys = 65536 + 4096;
    static constexpr size_t kMaxStoredValueBytes = 16 * 1024 * 1024;
    // Half a million segments of ink: a class of busy boards.
    static constexpr size_t kMaxKeptGraphBytes = 16 * 1024 * 1024;

    // Each budget above (and the board object ids) is the whole class's: one student could
    // otherwise spend it all and leave nobody, the teacher included, a board object to create.
    // So a participant other than the teacher and the assistants may hold an eighth of each, and
    // the students together three quarters: the last quarter stays for the teacher and the
    // assistants alone, who have no share of their own. What a participant wrote stays its own
    // after it leaves (it stays in the room), so coming back brings no fresh share; an overwrite
    // passes the value to its writer, a delete gives it back. Past its share (or the students'
    // part) a write is refused (900) to the writer alone.
    static constexpr size_t kShareDivisor = 8;
    static constexpr size_t kReserveDivisor = 4;
    static constexpr size_t shareOf(size_t whole) { return whole / kShareDivisor; }
    static constexpr size_t studentsPartOf(size_t whole) { return whole - whole / kReserveDivisor; }
    static constexpr size_t kObjectIds = kIdLimit - 1; // ids 1 .. 65535

    RoomCore(quint32 roomId, std::unique_ptr<RoomStore> store);

    // The service's key that signs the tickets of this room; without one every join is refused.
    void setTicketKey(const QByteArray &key) { m_ticketKey = key; }

    // While kept, every change the whole room hears of (and the joins) is also delivered to this
    // uid, which no participant has, for a recording of the room. Graph events carry their flag in b there.
    static constexpr quint32 kTimeline = 0;
    void setTimelineKept(bool kept) { m_timelineKept = kept; }
    bool timelineKept() const { return m_timelineKept; }

    quint32 roomId() const { return m_roomId; }
    const RoomStore &store() const { return *m_store; }
    quint32 roomMode() const { return m_store->roomFlags() << 8; }

    // 0 when the participant is in (its full state is among the deliveries); otherwise the connect
    // result for it, with nothing delivered: 901 for uid 0, 900 for room data that is no valid,
    // unexpired ticket of this service for this room and uid. A uid already present is replaced:
    // the room hears it leave and come back (a rejoin after a lost connection).
    quint32 join(const JoinRequest &request, RoomDeliveries &out);
    // The ticket check of a join, with its reason.
    RoomTicket::Check checkTicket(const JoinRequest &request, RoomTicket *ticket) const;
    bool leave(quint32 uid, RoomDeliveries &out);

    int sendCtrl(quint32 from, quint32 dst, quint16 priv, const QByteArray &body, RoomDeliveries &out);
    int sendChat(quint32 from, quint32 dst, quint16 priv, const QByteArray &body, quint32 senderGid,
                 RoomDeliveries &out);
    int setStateValue(quint32 from, int op, quint32 uid, quint32 value, RoomDeliveries &out);
    int sendGraph(quint32 from, quint8 flag, const QByteArray &record, RoomDeliveries &out);
    int kvSet(quint32 from, quint32 key, const QByteArray &bytes, RoomDeliveries &out);
    int kvDelete(quint32 from, quint32 key, RoomDeliveries &out);
    int requestAtomicIds(quint32 from, int type, quint32 amount, RoomDeliveries &out);
    void setMicLevel(quint32 uid, quint16 level);

    // The screen channel: one sharer at a time, and only a teacher, an assistant or an authorised
    // participant; a sharer who loses the authorisation loses the channel.
    static constexpr quint8 kCameraPicture = 0;
    static constexpr quint8 kScreenPicture = 1;
    int requestScreenShare(quint32 from, quint32 picId, RoomDeliveries &out);
    int startScreenCapture(quint32 from, qint32 x, qint32 y, qint32 width, qint32 height, RoomDeliveries &out);
    int stopScreenShare(quint32 from, RoomDeliveries &out);
    int teardownScreenShare(quint32 from, RoomDeliveries &out);
    // The participant's camera channel starts or stops sending; the others are told.
    int startCameraVideo(quint32 from, RoomDeliveries &out);
    int stopCameraVideo(quint32 from, RoomDeliveries &out);
    static bool mayShareScreen(const MultiSdk::UserInfo &user);
    // Whether a picture of that id from that participant may reach the others: the camera's once
    // its channel sends, the screen's while the room lets it share and it captures, no other.
    bool pictureAllowed(quint32 from, quint8 picId) const;
    // The refusal a participant gets for a picture the room does not relay.
    void refusePicture(quint32 from, RoomDeliveries &out) const { answer(from, kRefused, out); }

    // The checks behind the rules, on bytes that come from participants.
    static int identityOf(const std::string &roomData); // 0 when it names no valid identity
    static bool isManager(int identity) { return identity == 9 || identity == 12; }
    static bool messageAllowed(const QByteArray &body, quint32 sender, int identity, quint32 stateBits = 0);
    // stored / incoming: the key's bytes before and after the change, null where there are none.
    // A teacher or an assistant changes any key; the others only their own board objects and,
    // while they hold the board (auth), the coursewares; without it only the first meta of the
    // default whiteboard and of the main courseware, which every client opens in an empty room.
    static bool kvChangeAllowed(quint32 key, const QByteArray *stored, const QByteArray *incoming,
                                quint32 sender, int identity, quint32 stateBits = 0);
    // A writing segment that names an author must name its sender; an erase of somebody else's
    // stroke is a manager's.
    static bool graphAllowed(const QByteArray &record, quint32 sender, int identity);

private:
    int sendMessage(RoomEvent::Kind kind, quint32 from, quint32 dst, quint16 priv, const QByteArray &body,
                    quint32 senderGid, RoomDeliveries &out);
    int setUserBits(quint32 from, bool set, quint32 uid, quint32 value, RoomDeliveries &out);
    int setRoomFlags(quint32 from, bool set, quint32 value, RoomDeliveries &out);
    void toEveryone(const RoomEvent &event, RoomDeliveries &out, quint32 except = 0) const;
    static void answer(quint32 to, quint32 code, RoomDeliveries &out);
    // Ends the capture (the others hear it stopped) and frees the channel; tellSharer also closes
    // the sharer's own channel.
    void endScreenShare(bool tellSharer, RoomDeliveries &out);
    void checkScreenSharer(RoomDeliveries &out);

    void keep(const RoomEvent &event, RoomDeliveries &out) const;
    // Whether a change of a budget of whole fits: the room's use and the writer's own go from
    // before to after. What shrinks always fits.
    static bool fitsShare(int identity, size_t roomBefore, size_t roomAfter, size_t ownBefore, size_t ownAfter,
                          size_t whole);

    quint32 m_roomId;
    std::unique_ptr<RoomStore> m_store;
    QByteArray m_ticketKey;
    bool m_timelineKept = false;
};

} // namespace zedur
