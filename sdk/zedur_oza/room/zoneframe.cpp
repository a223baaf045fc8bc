#include "zoneframe.h"

#include "zoneframefeed.h"

#include <algorithm>

namespace zedur {
namespace {

unsigned char *bytes(QByteArray &data) { return reinterpret_cast<unsigned char *>(data.data()); }

QByteArray copyOf(const unsigned char *data, int len)
{
    return QByteArray(reinterpret_cast<const char *>(data), len);
}

} // namespace

ZoneFrame::~ZoneFrame() { uninit(); }

int ZoneFrame::init(MultiSdk::IWBZoneEvent *sink, void (*log)(int, const char *), MultiSdk::IEndpointDevEventCB *,
                    int environment, MultiSdk::ICurrentDevEventCB *, std::string)
{
    if (!sink || m_inited)
        return -1;
    m_sink = sink;
    m_log = log;
    m_worker.start();
    m_inited = true;
    this->log(1, "zone frame init:environment=" + std::to_string(environment));
    return 0;
}

int ZoneFrame::uninit()
{
    if (!m_inited)
        return 0;
    RoomHub::instance().leave(this);
    m_inited = false;
    m_worker.stop();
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

unsigned short ZoneFrame::get_user_mic_level(unsigned int uid)
{
    quint16 level = 0;
    RoomHub::instance().query(this, [&](const RoomCore &core, quint32 self) {
        level = uid == self ? m_micLevel.load() : core.store().micLevel(uid);
    });
    return level;
}

int ZoneFrame::join_room(MultiSdk::JoinParameters *params)
{
    if (!m_inited || !params)
        return -1;
    JoinRequest request;
    request.uid = params->uid;
    request.nickName = params->nick_name;
    request.groupId = params->group_id;
    request.groupName = params->group_name;
    request.roomData = params->room_data;
    log(1, "join_room:room_id=" + std::to_string(params->room_id) + ",uid=" + std::to_string(params->uid));
    const int result = RoomHub::instance().join(this, params->room_id, request);
    if (result == 0)
        RoomHub::instance().call(this, [this](RoomCore &core, quint32 uid, RoomDeliveries &) {
            core.setMicLevel(uid, m_micLevel);
            return 0;
        });
    return result;
}

int ZoneFrame::leave_room() { return RoomHub::instance().leave(this) ? 0 : -1; }

unsigned int ZoneFrame::get_room_id()
{
    quint32 id = 0;
    RoomHub::instance().query(this, [&](const RoomCore &core, quint32) { id = core.roomId(); });
    return id;
}

int ZoneFrame::get_local_user(MultiSdk::UserInfo *info)
{
    bool found = false;
    RoomHub::instance().query(this, [&](const RoomCore &core, quint32 uid) { found = core.store().user(uid, info); });
    return found ? 0 : -1;
}

int ZoneFrame::get_remote_users(std::map<unsigned int, MultiSdk::UserInfo> *users)
{
    if (!users)
        return -1;
    const bool joined = RoomHub::instance().query(this, [&](const RoomCore &core, quint32 uid) {
        users->clear();
        for (const MultiSdk::UserInfo &u : core.store().users()) {
            if (u.uid != uid)
                (*users)[u.uid] = u;
        }
    });
    return joined ? 0 : -1;
}

int ZoneFrame::get_user(unsigned int uid, MultiSdk::UserInfo *info)
{
    bool found = false;
    RoomHub::instance().query(this, [&](const RoomCore &core, quint32) { found = core.store().user(uid, info); });
    return found ? 0 : -1;
}

int ZoneFrame::get_user_ids(std::list<unsigned int> *ids)
{
    if (!ids)
        return -1;
    const bool joined = RoomHub::instance().query(this, [&](const RoomCore &core, quint32) {
        ids->clear();
        for (const MultiSdk::UserInfo &u : core.store().users())
            ids->push_back(u.uid);
    });
    return joined ? 0 : -1;
}

int ZoneFrame::get_user_names(std::map<unsigned int, std::string> *names)
{
    if (!names)
        return -1;
    const bool joined = RoomHub::instance().query(this, [&](const RoomCore &core, quint32) {
        names->clear();
        for (const MultiSdk::UserInfo &u : core.store().users())
            (*names)[u.uid] = u.nick_name;
    });
    return joined ? 0 : -1;
}

int ZoneFrame::set_local_video_filter(MultiSdk::ILocalVideoFilter *filter)
{
    std::lock_guard<std::mutex> guard(m_filterLock);
    m_localFilter = filter;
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

int ZoneFrame::remove_remote_video_filter(MultiSdk::IRemoteVideoFilter *filter)
{
    std::lock_guard<std::mutex> guard(m_filterLock);
    auto it = std::find(m_remoteFilters.begin(), m_remoteFilters.end(), filter);
    if (it == m_remoteFilters.end())
        return -1;
    m_remoteFilters.erase(it);
    return 0;
}

int ZoneFrame::send_ctrl_msg(unsigned int dst_uid, unsigned short priv, const unsigned char *data, int len)
{
    if ((!data && len != 0) || len < 0 || len > RoomCore::kMaxMessageLength)
        return -1;
    const QByteArray body = copyOf(data, len);
    return RoomHub::instance().call(this, [&](RoomCore &core, quint32 uid, RoomDeliveries &out) {
        return core.sendCtrl(uid, dst_uid, priv, body, out);
    });
}

int ZoneFrame::send_chat_msg(unsigned int dst_uid, unsigned short priv, const unsigned char *data, int len,
                             unsigned int sender_gid)
{
    if ((!data && len != 0) || len < 0 || len > RoomCore::kMaxMessageLength)
        return -1;
    const QByteArray body = copyOf(data, len);
    return RoomHub::instance().call(this, [&](RoomCore &core, quint32 uid, RoomDeliveries &out) {
        return core.sendChat(uid, dst_uid, priv, body, sender_gid, out);
    });
}

int ZoneFrame::set_state_value(int op, unsigned int uid, unsigned int value)
{
    return RoomHub::instance().call(this, [&](RoomCore &core, quint32 self, RoomDeliveries &out) {
        return core.setStateValue(self, op, uid, value, out);
    });
}

int ZoneFrame::send_graph_event(unsigned char flag, const unsigned char *data, int size)
{
    if (!data || size <= 0)
        return -1;
    const QByteArray record = copyOf(data, size);
    return RoomHub::instance().call(this, [&](RoomCore &core, quint32 uid, RoomDeliveries &out) {
        return core.sendGraph(uid, flag, record, out);
    });
}

int ZoneFrame::kv_set(unsigned int key, const unsigned char *data, int len)
{
    if ((!data && len != 0) || len < 0)
        return -1;
    const QByteArray value = copyOf(data, len);
    return RoomHub::instance().call(this, [&](RoomCore &core, quint32 uid, RoomDeliveries &out) {
        return core.kvSet(uid, key, value, out);
    });
}

int ZoneFrame::kv_delete(unsigned int key)
{
    return RoomHub::instance().call(
        this, [&](RoomCore &core, quint32 uid, RoomDeliveries &out) { return core.kvDelete(uid, key, out); });
}

int ZoneFrame::request_atomic_ids(int type, unsigned int amount)
{
    return RoomHub::instance().call(this, [&](RoomCore &core, quint32 uid, RoomDeliveries &out) {
        return core.requestAtomicIds(uid, type, amount, out);
    });
}

int ZoneFrame::feedLocalCamera(quint8 picId, const MultiSdk::VideoFrame &picture)
{
    std::shared_ptr<const FrameCopy> copy = FrameCopy::from(picture);
    if (!copy || !m_inited)
        return -1;
    m_worker.post([this, picId, copy] {
        std::lock_guard<std::mutex> guard(m_filterLock);
        if (m_localFilter)
            m_localFilter->on_local_video(picId, copy->frame);
    });
    RoomHub::instance().relayFrame(this, picId, copy);
    return 0;
}

int ZoneFrame::setLocalMicLevel(quint16 level)
{
    m_micLevel = level;
    RoomHub::instance().call(this, [level](RoomCore &core, quint32 uid, RoomDeliveries &) {
        core.setMicLevel(uid, level);
        return 0;
    });
    return 0;
}

void ZoneFrame::postRemoteFrame(quint32 uid, quint8 picId, std::shared_ptr<const FrameCopy> frame)
{
    m_worker.post([this, uid, picId, frame] {
        std::lock_guard<std::mutex> guard(m_filterLock);
        for (MultiSdk::IRemoteVideoFilter *filter : m_remoteFilters)
            filter->on_remote_video(uid, picId, frame->frame);
    });
}

void ZoneFrame::postEvent(const RoomEvent &event)
{
    m_worker.post([this, event] { deliver(event); });
}

void ZoneFrame::deliver(const RoomEvent &ev)
{
    MultiSdk::IWBZoneEvent *sink = m_sink;
    if (!sink)
        return;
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
        sink->on_kv_sync_notify(MultiSdk::SyncStatus(ev.a), ev.b, len ? bytes(data) : nullptr, len);
        break;
    case RoomEvent::GraphSync:
        sink->on_graph_sync_data(MultiSdk::SyncStatus(ev.a), int32_t(ev.b), len ? bytes(data) : nullptr, len);
        break;
    case RoomEvent::KvOp:
        sink->on_kv_op_notify(MultiSdk::KVOperation(ev.a), ev.b, len ? bytes(data) : nullptr, len);
        break;
    case RoomEvent::Ctrl:
        sink->on_ctrl_message(ev.a, ev.b, static_cast<unsigned char>(ev.c), bytes(data), static_cast<unsigned short>(len));
        break;
    case RoomEvent::Chat:
        sink->on_chat_message(ev.a, ev.b, static_cast<unsigned char>(ev.c), bytes(data), static_cast<unsigned short>(len),
                              ev.d);
        break;
    case RoomEvent::Graph:
        sink->on_graph_data(ev.a, bytes(data), len);
        break;
    case RoomEvent::UserState: {
        const bool set = ev.c != 0;
        switch (ev.b) {
        case MultiSdk::mic: sink->on_user_mic_state_change(ev.a, set); break;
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
    }
}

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

bool drain_callbacks(MultiSdk::IZoneFrame *frame)
{
    auto *ours = dynamic_cast<ZoneFrame *>(frame);
    return ours && ours->drainCallbacks();
}

} // namespace zedur

namespace MultiSdk {

IZoneFrame *create_zone_frame() { return new zedur::ZoneFrame; }

void destroy_zone_frame(IZoneFrame *frame) { delete frame; }

} // namespace MultiSdk
