#pragma once

// The wire format between a room object and the loopback room server (roomd), over a local
// stream socket.
//
// Frame:   u32 length L, then L bytes of message. 1 <= L <= kMaxMessage, or the connection is
//          closed before the message is read. The server takes a client's Frame message of up to
//          kMaxMessage bytes and any other of up to kMaxCommandMessage (maxClientMessage), and
//          closes the connection as soon as a header and type announce more. Until its join is
//          taken a connection may send only Join and EndRoom: a header announcing more than
//          kMaxCommandMessage, or a message of another type, closes it, and so does no join
//          within the server's join time.
// Message: u8 type, u32 seq,
//          u8 n (<= kMaxNumbers), n x u32,
//          u8 m (<= kMaxBlobs), m x (u32 size, size bytes),
//          u16 k (<= kMaxUsers), k x user.
// User:    u32 uid, u32 state_bits, u8 identity, u32 group_id, blob nick_name, blob group_name.
// Every integer is big-endian; a size that runs past the message, or bytes left over after it,
// make the message malformed, and a malformed message closes only its own connection.
//
// Client to server, each answered by one Reply with the same seq:
//   Join     numbers: room id, uid, group id; blobs: nick name, group name, room data
//   Leave
//   Request  numbers: RoomRequest kind, a, b, c; blobs: data
//   Query    numbers: RoomQuery kind, a
//   Frame    numbers: picture id, width, height, Y, U, V strides; blobs: Y, U, V planes (no reply)
//   EndRoom  numbers: room id; blobs: the course service's end notice (roomendnotice.h). Sent by
//            the service, joined or not; its Reply's result is the notice's check (0 taken, then
//            value: the participants told), and only a taken one tells the room's participants.
// Server to client:
//   Reply    numbers: result, self uid, value; users: the answer's users
//   Event    numbers: RoomEvent kind, a, b, c, d, e; blobs: data; users: the event's user
//   RemoteFrame  numbers: sender uid, then as Frame; blobs: as Frame
// Planes must be exactly stride x rows bytes (chroma rows: (height + 1) / 2).
// Events a request causes for its own sender are written before its Reply.

#include "roomevent.h"
#include "roomhub.h"
#include "roomrequest.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace zedur {

struct WireMessage
{
    enum Type : quint8 {
        Join = 1,
        Leave = 2,
        Request = 3,
        Query = 4,
        Frame = 5,
        EndRoom = 6,
        Reply = 64,
        Event = 65,
        RemoteFrame = 66,
    };

    static constexpr int kMaxMessage = 4 * 1024 * 1024;
    // Room data, a message or a key value, with the rest of its message.
    static constexpr int kMaxCommandMessage = 66 * 1024;
    static constexpr int kMaxNumbers = 8;
    static constexpr int kMaxBlobs = 4;
    static constexpr int kMaxUsers = 4096;

    quint8 type = 0;
    quint32 seq = 0;
    std::vector<quint32> numbers;
    std::vector<QByteArray> blobs;
    std::vector<MultiSdk::UserInfo> users;

    quint32 number(size_t i) const { return i < numbers.size() ? numbers[i] : 0; }
    QByteArray blob(size_t i) const { return i < blobs.size() ? blobs[i] : QByteArray(); }

    // The whole frame, length first; empty when the message would exceed the bound.
    QByteArray toFrame() const;
    // One message without its length prefix; empty when malformed or of an unknown type.
    static std::optional<WireMessage> parse(const QByteArray &message);
    // The length a frame header announces; -1 when out of bounds.
    static int frameLength(const unsigned char header[4]);
    // The largest message a client may send of that type, joined or before its join (0: none).
    static int maxClientMessage(quint8 type, bool joined = true)
    {
        if (!joined)
            return type == Join || type == EndRoom ? kMaxCommandMessage : 0;
        return type == Frame ? kMaxMessage : kMaxCommandMessage;
    }

    static WireMessage fromEvent(const RoomEvent &event);
    RoomEvent toEvent() const;
    static WireMessage fromRequest(const RoomRequest &request);
    // Empty when the kind is unknown.
    std::optional<RoomRequest> toRequest() const;
    static WireMessage fromQuery(const RoomQuery &query);
    std::optional<RoomQuery> toQuery() const;
    static WireMessage fromAnswer(quint32 seq, const RoomAnswer &answer);
    RoomAnswer toAnswer() const;
    // first: the number index of the picture id (0 for Frame, 1 for RemoteFrame).
    static WireMessage fromFrame(Type type, quint32 uid, quint8 picId, const MultiSdk::VideoFrame &frame);
    // Null when the planes do not match the sizes.
    std::shared_ptr<const FrameCopy> toFrame(size_t first) const;
};

} // namespace zedur
