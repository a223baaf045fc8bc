/*
 * Runs the rooms and the endpoints seated in them. RoomHub::call shows the pattern: take m_lock,
 * find the endpoint's seat, run the room's core, which fills a list of deliveries, and hand that
 * list to dispatch before the lock is let go, so that events leave in the order the rooms produced
 * them. m_seats (endpoint to room and uid) and a room's endpoints (uid to endpoint) mirror each
 * other and have to change together. While a recording runs, dispatch also copies timeline
 * deliveries into it, and stopRecording writes them out once the lock is free.
 */
#include "roomhub.h"

#include "journalroomstore.h"
#include "memoryroomstore.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace zedur {

std::shared_ptr<const FrameCopy> FrameCopy::from(const MultiSdk::VideoFrame &p)
{
    // A stride below its row's width is refused, negative ones included, because the sizes below
    // are computed as size_t and a negative value would become a huge one. Chroma rounds up: a
    // picture 5 wide and 3 high needs chroma strides of at least 3 and has 2 chroma rows.
    if (p.width <= 0 || p.height <= 0 || !p.y || !p.u || !p.v || p.stride_y < p.width
        || p.stride_u < (p.width + 1) / 2 || p.stride_v < (p.width + 1) / 2)
        return nullptr;
    auto copy = std::make_shared<FrameCopy>();
    const size_t chromaRows = size_t(p.height + 1) / 2;
    copy->y.assign(p.y, p.y + size_t(p.stride_y) * size_t(p.height));
    copy->u.assign(p.u, p.u + size_t(p.stride_u) * chromaRows);
    copy->v.assign(p.v, p.v + size_t(p.stride_v) * chromaRows);
    // Brings over the sizes and strides, but also the caller's plane pointers. The three
    // assignments that follow must replace those, or the copy would point at memory it does not
    // own.
    copy->frame = p;
    copy->frame.y = copy->y.data();
    copy->frame.u = copy->u.data();
    copy->frame.v = copy->v.data();
    copy->frame.reserved = 0;
    return copy;
}

RoomHub &RoomHub::instance()
{
    // Never destroyed: room objects a process never let go of may still ask their room while the
    // process's statics are torn down at exit.
    static RoomHub &hub = *new RoomHub;
    // A second static, so that the key is loaded once, on the first call, while other threads
    // calling in wait for it to finish.
    static const bool keyed = [] {
        const char *path = std::getenv(kTicketKeyVariable);
        QByteArray key;
        if (!path || !*path || !RoomTicket::loadKey(QString::fromLocal8Bit(path), &key, nullptr))
            return false;
        hub.setTicketKey(key);
        return true;
    }();
    (void)keyed;
    return hub;
}

void RoomHub::setTicketKey(const QByteArray &key)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_ticketKey = key;
    // Rooms already open get the new key here; rooms made later take it from m_ticketKey in
    // roomOf.
    for (auto &room : m_rooms) {
        if (room.second.core)
            room.second.core->setTicketKey(key);
    }
}

int RoomHub::join(RoomEndpoint *endpoint, quint32 roomId, const JoinRequest &request)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // An endpoint holds one seat at a time and has to leave before it joins again. This is the
    // only outcome that posts no event.
    if (!endpoint || m_seats.count(endpoint))
        return -1;
    RoomEvent refused;
    refused.kind = RoomEvent::Connect;
    if (roomId == 0) {
        refused.a = RoomCore::kInvalid;
        endpoint->postEvent(refused);
        return 0;
    }
    // A planned failure is used up by the uid's next join, whichever room that names. A join to
    // room 0 has returned above and leaves it in place.
    auto failing = m_failNextJoin.find(request.uid);
    if (failing != m_failNextJoin.end()) {
        refused.a = failing->second;
        m_failNextJoin.erase(failing);
        endpoint->postEvent(refused);
        return 0;
    }
    Room &room = roomOf(roomId);
    RoomDeliveries out;
    // The core decides before a seat is touched: a refused join for a uid that is already seated
    // leaves the sitting endpoint where it is, and nothing in out is delivered.
    const quint32 result = room.core->join(request, out);
    if (result != 0) {
        refused.a = result;
        endpoint->postEvent(refused);
        return 0;
    }
    auto previous = room.endpoints.find(request.uid);
    if (previous != room.endpoints.end() && previous->second != endpoint) {
        RoomEndpoint *replaced = previous->second;
        // The core is not told to leave, since the uid stays in the room and only its endpoint
        // changes. The old entry in room.endpoints is overwritten below.
        m_seats.erase(replaced);
        RoomEvent removed;
        removed.kind = RoomEvent::Kickout;
        removed.a = request.uid;
        replaced->postEvent(removed);
    }
    room.endpoints[request.uid] = endpoint;
    m_seats[endpoint] = {roomId, request.uid};
    // Both maps are filled by now, because dispatch finds endpoints by uid and would skip the
    // newcomer's own events otherwise.
    dispatch(room, out);
    return 0;
}

bool RoomHub::leave(RoomEndpoint *endpoint)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto seat = m_seats.find(endpoint);
    if (seat == m_seats.end())
        return false;
    Room &room = m_rooms[seat->second.roomId];
    RoomDeliveries out;
    room.core->leave(seat->second.uid, out);
    // Erased before the dispatch, so the endpoint that left hears nothing its departure causes.
    // Once leave returns, the hub holds no pointer to it and its owner may destroy it.
    room.endpoints.erase(seat->second.uid);
    m_seats.erase(seat);
    dispatch(room, out);
    return true;
}

int RoomHub::call(RoomEndpoint *endpoint, const Operation &op)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto seat = m_seats.find(endpoint);
    if (seat == m_seats.end())
        return -1;
    Room &room = m_rooms[seat->second.roomId];
    RoomDeliveries out;
    // op runs with m_lock held, and a std::mutex cannot be locked twice by one thread, so op must
    // not call the hub. What it put into out is delivered even when its result reports a failure.
    const int result = op(*room.core, seat->second.uid, out);
    dispatch(room, out);
    return result;
}

bool RoomHub::query(RoomEndpoint *endpoint, const Query &fn)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto seat = m_seats.find(endpoint);
    if (seat == m_seats.end())
        return false;
    // The reference to the core is good only while the lock is held; fn has to copy out what it
    // wants to keep.
    fn(*m_rooms[seat->second.roomId].core, seat->second.uid);
    return true;
}

bool RoomHub::relayFrame(RoomEndpoint *endpoint, quint8 picId, const std::shared_ptr<const FrameCopy> &frame)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto seat = m_seats.find(endpoint);
    if (seat == m_seats.end())
        return false;
    Room &room = m_rooms[seat->second.roomId];
    if (!room.core->pictureAllowed(seat->second.uid, picId)) {
        RoomDeliveries out;
        room.core->refusePicture(seat->second.uid, out);
        dispatch(room, out);
        return false;
    }
    // The receivers share one FrameCopy instead of getting a copy each, which works because nobody
    // may change it.
    for (const auto &other : room.endpoints) {
        if (other.second != endpoint)
            other.second->postRemoteFrame(seat->second.uid, picId, frame);
    }
    return true;
}

bool RoomHub::screenShare(quint32 roomId, RoomStore::ScreenShare *out)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto room = m_rooms.find(roomId);
    if (room == m_rooms.end() || !room->second.core)
        return false;
    if (out)
        *out = room->second.core->store().screenShare();
    return true;
}

bool RoomHub::failNextJoin(quint32 uid, quint32 result)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_failNextJoin[uid] = result;
    return true;
}

bool RoomHub::dropConnection(quint32 roomId, quint32 uid)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto room = m_rooms.find(roomId);
    if (room == m_rooms.end())
        return false;
    auto it = room->second.endpoints.find(uid);
    if (it == room->second.endpoints.end())
        return false;
    RoomEndpoint *endpoint = it->second;
    RoomDeliveries out;
    room->second.core->leave(uid, out);
    room->second.endpoints.erase(it);
    m_seats.erase(endpoint);
    RoomEvent lost;
    lost.kind = RoomEvent::Disconnect;
    // Posted directly, because with its seat gone dispatch no longer finds this endpoint.
    endpoint->postEvent(lost);
    dispatch(room->second, out);
    return true;
}

bool RoomHub::post(quint32 roomId, quint32 uid, const RoomEvent &event)
{
    // Goes past the core: the room's state stays as it is and a running recording does not see the
    // event. False also means that the room is there but the uid is not seated in it.
    std::lock_guard<std::mutex> guard(m_lock);
    auto room = m_rooms.find(roomId);
    if (room == m_rooms.end())
        return false;
    bool posted = false;
    for (const auto &seat : room->second.endpoints) {
        if (uid == 0 || seat.first == uid) {
            seat.second->postEvent(event);
            posted = true;
        }
    }
    return posted;
}

int RoomHub::endClass(quint32 roomId)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto room = m_rooms.find(roomId);
    if (room == m_rooms.end())
        return 0;
    RoomEvent over;
    over.kind = RoomEvent::ClassOver;
    // Everybody keeps their seat. The event does not pass through dispatch, so it is not recorded
    // either.
    for (const auto &seat : room->second.endpoints)
        seat.second->postEvent(over);
    return int(room->second.endpoints.size());
}

RoomEndNotice::Check RoomHub::endRoom(quint32 roomId, const QByteArray &notice, qint64 now, int *told)
{
    if (told)
        *told = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // The clock never runs back for the notices: a nonce forgotten as stale stays stale.
        m_endClock = std::max(m_endClock, now);
        RoomEndNotice taken;
        const RoomEndNotice::Check check = RoomEndNotice::verify(m_ticketKey, notice, roomId, m_endClock, &taken);
        if (check != RoomEndNotice::Valid)
            return check;
        for (auto it = m_endNonces.begin(); it != m_endNonces.end();) {
            // With the clock at 1000, a nonce issued at 879 is forgotten and one issued at 880
            // stays.
            if (it->second < m_endClock - RoomEndNotice::kFreshSecs)
                it = m_endNonces.erase(it);
            else
                ++it;
        }
        if (m_endNonces.count(taken.nonce))
            return RoomEndNotice::Replayed;
        // Comes after the clearing above, so only nonces inside the window count, and after the
        // replay check, so a repeated notice is reported as Replayed even when the map is full.
        if (m_endNonces.size() >= size_t(kMaxEndNotices))
            return RoomEndNotice::Busy;
        m_endNonces.emplace(taken.nonce, taken.issued);
    }
    // Called outside the block because endClass takes m_lock itself. For a room that does not
    // exist it tells nobody, yet the notice is spent.
    const int count = endClass(roomId);
    if (told)
        *told = count;
    return RoomEndNotice::Valid;
}

RoomHub::Room &RoomHub::roomOf(quint32 roomId)
{
    // The caller holds m_lock. Rooms are not erased when they empty, and a std::map keeps its
    // elements in place, so the reference stays good while others are added.
    Room &room = m_rooms[roomId];
    if (!room.core) {
        std::unique_ptr<MemoryRoomStore> store = std::make_unique<MemoryRoomStore>();
        if (!m_stateFolder.isEmpty()) {
            auto kept = std::make_unique<JournalRoomStore>();
            QString why;
            const QString path = m_stateFolder + QStringLiteral("/room-%1.journal").arg(roomId);
            // When the journal cannot be opened, the store made above stays in use and the room
            // works without it.
            if (kept->open(path, &why))
                store = std::move(kept);
            else
                std::fprintf(stderr, "room journal: room=%u, kept in memory only: %s\n", roomId, qPrintable(why));
        }
        room.core = std::make_unique<RoomCore>(roomId, std::move(store));
        room.core->setTicketKey(m_ticketKey);
    }
    return room;
}

bool RoomHub::startRecording(quint32 roomId)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (roomId == 0)
        return false;
    Room &room = roomOf(roomId);
    if (room.recording)
        return false;
    auto recording = std::make_unique<Recording>();
    // Event times are measured on the steady clock, which a change of the system's date does not
    // move; the system clock gives only the start time.
    recording->started = std::chrono::steady_clock::now();
    ReplayTimeline &t = recording->timeline;
    t.startTs = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const RoomStore &store = room.core->store();
    t.roomMode = room.core->roomMode();
    t.users = store.users();
    for (const auto &v : store.values())
        t.values.emplace_back(v.first, v.second);
    t.graphs = store.graphRecords();
    room.recording = std::move(recording);
    // Switched on under the same lock as the snapshot, so no change can fall between the two.
    room.core->setTimelineKept(true);
    return true;
}

bool RoomHub::stopRecording(quint32 roomId, const std::string &path, std::string *error)
{
    std::unique_ptr<Recording> recording;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto room = m_rooms.find(roomId);
        if (room == m_rooms.end() || !room->second.recording) {
            if (error)
                *error = "no recording";
            return false;
        }
        // Moved out under the lock, so that writing the file does not hold up the rooms.
        recording = std::move(room->second.recording);
        room->second.core->setTimelineKept(false);
    }
    const auto length = std::chrono::steady_clock::now() - recording->started;
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(length).count();
    // Capped at INT32_MAX milliseconds, a little under 25 days; event times in dispatch have the
    // same cap.
    recording->timeline.durationMs = quint32(std::min<qint64>(ms, INT32_MAX));
    return writeReplayFile(path, recording->timeline, error);
}

void RoomHub::dispatch(Room &room, const RoomDeliveries &deliveries)
{
    // The caller holds m_lock. kTimeline stands for the recording and not for a participant; a
    // delivery to a uid without an endpoint is dropped.
    for (const RoomDelivery &d : deliveries) {
        if (d.to == RoomCore::kTimeline) {
            if (room.recording && isRecordedKind(d.event.kind)) {
                const auto at = std::chrono::steady_clock::now() - room.recording->started;
                const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(at).count();
                room.recording->timeline.events.push_back({quint32(std::min<qint64>(ms, INT32_MAX)), d.event});
            }
            continue;
        }
        auto it = room.endpoints.find(d.to);
        if (it != room.endpoints.end())
            it->second->postEvent(d.event);
    }
    // Participants the rules removed (kicked) are no longer seated.
    for (auto it = room.endpoints.begin(); it != room.endpoints.end();) {
        // Runs after the deliveries, so a participant who was just removed still gets the events
        // addressed to it in this batch.
        if (!room.core->store().user(it->first, nullptr)) {
            m_seats.erase(it->second);
            it = room.endpoints.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace zedur
