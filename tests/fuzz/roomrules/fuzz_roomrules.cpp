// The room's rules read participants' bytes: room data (tickets) at join, ctrl and chat bodies,
// key values and graph records. Each input is tried on every channel by a student and by a teacher; a refused
// request must change nothing and reach nobody but its sender.

#include "memoryroomstore.h"
#include "roomcore.h"

#include <cstdio>
#include <cstdlib>

using namespace zedur;

namespace {

// Builds a new room for each input, joins a teacher (uid 100) and a student (uid 200) on signed
// tickets, then sends the input through the room's requests. The first byte gives the low part of
// a key and several option bits, the second the key's top byte, the rest the body. Requests run
// through tryOp, which compares the room before and after. The room is not reset between them, so
// later requests meet what earlier ones left. A broken rule prints its name and aborts.
void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

struct Snapshot
{
    std::map<quint32, QByteArray> values;
    // Only the number of records is compared, not their contents.
    size_t graphs;
    quint32 flags;
    // One entry per user in the store's order, so a user who comes or goes changes the comparison
    // too.
    std::vector<quint32> bits;
    RoomStore::ScreenShare screen;

    explicit Snapshot(const RoomCore &core)
        : values(core.store().values()), graphs(core.store().graphRecords().size()), flags(core.store().roomFlags()),
          screen(core.store().screenShare())
    {
        for (const auto &u : core.store().users())
            bits.push_back(u.state_bits);
    }
    bool operator==(const Snapshot &o) const
    {
        return values == o.values && graphs == o.graphs && flags == o.flags && bits == o.bits
               && screen.sharer == o.screen.sharer && screen.capturing == o.screen.capturing
               && screen.x == o.screen.x && screen.y == o.screen.y && screen.width == o.screen.width
               && screen.height == o.screen.height;
    }
};

// Runs one request, which puts its deliveries in out, and judges them. A refusal must be the only
// delivery, go to the sender and leave the snapshot equal; a request that delivers nothing is not
// judged.
template <typename Op> void tryOp(RoomCore &core, quint32 from, Op op)
{
    const Snapshot before(core);
    // Copied before the request, so that someone whom the request itself removes may still be
    // told.
    const std::vector<MultiSdk::UserInfo> present = core.store().users();
    RoomDeliveries out;
    op(out);
    for (const RoomDelivery &d : out) {
        if (d.event.kind == RoomEvent::Error && d.event.a == RoomCore::kRefused) {
            check(out.size() == 1 && d.to == from, "a refusal reached someone else");
            check(Snapshot(core) == before, "a refusal changed the room");
        }
        bool known = false;
        for (const auto &u : present)
            known = known || u.uid == d.to;
        check(known, "delivery to someone who was not in the room");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const quint32 keyLow = data[0];
    const quint32 kind = data[1];
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 2, int(size - 2));

    // Tried on the raw bytes, whether or not they would pass as a ticket.
    const int identity = RoomCore::identityOf(bytes.toStdString());
    check(identity == 0 || identity == 3 || identity == 6 || identity == 9 || identity == 12, "identity");

    const QByteArray ticketKey(32, 'k');
    RoomCore core(1, std::make_unique<MemoryRoomStore>());
    core.setTicketKey(ticketKey);
    const auto ticketOf = [&ticketKey](quint32 uid, int identity) {
        RoomTicket t;
        t.roomId = 1;
        t.uid = uid;
        t.identity = identity;
        t.expires = 4102444800; // 2100
        return t.sign(ticketKey).toStdString();
    };
    RoomDeliveries out;
    JoinRequest teacher;
    teacher.uid = 100;
    teacher.roomData = ticketOf(100, 9);
    check(core.join(teacher, out) == 0, "teacher joins");
    JoinRequest student;
    student.uid = 200;
    student.roomData = ticketOf(200, 6);
    check(core.join(student, out) == 0, "student joins");
    // The input as a ticket of its own: only a valid signature for uid 300 lets it in.
    JoinRequest other;
    other.uid = 300;
    other.roomData = bytes.toStdString();
    // The outcome is kept open: uid 300 may or may not be in the room for everything below.
    const bool admitted = core.join(other, out) == 0;
    check(!admitted || core.checkTicket(other, nullptr) == RoomTicket::Valid, "joined without a valid ticket");

    // Kind 2 and low byte 5 give key 0x02000005.
    const quint32 key = (kind << 24) | keyLow;
    // The student goes first, so its requests meet a room that the teacher's have not yet changed.
    for (quint32 from : {200u, 100u}) {
        tryOp(core, from, [&](RoomDeliveries &o) { core.sendCtrl(from, 0, 0x0101, bytes, o); });
        tryOp(core, from, [&](RoomDeliveries &o) { core.sendChat(from, 100, 1, bytes, 4, o); });
        tryOp(core, from, [&](RoomDeliveries &o) { core.kvSet(from, key, bytes, o); });
        tryOp(core, from, [&](RoomDeliveries &o) { core.sendGraph(from, 1, bytes, o); });
        // Flipping the lowest bit aims at the neighbour of the key just set (0x02000004 for
        // 0x02000005), so the value set above is not the one named here.
        tryOp(core, from, [&](RoomDeliveries &o) { core.kvDelete(from, key ^ 1, o); });
        tryOp(core, from, [&](RoomDeliveries &o) { core.requestAtomicIds(from, keyLow & 1, quint32(bytes.size()), o); });
        // The second argument runs from 3 to 6 and the last from 0 to 127.
        tryOp(core, from, [&](RoomDeliveries &o) { core.setStateValue(from, 3 + (keyLow & 3), 0, kind & 0x7F, o); });
    }
    // The screen channel, asked for by everyone in turn with numbers from the input.
    const qint32 w = qint32(kind) - 16, h = qint32(keyLow) - 16;
    // Uid 300 asks even when its join was refused, which tries requests from someone outside the
    // room.
    for (quint32 from : {200u, 300u, 100u}) {
        tryOp(core, from, [&](RoomDeliveries &o) { core.requestScreenShare(from, keyLow & 1, o); });
        // With kind 0 and low byte 20, w is -16 and h is 4, so the call gets 16, 4, -16, 4: zero
        // and negative sizes are tried as well.
        tryOp(core, from, [&](RoomDeliveries &o) { core.startScreenCapture(from, -w, h, w, h, o); });
        tryOp(core, from, [&](RoomDeliveries &o) { core.setStateValue(from, 4, 300, kind & 0x7F, o); });
        // With neither bit 2 nor bit 4 set, nobody stops or tears down a share here, so the check
        // below can meet one still held.
        if (keyLow & 2)
            tryOp(core, from, [&](RoomDeliveries &o) { core.stopScreenShare(from, o); });
        if (keyLow & 4)
            tryOp(core, from, [&](RoomDeliveries &o) { core.teardownScreenShare(from, o); });
    }
    {
        MultiSdk::UserInfo sharer;
        const quint32 uid = core.store().screenShare().sharer;
        // Zero means that nobody holds the channel. Otherwise the store must know the uid, and
        // that lookup fills sharer before mayShareScreen reads it.
        check(uid == 0 || (core.store().user(uid, &sharer) && RoomCore::mayShareScreen(sharer)),
              "the screen channel held by someone who may not share");
    }
    out.clear();
    core.join(other, out); // a late joiner gets the room's full state whatever it holds
    return 0;
}
