/*
 * Implements a room object on top of a RoomLink, which leads either to the hub in this process or
 * to a room server. Calls from the program become requests and queries that the link answers.
 * Events enter through postEvent, which adjusts the local flags at once and queues deliver on the
 * worker to call the program's sink. init must come before join_room, and uninit takes things
 * apart in a fixed order because callbacks may still use the link. The free functions at the end
 * drive a frame, or the hub itself, from outside the interface.
 */
#include "zoneframe.h"

#include "remoteroomlink.h"
#include "replayfile.h"
#include "zoneframedevices.h"
#include "zoneframefeed.h"

#include <cstdlib>

#include <algorithm>

namespace zedur {
namespace {

// Shared by all frames of the process and read only when start_screen_capture is called, so
// switching it off does not end a capture that is already running.
std::atomic<bool> g_screenCaptureEnabled{true};

unsigned char *bytes(QByteArray &data) { return reinterpret_cast<unsigned char *>(data.data()); }

// len must not be negative: QByteArray would then take data for a zero-terminated string. The
// callers check this first. The bytes are copied, so the program may reuse its buffer once the
// call returns.
QByteArray copyOf(const unsigned char *data, int len)
{
    return QByteArray(reinterpret_cast<const char *>(data), len);
}

RoomLink &hubLink()
{
    // Never destroyed, as the hub it leads to.
    static HubLink &link = *new HubLink(RoomHub::instance());
    return link;
}

// Leaves d at its default; start_screen_capture, which has four values to send, fills it in
// itself.
RoomRequest makeRequest(RoomRequest::Kind kind, quint32 a = 0, quint32 b = 0, quint32 c = 0,
                        const QByteArray &data = QByteArray())
{
    RoomRequest r;
    r.kind = kind;
    r.a = a;
    r.b = b;
    r.c = c;
    r.data = data;
    return r;
}

RoomQuery makeQuery(RoomQuery::Kind kind, quint32 a = 0)
{
    RoomQuery q;
    q.kind = kind;
    q.a = a;
    return q;
}

} // namespace

ZoneFrame::~ZoneFrame()
{
    // The camera first: its pictures come through the worker.
    m_devices.reset();
    uninit();
}

// Fails on a null sink or a second call. When the environment names a server, that server must
// answer: there is no falling back to the hub in this process. The log callback is set first so
// that a failed connection can be reported, and is cleared again because the frame then stays
// uninitialised.
int ZoneFrame::init(MultiSdk::IWBZoneEvent *sink, void (*log)(int, const char *), MultiSdk::IEndpointDevEventCB *,
                    int environment, MultiSdk::ICurrentDevEventCB *, std::string)
{
    if (!sink || m_inited)
        return -1;
    m_log = log;
    const char *server = std::getenv(kServerVariable);
    if (server && *server) {
        auto remote = std::make_unique<RemoteRoomLink>(this);
        std::string error;
        if (!remote->connectTo(server, &error)) {
            this->log(3, std::string("zone frame init:room server unreachable,path=") + server + ",error=" + error);
            m_log = nullptr;
            return -1;
        }
        // m_ownLink is set only for a server connection, which this frame owns; the hub link is
        // shared and not owned. Either way calls go through m_counting, to which m_link points,
        // and drainCallbacks tells the two cases apart by m_ownLink.
        m_ownLink = std::move(remote);
        m_counting.setInner(m_ownLink.get());
    } else {
        m_counting.setInner(&hubLink());
    }
    m_link = &m_counting;
    m_sink = sink;
    m_worker.start();
    m_inited = true;
    this->log(1, "zone frame init:environment=" + std::to_string(environment));
    return 0;
}

// The order matters. Clearing m_inRoom makes a statistics delivery still in the queue return
// early; the clock, replay and screen capture stop next, so that they add nothing new. The room is
// left while the link still exists, and the link goes only after the worker has stopped. A second
// call finds m_inited false and does nothing.
int ZoneFrame::uninit()
{
    if (!m_inited)
        return 0;
    m_inRoom = false;
    m_statsClock.stop();
    m_reader.reset();
    // relayScreen tests m_inited but not m_link, so the capture has to end before the link is
    // cleared below.
    m_screenCapture.stop();
    m_link->leave(this);
    m_inited = false;
    m_worker.stop();
    // After the worker: a callback still running may query the room.
    m_link = nullptr;
    m_ownLink.reset();
    m_sink = nullptr;
    m_log = nullptr;
    return 0;
}

int ZoneFrame::set_data_path(const std::string &path)
{
    m_dataPath = path;
    return 0;
}

void ZoneFrame::log(int level, const std::string &text) const
{
    if (m_log)
        m_log(level, text.c_str());
}

// The query is needed even for the local participant, since its answer tells which uid is our own.
// Our own level then comes from m_micLevel, another's from the answer; without an answer the level
// is 0.
unsigned short ZoneFrame::get_user_mic_level(unsigned int uid)
{
    if (!m_link)
        return 0;
    const auto answer = m_link->query(this, makeQuery(RoomQuery::MicLevel, uid));
    if (!answer)
        return 0;
    return uid == answer->self ? m_micLevel.load() : quint16(answer->value);
}

// Returns -1 for bad parameters, otherwise the link's result, where 0 means joined. The cached own
// record is dropped before the join, so events that arrive during it cannot leave a record of an
// earlier seat in place.
int ZoneFrame::join_room(MultiSdk::JoinParameters *params)
{
    if (!m_inited || !params)
        return -1;
    // What a room server takes in one join.
    if (params->nick_name.size() + params->group_name.size() + params->room_data.size() > size_t(kMaxJoinText))
        return -1;
    JoinRequest request;
    request.uid = params->uid;
    request.nickName = params->nick_name;
    request.groupId = params->group_id;
    request.groupName = params->group_name;
    request.roomData = params->room_data;
    m_cameraSending = false; // a new seat in the room starts without a sending camera
    log(1, "join_room:room_id=" + std::to_string(params->room_id) + ",uid=" + std::to_string(params->uid));
    forgetSelf();
    const int result = m_link->join(this, params->room_id, request);
    if (result == 0) {
        // setLocalMicLevel may have been called before the join, when there was no seat to hold
        // the level, so the stored value is sent again now.
        m_link->request(this, makeRequest(RoomRequest::MicLevel, m_micLevel));
        // The link's statistics are measured while in a room only: an idle room object keeps
        // no clock that could outlive the room it would ask.
        m_inRoom = true;
        m_statsClock.start(kStatisticsIntervalMs, [this] { reportStatistics(); });
    }
    return result;
}

// Succeeds when there was a room or a replay to end. With only a replay open, the link's leave
// gives false but replaying is true, so the result is 0; with neither it is -1.
int ZoneFrame::leave_room()
{
    m_inRoom = false;
    forgetSelf();
    m_statsClock.stop();
    m_cameraSending = false;
    m_screenCapturing = false;
    m_screenGranted = false;
    // Ends the grabbing before the room is left, so no captured picture is handed to the link
    // after the leave.
    m_screenCapture.stop();
    // A replay ends with the leave; notices it already handed to the worker still arrive.
    const bool replaying = m_reader != nullptr;
    m_reader.reset();
    const bool left = m_link && m_link->leave(this);
    return left || replaying ? 0 : -1;
}

// The returned reader belongs to the frame. It is valid until the next call that gets past the
// parameter check, leave_room or uninit, each of which destroys it, so the program must not delete
// it or keep it longer.
MultiSdk::IReplayReader *ZoneFrame::open_replay_file(MultiSdk::ReplayParameters *params)
{
    if (!m_inited || !params || !params->replay) {
        log(3, "open_replay_file:not a replay record");
        return nullptr;
    }
    // The old replay goes before the new file is read, so a file that cannot be read leaves no
    // replay open.
    m_reader.reset();
    ReplayTimeline timeline;
    std::vector<quint32> reading;
    std::string error;
    if (!readReplayFile(params->replay_file_path, &timeline, &error, &reading)) {
        log(3, "open_replay_file:path=" + params->replay_file_path + ",error=" + error);
        return nullptr;
    }
    log(1, "open_replay_file:path=" + params->replay_file_path + ",events=" + std::to_string(timeline.events.size())
               + ",duration_ms=" + std::to_string(timeline.durationMs));
    // Replayed events take the same way as those of a live room, through postEvent and the worker,
    // so the sink gets both in the same manner.
    m_reader = std::make_unique<ReplayReader>(std::move(timeline), std::move(reading),
                                              [this](const RoomEvent &ev) { postEvent(ev); });
    m_reader->start();
    return m_reader.get();
}

unsigned int ZoneFrame::get_room_id()
{
    const auto answer = m_link ? m_link->query(this, makeQuery(RoomQuery::RoomId)) : std::nullopt;
    return answer ? answer->value : 0;
}

// Answers from the cached record when there is one, otherwise asks the room and looks for its own
// uid among the users. info may be null, which leaves just the test whether there is a local user.
int ZoneFrame::get_local_user(MultiSdk::UserInfo *info)
{
    quint64 generation = 0;
    MultiSdk::UserInfo self;
    if (cachedSelf(&self, &generation)) {
        if (info)
            *info = self;
        return 0;
    }
    const auto answer = m_link ? m_link->query(this, makeQuery(RoomQuery::Users)) : std::nullopt;
    if (!answer)
        return -1;
    for (const MultiSdk::UserInfo &u : answer->users) {
        if (u.uid == answer->self) {
            // The generation was read before the query. If it was 7 then and an event about us has
            // raised it to 8 since, keepSelf does not store this record, though the caller still
            // gets it.
            keepSelf(u, generation);
            if (info)
                *info = u;
            return 0;
        }
    }
    return -1;
}

// Writes the generation on a miss too, under the same lock as the look at the record: the caller
// needs it to tell later whether its answer has been overtaken.
bool ZoneFrame::cachedSelf(MultiSdk::UserInfo *info, quint64 *generation)
{
    std::lock_guard<std::mutex> guard(m_selfLock);
    *generation = m_selfGeneration;
    if (!m_self || !m_inRoom)
        return false;
    *info = *m_self;
    return true;
}

void ZoneFrame::keepSelf(const MultiSdk::UserInfo &info, quint64 generation)
{
    std::lock_guard<std::mutex> guard(m_selfLock);
    // The uid is noted even when the record is not kept, because noteSelfEvent needs it to tell
    // our own events from those of others.
    m_selfUid = info.uid;
    // An event about the local participant came while the answer was on its way: it may be
    // older than that event, so it is not kept.
    if (generation == m_selfGeneration && m_inRoom)
        m_self = info;
}

// A uid of 0 means not known yet, and the raised generation makes keepSelf turn away the record of
// a query that is still on its way.
void ZoneFrame::forgetSelf()
{
    std::lock_guard<std::mutex> guard(m_selfLock);
    m_self.reset();
    m_selfUid = 0;
    ++m_selfGeneration;
}

// Drops the cached record when an event may have changed it. While our uid is unknown, each user
// event counts as our own, since a needless drop costs one more query but a missed one would leave
// an outdated record. With uid 7 known, an AddUser for 9 keeps the record and a UserState for 7
// drops it.
void ZoneFrame::noteSelfEvent(const RoomEvent &event)
{
    std::lock_guard<std::mutex> guard(m_selfLock);
    bool aboutSelf = false;
    switch (event.kind) {
    case RoomEvent::UserState:
    case RoomEvent::Kickout:
        aboutSelf = m_selfUid == 0 || event.a == m_selfUid;
        break;
    case RoomEvent::AddUser:
    case RoomEvent::DelUser:
        aboutSelf = m_selfUid == 0 || event.user.uid == m_selfUid;
        break;
    // These concern our own seat in the room whatever numbers they carry, so no uid is compared.
    case RoomEvent::Connect:
    case RoomEvent::Disconnect:
    case RoomEvent::Reconnect:
    case RoomEvent::ClassOver:
        aboutSelf = true;
        break;
    default:
        break;
    }
    if (aboutSelf) {
        // m_selfUid stays as it is, so that the next events can still be matched.
        m_self.reset();
        ++m_selfGeneration;
    }
}

int ZoneFrame::get_remote_users(std::map<unsigned int, MultiSdk::UserInfo> *users)
{
    if (!users || !m_link)
        return -1;
    const auto answer = m_link->query(this, makeQuery(RoomQuery::Users));
    if (!answer)
        return -1;
    // Cleared only once an answer is there: after a failure the caller's map still holds what it
    // held before.
    users->clear();
    for (const MultiSdk::UserInfo &u : answer->users) {
        if (u.uid != answer->self)
            (*users)[u.uid] = u;
    }
    return 0;
}

// No answer, a nonzero result and an empty user list all count as not found. With a null info the
// call only tests whether the user exists.
int ZoneFrame::get_user(unsigned int uid, MultiSdk::UserInfo *info)
{
    const auto answer = m_link ? m_link->query(this, makeQuery(RoomQuery::User, uid)) : std::nullopt;
    if (!answer || answer->result != 0 || answer->users.empty())
        return -1;
    if (info)
        *info = answer->users.front();
    return 0;
}

// Unlike get_remote_users, this includes the local participant, and keeps the order of the room's
// answer.
int ZoneFrame::get_user_ids(std::list<unsigned int> *ids)
{
    if (!ids || !m_link)
        return -1;
    const auto answer = m_link->query(this, makeQuery(RoomQuery::Users));
    if (!answer)
        return -1;
    ids->clear();
    for (const MultiSdk::UserInfo &u : answer->users)
        ids->push_back(u.uid);
    return 0;
}

// The local participant is included here as well.
int ZoneFrame::get_user_names(std::map<unsigned int, std::string> *names)
{
    if (!names || !m_link)
        return -1;
    const auto answer = m_link->query(this, makeQuery(RoomQuery::Users));
    if (!answer)
        return -1;
    names->clear();
    for (const MultiSdk::UserInfo &u : answer->users)
        (*names)[u.uid] = u.nick_name;
    return 0;
}

// Fills a single place: a new filter replaces the former one and null empties it. The filters from
// add_local_video_filter are a separate list, called after this one.
int ZoneFrame::set_local_video_filter(MultiSdk::ILocalVideoFilter *filter)
{
    std::lock_guard<std::mutex> guard(m_filterLock);
    m_localFilter = filter;
    return 0;
}

// Adding a filter twice succeeds but keeps one entry, so it sees each picture once and one removal
// is enough.
int ZoneFrame::add_local_video_filter(MultiSdk::ILocalVideoFilter *filter)
{
    if (!filter)
        return -1;
    std::lock_guard<std::mutex> guard(m_filterLock);
    if (std::find(m_addedLocalFilters.begin(), m_addedLocalFilters.end(), filter) == m_addedLocalFilters.end())
        m_addedLocalFilters.push_back(filter);
    return 0;
}

// The worker holds m_filterLock while it calls the filters, so once this returns the filter is not
// running and gets no more pictures from the list; its owner may then destroy it. For the same
// reason a filter must not add or remove filters from inside its callback: the mutex is not
// recursive and the worker would block on itself.
int ZoneFrame::remove_local_video_filter(MultiSdk::ILocalVideoFilter *filter)
{
    std::lock_guard<std::mutex> guard(m_filterLock);
    auto it = std::find(m_addedLocalFilters.begin(), m_addedLocalFilters.end(), filter);
    if (it == m_addedLocalFilters.end())
        return -1;
    m_addedLocalFilters.erase(it);
    return 0;
}

int ZoneFrame::add_remote_video_filter(MultiSdk::IRemoteVideoFilter *filter)
{
    if (!filter)
        return -1;
    std::lock_guard<std::mutex> guard(m_filterLock);
    if (std::find(m_remoteFilters.begin(), m_remoteFilters.end(), filter) == m_remoteFilters.end())
        m_remoteFilters.push_back(filter);
    return 0;
}

// Waits in the same way for a callback in progress, since postRemoteFrame calls the remote filters
// under this lock.
int ZoneFrame::remove_remote_video_filter(MultiSdk::IRemoteVideoFilter *filter)
{
    std::lock_guard<std::mutex> guard(m_filterLock);
    auto it = std::find(m_remoteFilters.begin(), m_remoteFilters.end(), filter);
    if (it == m_remoteFilters.end())
        return -1;
    m_remoteFilters.erase(it);
    return 0;
}

// An empty message is allowed, and only then may data be null. The length is checked before
// copyOf, which relies on it.
int ZoneFrame::send_ctrl_msg(unsigned int dst_uid, unsigned short priv, const unsigned char *data, int len)
{
    if ((!data && len != 0) || len < 0 || len > RoomCore::kMaxMessageLength || !m_link)
        return -1;
    return m_link->request(this, makeRequest(RoomRequest::Ctrl, dst_uid, priv, 0, copyOf(data, len)));
}

int ZoneFrame::send_chat_msg(unsigned int dst_uid, unsigned short priv, const unsigned char *data, int len,
                             unsigned int sender_gid)
{
    if ((!data && len != 0) || len < 0 || len > RoomCore::kMaxMessageLength || !m_link)
        return -1;
    return m_link->request(this, makeRequest(RoomRequest::Chat, dst_uid, priv, sender_gid, copyOf(data, len)));
}

int ZoneFrame::set_state_value(int op, unsigned int uid, unsigned int value)
{
    return m_link ? m_link->request(this, makeRequest(RoomRequest::State, quint32(op), uid, value)) : -1;
}

// Stricter than the messages: a graph record must have at least one byte.
int ZoneFrame::send_graph_event(unsigned char flag, const unsigned char *data, int size)
{
    if (!data || size <= 0 || size > RoomCore::kMaxGraphRecordLength || !m_link)
        return -1;
    return m_link->request(this, makeRequest(RoomRequest::Graph, flag, 0, 0, copyOf(data, size)));
}

// An empty value is stored as a value; removing the key takes kv_delete.
int ZoneFrame::kv_set(unsigned int key, const unsigned char *data, int len)
{
    if ((!data && len != 0) || len < 0 || len > RoomCore::kMaxValueLength || !m_link)
        return -1;
    return m_link->request(this, makeRequest(RoomRequest::KvSet, key, 0, 0, copyOf(data, len)));
}

int ZoneFrame::kv_delete(unsigned int key)
{
    return m_link ? m_link->request(this, makeRequest(RoomRequest::KvDelete, key)) : -1;
}

// While ids are held, a request is queued and answered with 0 as though it had been accepted, and
// the room hears of it only when holdAtomicIds releases it. m_idLock covers just the queue and is
// free again before the link is called, so no round trip runs under it.
int ZoneFrame::request_atomic_ids(int type, unsigned int amount)
{
    {
        std::lock_guard<std::mutex> lock(m_idLock);
        if (m_idsHeld && m_link) {
            m_heldIdRequests.emplace_back(type, amount);
            return 0;
        }
    }
    return m_link ? m_link->request(this, makeRequest(RoomRequest::AtomicIds, quint32(type), amount)) : -1;
}

// Releasing takes the whole queue out under the lock and then sends it in the order it came.
// Returns how many requests the room accepted: of three held with one refused, 2. Starting to hold
// returns 0. Requests are not put back when they fail.
int ZoneFrame::holdAtomicIds(bool held)
{
    std::vector<std::pair<int, unsigned int>> waiting;
    {
        std::lock_guard<std::mutex> lock(m_idLock);
        m_idsHeld = held;
        if (!held)
            waiting.swap(m_heldIdRequests);
    }
    int sent = 0;
    for (const auto &r : waiting) {
        if (m_link && m_link->request(this, makeRequest(RoomRequest::AtomicIds, quint32(r.first), r.second)) == 0)
            ++sent;
    }
    return sent;
}

// A result of 0 is not yet the right to share. That comes as a VchStartRecord event, on which
// postEvent sets m_screenGranted.
int ZoneFrame::request_screen_share(int pic_id)
{
    if (pic_id < 0 || !m_link)
        return -1;
    return m_link->request(this, makeRequest(RoomRequest::ScreenRequest, quint32(pic_id)));
}

int ZoneFrame::start_screen_capture(int x, int y, int width, int height)
{
    if (width <= 0 || height <= 0 || !m_link)
        return -1;
    // Only the size is checked, as x and y may be negative on a screen left of or above the
    // origin. They wrap in the request, -100 becoming 4294967196, while the local capture below
    // gets the signed values.
    RoomRequest r = makeRequest(RoomRequest::ScreenCapture, quint32(x), quint32(y), quint32(width));
    r.d = quint32(height);
    const int result = m_link->request(this, r);
    // The room relays the pictures only while it lets this participant share.
    if (result == 0 && m_screenGranted) {
        // Set even when grabbing is switched off, so screen pictures handed to feedLocalCamera
        // still go to the room.
        m_screenCapturing = true;
        if (g_screenCaptureEnabled)
            m_screenCapture.start(QRect(x, y, width, height));
    }
    return result;
}

// Ends the capture but leaves m_screenGranted alone, so a later start_screen_capture needs no new
// grant unless the room has taken it back. vch_teardown_3 gives up the grant too.
int ZoneFrame::stop_screen_share()
{
    m_screenCapturing = false;
    m_screenCapture.stop();
    return m_link ? m_link->request(this, makeRequest(RoomRequest::ScreenStop)) : -1;
}

// For the screen picture the local state is cleared and the capture ended before the room is told,
// so this holds even without a link. Other picture ids only pass the request on.
int ZoneFrame::vch_teardown_3(int pic_id)
{
    noteVideoCall("vch_teardown_3 " + std::to_string(pic_id));
    if (pic_id == RoomCore::kScreenPicture) {
        m_screenGranted = false;
        m_screenCapturing = false;
        m_screenCapture.stop();
    }
    return m_link ? m_link->request(this, makeRequest(RoomRequest::ScreenTeardown, quint32(pic_id))) : -1;
}

// The copy is needed because ScreenCapturer reuses its buffers for the next picture, while the
// link may hold on to this one.
void ZoneFrame::relayScreen(const MultiSdk::VideoFrame &picture)
{
    std::shared_ptr<const FrameCopy> copy = FrameCopy::from(picture);
    if (copy && m_inited)
        m_link->relayFrame(this, RoomCore::kScreenPicture, copy);
}

// Calls are noted before their arguments are checked, so refused ones are in the list too, in the
// order they were made. An entry reads like "start_camera_video 0,0,640,480,4,3".
void ZoneFrame::noteVideoCall(std::string call)
{
    std::lock_guard<std::mutex> lock(m_callLock);
    m_videoCalls.push_back(std::move(call));
}

std::vector<std::string> ZoneFrame::videoCalls() const
{
    std::lock_guard<std::mutex> lock(m_callLock);
    return m_videoCalls;
}

// The position, size and aspect are only noted and not sent: the request just asks to start.
// Pictures go out once the room has accepted it, which is when m_cameraSending is set.
int ZoneFrame::start_camera_video(int x, int y, int width, int height, int aspect_x, int aspect_y)
{
    noteVideoCall("start_camera_video " + std::to_string(x) + ',' + std::to_string(y) + ',' + std::to_string(width)
                  + ',' + std::to_string(height) + ',' + std::to_string(aspect_x) + ',' + std::to_string(aspect_y));
    if (width <= 0 || height <= 0 || !m_link)
        return -1;
    const int result = m_link->request(this, makeRequest(RoomRequest::CameraStart));
    if (result == 0)
        m_cameraSending = true;
    return result;
}

int ZoneFrame::stop_camera_video()
{
    noteVideoCall("stop_camera_video");
    // Cleared before the request, so no further camera picture is relayed even if the room does
    // not answer.
    m_cameraSending = false;
    return m_link ? m_link->request(this, makeRequest(RoomRequest::CameraStop)) : -1;
}

int ZoneFrame::set_local_video_size(int x, int y, int width, int height)
{
    noteVideoCall("set_local_video_size " + std::to_string(x) + ',' + std::to_string(y) + ','
                  + std::to_string(width) + ',' + std::to_string(height));
    return width > 0 && height > 0 && m_link ? 0 : -1;
}

// Only noted. postRemoteFrame shows remote pictures to the filters whether or not play was started
// for their sender.
int ZoneFrame::start_video_play(unsigned int uid, unsigned char pic_id)
{
    noteVideoCall("start_video_play " + std::to_string(uid) + ',' + std::to_string(pic_id));
    return m_link ? 0 : -1;
}

int ZoneFrame::stop_video_play(unsigned int uid, unsigned char pic_id)
{
    noteVideoCall("stop_video_play " + std::to_string(uid) + ',' + std::to_string(pic_id));
    return m_link ? 0 : -1;
}

// Like vch_teardown_2, this is just noted and needs no link.
int ZoneFrame::vch_teardown_1(int pic_id)
{
    noteVideoCall("vch_teardown_1 " + std::to_string(pic_id));
    return 0;
}

int ZoneFrame::vch_teardown_2(int pic_id)
{
    noteVideoCall("vch_teardown_2 " + std::to_string(pic_id));
    return 0;
}

// Each picture goes to the local filters, but to the room only if its channel is sending. Before
// start_camera_video succeeds, for example, a camera picture is previewed and not relayed, and the
// result is still 0. A screen picture needs both the grant and a started capture.
int ZoneFrame::feedLocalCamera(quint8 picId, const MultiSdk::VideoFrame &picture)
{
    std::shared_ptr<const FrameCopy> copy = FrameCopy::from(picture);
    if (!copy || !m_inited)
        return -1;
    // The lambda shares ownership of the copy, so the planes outlive this call and the caller's
    // own buffers.
    m_worker.post([this, picId, copy] {
        std::lock_guard<std::mutex> guard(m_filterLock);
        if (m_localFilter)
            m_localFilter->on_local_video(picId, copy->frame);
        for (MultiSdk::ILocalVideoFilter *filter : m_addedLocalFilters)
            filter->on_local_video(picId, copy->frame);
    });
    // Only the pictures of a channel that sends go to the room.
    const bool sends = picId == RoomCore::kCameraPicture ? m_cameraSending.load()
                       : picId == RoomCore::kScreenPicture ? m_screenGranted && m_screenCapturing
                                                            : false;
    if (sends)
        m_link->relayFrame(this, picId, copy);
    return 0;
}

bool ZoneFrame::drainCallbacks()
{
    // A server writes what it owes a connection before its reply, so one round trip brings in
    // every event caused before it, by any participant.
    if (m_ownLink)
        m_ownLink->query(this, makeQuery(RoomQuery::RoomId));
    // Drains after the round trip, so the events it brought in are already queued and are
    // delivered too.
    return m_worker.drain();
}

// The level is stored first, so a call made outside a room is not lost: join_room sends it. The
// room's answer does not affect the result.
int ZoneFrame::setLocalMicLevel(quint16 level)
{
    m_micLevel = level;
    if (m_link)
        m_link->request(this, makeRequest(RoomRequest::MicLevel, level));
    return 0;
}

// The picture is counted for the statistics as it arrives, on the caller's thread, and shown to
// the filters later on the worker. Shared ownership keeps it alive until the last filter has
// returned.
void ZoneFrame::postRemoteFrame(quint32 uid, quint8 picId, std::shared_ptr<const FrameCopy> frame)
{
    if (frame)
        m_stats.noteFrameReceived(*frame);
    m_worker.post([this, uid, picId, frame] {
        std::lock_guard<std::mutex> guard(m_filterLock);
        for (MultiSdk::IRemoteVideoFilter *filter : m_remoteFilters)
            filter->on_remote_video(uid, picId, frame->frame);
    });
}

// Updates the frame's own state on the calling thread and only then queues the event for the sink.
// A program that reacts to a grant inside its callback therefore finds the flags already set.
void ZoneFrame::postEvent(const RoomEvent &event)
{
    m_stats.noteEvent(event);
    // Before the program hears of it: what it reads after the event is the room's new record.
    noteSelfEvent(event);
    // Back in the room after a lost connection: a new seat, whose channels the room has not
    // granted yet; pictures sent before it does would only be refused.
    if (event.kind == RoomEvent::Reconnect && event.a != 0) {
        m_cameraSending = false;
        m_screenGranted = false;
        m_screenCapturing = false;
    }
    // What the room grants is known before the request that caused it returns.
    if (event.a == RoomCore::kScreenPicture) {
        // b carries the outcome. A nonzero one leaves the grant as it was, but the program still
        // hears of it through deliver.
        if (event.kind == RoomEvent::VchStartRecord && event.b == 0) {
            m_screenGranted = true;
        } else if (event.kind == RoomEvent::VchStopRecord) {
            // Only the flags change here. The capture thread is stopped later, by deliver on the
            // worker, because ScreenCapturer::stop waits for that thread to end.
            m_screenGranted = false;
            m_screenCapturing = false;
        }
    }
    m_worker.post([this, event] { deliver(event); });
}

// 0 turns the regular reports off, and a negative value is refused. join_room starts the clock
// with kStatisticsIntervalMs, so another interval has to be set after joining.
bool ZoneFrame::setStatisticsInterval(int ms)
{
    if (!m_inited || ms < 0)
        return false;
    m_statsClock.stop();
    if (ms > 0)
        m_statsClock.start(ms, [this] { reportStatistics(); });
    return true;
}

// True means the report was queued, not that it reached the program: deliverStatistics gives up
// silently outside a room or when the probe gets no answer.
bool ZoneFrame::reportStatistics()
{
    return m_inited && m_worker.post([this] { deliverStatistics(); });
}

bool ZoneFrame::reportStatisticsText(const std::string &text)
{
    return m_inited && m_worker.post([this, text] {
        // The sink is read when the worker gets here, not when the text was posted, since uninit
        // may have cleared it in between.
        if (MultiSdk::IWBZoneEvent *sink = m_sink)
            sink->on_state_info(text.c_str());
    });
}

// Runs on the worker, which the probe blocks for one round trip, so events queued behind the
// report wait that long. The first callback gets the text, the second the two bandwidths of the
// same report.
void ZoneFrame::deliverStatistics()
{
    MultiSdk::IWBZoneEvent *sink = m_sink;
    if (!sink || !m_link || !m_inRoom)
        return;
    // The probe: one round trip to the room; none while the room object is in no room.
    const auto sent = std::chrono::steady_clock::now();
    if (!m_link->query(this, makeQuery(RoomQuery::RoomId)))
        return;
    // Cut to whole milliseconds: a round trip of 1.9 ms counts as 1, one on the same machine often
    // as 0.
    const qint64 rtt =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent).count();
    const LinkStatistics::Report report = m_stats.take(rtt);
    sink->on_state_info(report.info.c_str());
    sink->on_vch_state(report.recvBandwidth, report.sendBandwidth);
}

// Tells the sink in a fixed order: the changed state, then the opening or closing of the
// microphone, then the list of holders. The users are asked for at delivery, so the list shows the
// room as it is now and may be ahead of this event. Without an answer only the first callback is
// made.
void ZoneFrame::deliverMicChange(MultiSdk::IWBZoneEvent *sink, quint32 uid, bool set)
{
    sink->on_user_mic_state_change(uid, set);
    const auto answer = m_link ? m_link->query(this, makeQuery(RoomQuery::Users)) : std::nullopt;
    if (!answer)
        return;
    // A granted microphone is opened by its owner; the others start hearing it.
    if (uid == answer->self) {
        if (set)
            sink->on_open_local_mic_notify();
        else
            sink->on_close_local_mic_notify();
    } else if (set) {
        sink->on_open_remote_mic_notify(uid);
    } else {
        sink->on_close_remote_mic_notify(uid);
    }
    // Who holds a microphone now, in the room's order.
    std::vector<unsigned int> holders;
    // With users 3, 5 and 9, of whom 5 and 9 hold one, the sink gets {5, 9} and 2; with no holder
    // it gets null and 0.
    for (const MultiSdk::UserInfo &u : answer->users) {
        if (u.state_bits & MultiSdk::mic)
            holders.push_back(u.uid);
    }
    sink->on_mic_queue_notify(holders.empty() ? nullptr : holders.data(), int(holders.size()));
}

// Turns one event into its callback, on the worker. The meaning of a to e depends on the kind, so
// a new kind needs a case here as well; one without a case is dropped without notice.
void ZoneFrame::deliver(const RoomEvent &ev)
{
    MultiSdk::IWBZoneEvent *sink = m_sink;
    if (!sink)
        return;
    // The callbacks take a writable pointer. A copy of its own lets them write to the bytes
    // without changing the event, as QByteArray detaches on data().
    QByteArray data = ev.data;
    const int len = data.size();
    switch (ev.kind) {
    case RoomEvent::Connect:
        sink->on_connect_notify(ev.a, static_cast<unsigned char>(ev.b), ev.c, ev.d, static_cast<unsigned char>(ev.e));
        break;
    case RoomEvent::AddUser:
        sink->on_add_user(ev.user);
        break;
    case RoomEvent::DelUser:
        sink->on_del_user(ev.user);
        break;
    case RoomEvent::KvSync:
        // The sync and key callbacks get null for an empty payload, so a sink must look at len
        // before it reads.
        sink->on_kv_sync_notify(MultiSdk::SyncStatus(ev.a), ev.b, len ? bytes(data) : nullptr, len);
        break;
    case RoomEvent::GraphSync:
        sink->on_graph_sync_data(MultiSdk::SyncStatus(ev.a), int32_t(ev.b), len ? bytes(data) : nullptr, len);
        break;
    case RoomEvent::KvOp:
        sink->on_kv_op_notify(MultiSdk::KVOperation(ev.a), ev.b, len ? bytes(data) : nullptr, len);
        break;
    case RoomEvent::Ctrl:
        // Unlike the sync callbacks, an empty message arrives as a valid pointer with length 0,
        // since QByteArray::data() is not null even for an empty array.
        sink->on_ctrl_message(ev.a, ev.b, static_cast<unsigned char>(ev.c), bytes(data), static_cast<unsigned short>(len));
        break;
    case RoomEvent::Chat:
        sink->on_chat_message(ev.a, ev.b, static_cast<unsigned char>(ev.c), bytes(data), static_cast<unsigned short>(len),
                              ev.d);
        break;
    case RoomEvent::Graph:
        sink->on_graph_data(ev.a, bytes(data), len);
        break;
    // a is the user, b the one state bit that changed and c whether it is now set. Bits without a
    // case are passed over. The microphone has a method of its own because it leads to several
    // callbacks.
    case RoomEvent::UserState: {
        const bool set = ev.c != 0;
        switch (ev.b) {
        case MultiSdk::mic: deliverMicChange(sink, ev.a, set); break;
        case MultiSdk::stage: sink->on_user_stage_state_change(ev.a, set); break;
        case MultiSdk::chat: sink->on_user_chat_state_change(ev.a, set); break;
        case MultiSdk::kick: sink->on_user_kick_state_change(ev.a, set); break;
        case MultiSdk::auth: sink->on_user_auth_state_change(ev.a, set); break;
        case MultiSdk::big_head: sink->on_user_head_state_change(ev.a, set); break;
        case MultiSdk::pen: sink->on_user_pen_state_change(ev.a, set); break;
        case MultiSdk::group_stage: sink->on_user_group_state_changed(ev.a, set); break;
        default: break;
        }
        break;
    }
    case RoomEvent::Kickout:
        sink->on_kickout_notify(ev.a);
        break;
    case RoomEvent::RoomState:
        sink->on_room_state_notify(ev.a, static_cast<unsigned short>(ev.b), static_cast<unsigned short>(ev.c));
        break;
    case RoomEvent::Error:
        sink->on_error(ev.a);
        break;
    case RoomEvent::AtomicId:
        sink->on_atomic_id_notify(static_cast<unsigned char>(ev.a), ev.b, ev.c);
        break;
    case RoomEvent::Disconnect:
        sink->on_disconnect_notify();
        break;
    case RoomEvent::Reconnect:
        sink->on_reconnect_notify(ev.a);
        break;
    case RoomEvent::Lock:
        sink->on_lock_notify();
        break;
    case RoomEvent::ClassOver:
        sink->on_class_over();
        break;
    case RoomEvent::VchStartRecord:
        sink->on_vch_start_record(static_cast<unsigned char>(ev.a), int(ev.b));
        break;
    case RoomEvent::VchStopRecord:
        // The room took the channel back (the sharer lost the right to it).
        if (ev.a == RoomCore::kScreenPicture)
            m_screenCapture.stop();
        sink->on_vch_stop_record(static_cast<unsigned char>(ev.a));
        break;
    case RoomEvent::VchStartPlay:
        sink->on_vch_start_play(static_cast<unsigned char>(ev.a), ev.b);
        break;
    case RoomEvent::VchStopPlay:
        sink->on_vch_stop_play(static_cast<unsigned char>(ev.a), ev.b);
        break;
    case RoomEvent::RepReading:
        sink->on_rep_reading(ev.a);
        break;
    case RoomEvent::RepRead:
        // The 64-bit value travels as two halves, c the upper and b the lower: c = 1 and b = 2
        // give 4294967298.
        sink->on_rep_read_notify(int(ev.a), qint64((quint64(ev.c) << 32) | ev.b));
        break;
    case RoomEvent::RepPlaying:
        sink->on_rep_playing(ev.a);
        break;
    case RoomEvent::RepSeekNotify:
        sink->on_rep_seek_notify(ev.a);
        break;
    case RoomEvent::RepFinished:
        sink->on_rep_finished_notify();
        break;
    case RoomEvent::VchConnect:
        sink->on_vch_connect_notify(int(ev.a));
        break;
    case RoomEvent::VchError:
        sink->on_vch_error_notify(int(ev.a));
        break;
    case RoomEvent::VchDisconnect:
        sink->on_vch_disconnect_notify();
        break;
    case RoomEvent::RoomCounter:
        sink->on_room_counter_notify(ev.a, ev.b);
        break;
    case RoomEvent::RepSeeking:
        sink->on_rep_seeking(ev.a);
        break;
    }
}

// The cast gives null for a null frame or another implementation of the interface, which then
// yields -1. The functions below that take a frame follow the same pattern with their own failure
// value.
int feed_local_camera(MultiSdk::IZoneFrame *frame, unsigned char pic_id, const MultiSdk::VideoFrame &picture)
{
    auto *ours = dynamic_cast<ZoneFrame *>(frame);
    return ours ? ours->feedLocalCamera(pic_id, picture) : -1;
}

int set_local_mic_level(MultiSdk::IZoneFrame *frame, unsigned short level)
{
    auto *ours = dynamic_cast<ZoneFrame *>(frame);
    return ours ? ours->setLocalMicLevel(level) : -1;
}

// This and the functions below that take a room id act on the hub of the process they are called
// in. They do not go through a frame's link, so they do not reach a room server the frame is
// connected to.
void set_room_ticket_key(const QByteArray &key) { RoomHub::instance().setTicketKey(key); }

bool fail_next_join(quint32 uid, quint32 result) { return RoomHub::instance().failNextJoin(uid, result); }

bool drop_connection(quint32 roomId, quint32 uid) { return RoomHub::instance().dropConnection(roomId, uid); }

// Posts the notice alone. A nonzero code makes the receiving frame treat its seat as new and clear
// its camera and screen flags; 0 leaves them as they are.
bool notify_reconnect(quint32 roomId, quint32 uid, quint32 code)
{
    RoomEvent e;
    e.kind = RoomEvent::Reconnect;
    e.a = code;
    return RoomHub::instance().post(roomId, uid, e);
}

// uid is the participant who gets the notice and kickedUid the one it names; they need not be the
// same.
bool notify_kickout(quint32 roomId, quint32 uid, quint32 kickedUid)
{
    RoomEvent e;
    e.kind = RoomEvent::Kickout;
    e.a = kickedUid;
    return RoomHub::instance().post(roomId, uid, e);
}

bool raise_error(quint32 roomId, quint32 uid, quint32 code)
{
    RoomEvent e;
    e.kind = RoomEvent::Error;
    e.a = code;
    return RoomHub::instance().post(roomId, uid, e);
}

// A negative code survives the unsigned field: -5 travels as 4294967291 and deliver casts it back
// to int.
bool raise_video_error(quint32 roomId, quint32 uid, int code)
{
    RoomEvent e;
    e.kind = RoomEvent::VchError;
    e.a = quint32(code);
    return RoomHub::instance().post(roomId, uid, e);
}

// For the screen picture the receiving frame loses its grant and ends its capture, as when the
// room takes the channel back. For other ids only the callback follows.
bool close_video_channel(quint32 roomId, quint32 uid, quint8 picId)
{
    RoomEvent e;
    e.kind = RoomEvent::VchStopRecord;
    e.a = picId;
    return RoomHub::instance().post(roomId, uid, e);
}

bool drop_video_channel(quint32 roomId, quint32 uid)
{
    RoomEvent e;
    e.kind = RoomEvent::VchDisconnect;
    return RoomHub::instance().post(roomId, uid, e);
}

std::vector<std::string> video_calls(MultiSdk::IZoneFrame *frame)
{
    auto *ours = dynamic_cast<ZoneFrame *>(frame);
    return ours ? ours->videoCalls() : std::vector<std::string>();
}

bool lock_room(quint32 roomId)
{
    RoomEvent e;
    e.kind = RoomEvent::Lock;
    return RoomHub::instance().post(roomId, 0, e);
}

bool end_class(quint32 roomId) { return RoomHub::instance().endClass(roomId) > 0; }

// out may be null to ask only whether the state can be read, and is left untouched when the result
// is false.
bool screen_share_state(quint32 roomId, ScreenShareState *out)
{
    RoomStore::ScreenShare share;
    if (!RoomHub::instance().screenShare(roomId, &share))
        return false;
    if (out) {
        out->sharer = share.sharer;
        out->capturing = share.capturing;
        out->x = share.x;
        out->y = share.y;
        out->width = share.width;
        out->height = share.height;
    }
    return true;
}

bool set_device_backend(MultiSdk::IZoneFrame *frame, std::shared_ptr<DeviceBackend> backend)
{
    auto *ours = dynamic_cast<ZoneFrame *>(frame);
    if (!ours)
        return false;
    ours->devices().setBackend(std::move(backend));
    return true;
}

bool start_room_recording(quint32 roomId) { return RoomHub::instance().startRecording(roomId); }

bool stop_room_recording(quint32 roomId, const std::string &path)
{
    return RoomHub::instance().stopRecording(roomId, path);
}

void set_screen_capture_enabled(bool on) { g_screenCaptureEnabled = on; }

bool report_statistics(MultiSdk::IZoneFrame *frame)
{
    auto *ours = dynamic_cast<ZoneFrame *>(frame);
    return ours && ours->reportStatistics();
}

bool report_statistics_text(MultiSdk::IZoneFrame *frame, const std::string &text)
{
    auto *ours = dynamic_cast<ZoneFrame *>(frame);
    return ours && ours->reportStatisticsText(text);
}

bool set_statistics_interval(MultiSdk::IZoneFrame *frame, int ms)
{
    auto *ours = dynamic_cast<ZoneFrame *>(frame);
    return ours && ours->setStatisticsInterval(ms);
}

bool set_link_condition(MultiSdk::IZoneFrame *frame, int rttMs, int lossTenths)
{
    auto *ours = dynamic_cast<ZoneFrame *>(frame);
    if (!ours)
        return false;
    ours->setLinkCondition(rttMs, lossTenths);
    return true;
}

bool drain_callbacks(MultiSdk::IZoneFrame *frame)
{
    auto *ours = dynamic_cast<ZoneFrame *>(frame);
    return ours && ours->drainCallbacks();
}

// Returns what holdAtomicIds does, the number of released requests the room accepted, or -1 for a
// frame that is not ours.
int hold_atomic_ids(MultiSdk::IZoneFrame *frame, bool held)
{
    auto *ours = dynamic_cast<ZoneFrame *>(frame);
    return ours ? ours->holdAtomicIds(held) : -1;
}

// Null for a foreign frame as well as for one without an open replay. The reader belongs to the
// frame and goes away with the next replay or the leave, so the callers use it at once and do not
// keep it.
static ReplayReader *openReplay(MultiSdk::IZoneFrame *frame)
{
    auto *ours = dynamic_cast<ZoneFrame *>(frame);
    return ours ? ours->replayReader() : nullptr;
}

bool hold_replay_clock(MultiSdk::IZoneFrame *frame, bool held)
{
    ReplayReader *reader = openReplay(frame);
    if (reader)
        reader->holdClock(held);
    return reader != nullptr;
}

// False when no replay is open, otherwise whatever the reader answers.
bool advance_replay_clock(MultiSdk::IZoneFrame *frame, quint32 ms)
{
    ReplayReader *reader = openReplay(frame);
    return reader && reader->advanceClock(ms);
}

// A result of 0 is turned down because it would read as success and so refuse nothing.
bool refuse_next_seek(MultiSdk::IZoneFrame *frame, quint32 result)
{
    ReplayReader *reader = openReplay(frame);
    if (!reader || result == 0)
        return false;
    reader->refuseNextSeek(result);
    return true;
}

} // namespace zedur

namespace MultiSdk {

// The caller owns the frame and hands it back to destroy_zone_frame. Until init has succeeded it
// has no link, and calls that need one fail.
IZoneFrame *create_zone_frame() { return new zedur::ZoneFrame; }

// Deleting null does nothing. The frame must not be destroyed from one of its own callbacks,
// because its end stops the worker that is running them.
void destroy_zone_frame(IZoneFrame *frame) { delete frame; }

} // namespace MultiSdk
