// roomd reads frames from any process of its user. The input is a byte stream as one connection
// would send it once joined: frames are cut by their length headers exactly as the server does (a
// frame longer than its type allows ends the connection before it is read), every message must either
// parse into something that writes back to the same bytes, or be refused, and what parses is
// handled by the server's own code, in a room where a teacher with a valid ticket already is;
// end notices are checked against a fixed clock, so that signed seeds stay fresh.

#include "roomendnotice.h"
#include "roomhub.h"
#include "roomserver.h"
#include "roomticket.h"
#include "roomwire.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace zedur;

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// A participant's end: counts what it is sent and checks that each event writes as a frame.
struct Endpoint : RoomEndpoint
{
    int events = 0;
    void postEvent(const RoomEvent &event) override
    {
        ++events;
        (void)WireMessage::fromEvent(event).toFrame();
    }
    void postRemoteFrame(quint32, quint8, std::shared_ptr<const FrameCopy> frame) override
    {
        check(frame != nullptr, "a picture without planes");
    }
};

// The room's clock for end notices: the seeds' notices are issued then.
constexpr qint64 kNow = 1800000000;

const QByteArray &ticketKey()
{
    static const QByteArray key(32, 'k');
    return key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    RoomHub hub;
    hub.setTicketKey(ticketKey());
    Endpoint teacher, self;
    RoomTicket t;
    t.roomId = 7;
    t.uid = 100;
    t.identity = 9;
    t.expires = 4102444800; // 2100
    JoinRequest teacherJoin;
    teacherJoin.uid = 100;
    teacherJoin.roomData = t.sign(ticketKey()).toStdString();
    check(hub.join(&teacher, 7, teacherJoin) == 0, "teacher joins");

    size_t pos = 0;
    while (size - pos >= 4) {
        const int length = WireMessage::frameLength(data + pos);
        if (length < 0)
            return 0; // the server closes the connection here
        if (size - pos < 5)
            return 0;
        if (length > WireMessage::maxClientMessage(data[pos + 4]))
            return 0; // closed before the frame's bytes are kept
        if (size - pos - 4 < size_t(length))
            return 0; // an unfinished frame waits for more bytes
        const QByteArray message(reinterpret_cast<const char *>(data + pos + 4), length);
        pos += 4 + size_t(length);

        const std::optional<WireMessage> parsed = WireMessage::parse(message);
        if (!parsed)
            return 0;
        // A message that parses is written back byte for byte.
        const QByteArray frame = parsed->toFrame();
        check(frame.size() == length + 4, "frame size");
        check(std::memcmp(frame.constData() + 4, message.constData(), size_t(length)) == 0, "round trip");

        // What the server and the room objects make of it never reads past the message.
        (void)parsed->toRequest();
        (void)parsed->toQuery();
        (void)parsed->toEvent();
        (void)parsed->toAnswer();
        if (parsed->type == WireMessage::Frame || parsed->type == WireMessage::RemoteFrame) {
            const size_t first = parsed->type == WireMessage::Frame ? 0 : 1;
            if (auto picture = parsed->toFrame(first)) {
                const MultiSdk::VideoFrame &f = picture->frame;
                check(size_t(f.stride_y) * size_t(f.height) == picture->y.size(), "y plane");
                check(size_t(f.stride_u) * size_t((f.height + 1) / 2) == picture->u.size(), "u plane");
            }
        }
        // Then handled by the server's own code; a refused end notice tells nobody.
        bool close = false;
        const std::optional<RoomAnswer> answer = handleClientMessage(hub, &self, *parsed, ticketKey(), kNow, &close, nullptr);
        if (close)
            break;
        if (parsed->type == WireMessage::EndRoom)
            check(answer && (answer->result == RoomEndNotice::Valid || answer->value == 0), "a refused notice told somebody");
    }
    hub.leave(&self);
    hub.leave(&teacher);
    return 0;
}
