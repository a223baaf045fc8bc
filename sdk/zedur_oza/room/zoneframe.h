#pragma once

#include "callbackworker.h"
#include "linkstatistics.h"
#include "izoneframe.h"
#include "replayreader.h"
#include "roomhub.h"
#include "roomlink.h"
#include "screencapturer.h"
#include "zonedevices.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zedur {

// The room object: a participant of an in-process room. Its sinks are called from its own worker
// thread, in the room's order; queries may be made from inside a callback. Its device operations
// are those of a device back end (zonedevices.h). With TAVRIN_ROOM_SERVER naming a room server's
// socket, the room is that server's instead of this process's hub.
class ZoneFrame : public MultiSdk::IZoneFrame, public RoomEndpoint
{
public:
    ZoneFrame() = default;
    ~ZoneFrame() override;

    int init(MultiSdk::IWBZoneEvent *sink, void (*log)(int level, const char *text),
             MultiSdk::IEndpointDevEventCB *devSink, int environment, MultiSdk::ICurrentDevEventCB *currentDevSink,
             std::string serviceUrl) override;
    int uninit() override;
    int set_data_path(const std::string &path) override;

    int get_mic_count() override { return m_devices->count(DeviceKind::Mic); }
    int get_mic_name(int index, char name[128]) override { return m_devices->name(DeviceKind::Mic, index, name); }
    int get_speaker_count() override { return m_devices->count(DeviceKind::Speaker); }
    int get_speaker_name(int index, char name[128]) override
    {
        return m_devices->name(DeviceKind::Speaker, index, name);
    }
    int get_camera_count() override { return m_devices->count(DeviceKind::Camera); }
    int get_camera_name(int index, char name[128]) override
    {
        return m_devices->name(DeviceKind::Camera, index, name);
    }
    int select_mic(const char *name, int length) override { return m_devices->select(DeviceKind::Mic, name, length); }
    int select_speaker(const char *name, int length) override
    {
        return m_devices->select(DeviceKind::Speaker, name, length);
    }
    int select_camera(const char *name, int length) override
    {
        return m_devices->select(DeviceKind::Camera, name, length);
    }
    // A microphone under test reports its own level; otherwise the level fed by the tests.
    unsigned short get_mic_level() override { return m_devices->micLevel().value_or(m_micLevel.load()); }
    unsigned short get_user_mic_level(unsigned int uid) override;
    unsigned short get_speaker_level() override { return 0; }
    int get_current_mic() override { return m_devices->currentIndex(DeviceKind::Mic); }
    int get_current_speaker() override { return m_devices->currentIndex(DeviceKind::Speaker); }
    int set_mic_volume(int volume) override { return m_devices->setVolume(DeviceKind::Mic, volume); }
    int set_speaker_volume(int volume) override { return m_devices->setVolume(DeviceKind::Speaker, volume); }
    int get_mic_volume() override { return m_devices->volume(DeviceKind::Mic); }
    int get_speaker_volume() override { return m_devices->volume(DeviceKind::Speaker); }
    int open_local_camera(int width, int height) override { return m_devices->openCamera(width, height); }
    int close_local_camera() override { return m_devices->closeCamera(); }
    int add_local_video_filter(MultiSdk::ILocalVideoFilter *filter) override;
    int remove_local_video_filter(MultiSdk::ILocalVideoFilter *filter) override;

    int join_room(MultiSdk::JoinParameters *params) override;
    MultiSdk::IReplayReader *open_replay_file(MultiSdk::ReplayParameters *params) override;
    int leave_room() override;
    unsigned int get_room_id() override;

    int get_local_user(MultiSdk::UserInfo *info) override;
    int get_remote_users(std::map<unsigned int, MultiSdk::UserInfo> *users) override;
    int get_user(unsigned int uid, MultiSdk::UserInfo *info) override;
    int get_user_ids(std::list<unsigned int> *ids) override;
    int get_user_names(std::map<unsigned int, std::string> *names) override;

    int open_local_mic() override { return -1; }
    int close_local_mic() override { return -1; }
    int open_remote_mic(unsigned int) override { return -1; }
    int close_remote_mic(unsigned int) override { return -1; }
    int pre_open_camera() override { return -1; }

    int start_mic_test(int) override { return m_devices->startMicTest(); }
    int stop_mic_test() override { return m_devices->stopMicTest(); }
    int start_speaker_test(const char *file) override { return m_devices->startSpeakerTest(file); }
    int stop_speaker_test() override { return m_devices->stopSpeakerTest(); }
    int set_local_video_filter(MultiSdk::ILocalVideoFilter *filter) override;
    int add_remote_video_filter(MultiSdk::IRemoteVideoFilter *filter) override;
    int remove_remote_video_filter(MultiSdk::IRemoteVideoFilter *filter) override;
    int enable_beauty(bool on) override { return m_devices->setBeauty(on), 0; }
    int enable_mirror(bool on) override { return m_devices->setMirror(on), 0; }

    int send_ctrl_msg(unsigned int dst_uid, unsigned short priv, const unsigned char *data, int len) override;
    int send_chat_msg(unsigned int dst_uid, unsigned short priv, const unsigned char *data, int len,
                      unsigned int sender_gid) override;
    int set_state_value(int op, unsigned int uid, unsigned int value) override;
    int send_graph_event(unsigned char flag, const unsigned char *data, int size) override;
    int kv_set(unsigned int key, const unsigned char *data, int len) override;
    int kv_delete(unsigned int key) override;
    int request_atomic_ids(int type, unsigned int amount) override;
    int request_screen_share(int pic_id) override;
    int start_screen_capture(int x, int y, int width, int height) override;
    int stop_screen_share() override;
    int vch_teardown_3(int pic_id) override;
    int start_camera_video(int x, int y, int width, int height, int aspect_x, int aspect_y) override;
    int stop_camera_video() override;
    int set_local_video_size(int x, int y, int width, int height) override;
    int start_video_play(unsigned int uid, unsigned char pic_id) override;
    int stop_video_play(unsigned int uid, unsigned char pic_id) override;
    int vch_teardown_1(int pic_id) override;
    int vch_teardown_2(int pic_id) override;
    // The video channel calls made so far, as "name arg,arg" texts, oldest first.
    std::vector<std::string> videoCalls() const;

    // What the test feeds of zoneframefeed.h reach.
    int feedLocalCamera(quint8 picId, const MultiSdk::VideoFrame &picture);
    int setLocalMicLevel(quint16 level);
    bool drainCallbacks();
    ReplayReader *replayReader() const { return m_reader.get(); }
    // Held, id requests wait here; released, the waiting ones go to the room in order.
    int holdAtomicIds(bool held);
    ZoneDevices &devices() { return *m_devices; }

    // One statistics report (on_state_info, on_vch_state) now, besides the periodic ones.
    bool reportStatistics();
    bool reportStatisticsText(const std::string &text);
    void setLinkCondition(int rttMs, int lossTenths) { m_stats.setCondition(rttMs, lossTenths); }
    static constexpr int kStatisticsIntervalMs = 2000;
    // 0: only reports asked for.
    bool setStatisticsInterval(int ms);

    void postEvent(const RoomEvent &event) override;
    void postRemoteFrame(quint32 uid, quint8 picId, std::shared_ptr<const FrameCopy> frame) override;

private:
    void deliver(const RoomEvent &event);
    void deliverStatistics();
    void deliverMicChange(MultiSdk::IWBZoneEvent *sink, quint32 uid, bool set);
    void relayScreen(const MultiSdk::VideoFrame &picture);
    void log(int level, const std::string &text) const;

    static constexpr const char *kServerVariable = "TAVRIN_ROOM_SERVER";
    static constexpr int kMaxJoinText = 60000; // nick name, group name and room data together

    CallbackWorker m_worker;
    std::unique_ptr<ReplayReader> m_reader; // the open replay, ended before the worker
    std::unique_ptr<RoomLink> m_ownLink; // a server connection, when one is used
    RoomLink *m_link = nullptr; // m_counting, in front of the hub or the server connection
    LinkStatistics m_stats;
    CountingLink m_counting{m_stats};
    PeriodicClock m_statsClock; // stopped before the worker
    std::atomic<bool> m_inited{false};
    std::atomic<bool> m_inRoom{false};
    MultiSdk::IWBZoneEvent *m_sink = nullptr;
    void (*m_log)(int, const char *) = nullptr;
    std::string m_dataPath;
    std::atomic<quint16> m_micLevel{0};

    // The local participant's record as the room last answered it. Every change the room makes
    // to a participant reaches it as an event, so the record holds until one about the local
    // participant (or the seat itself) arrives; the board asks for it once a stroke.
    bool cachedSelf(MultiSdk::UserInfo *info, quint64 *generation);
    void keepSelf(const MultiSdk::UserInfo &info, quint64 generation);
    void forgetSelf();
    void noteSelfEvent(const RoomEvent &event);
    std::mutex m_selfLock;
    std::optional<MultiSdk::UserInfo> m_self;
    quint32 m_selfUid = 0; // 0 until the room named the local participant
    quint64 m_selfGeneration = 0;

    void noteVideoCall(std::string call);
    mutable std::mutex m_callLock;
    std::vector<std::string> m_videoCalls;

    std::mutex m_idLock;
    bool m_idsHeld = false;
    std::vector<std::pair<int, unsigned int>> m_heldIdRequests;

    std::mutex m_filterLock; // held while a filter runs, so a removed filter is never called after
    MultiSdk::ILocalVideoFilter *m_localFilter = nullptr;
    std::vector<MultiSdk::IRemoteVideoFilter *> m_remoteFilters;
    std::vector<MultiSdk::ILocalVideoFilter *> m_addedLocalFilters;
    // The room granted this participant the screen channel (only then is the screen grabbed).
    std::atomic<bool> m_screenGranted{false};
    std::atomic<bool> m_screenCapturing{false}; // a capture was started while granted
    std::atomic<bool> m_cameraSending{false};   // the room let the camera channel send
    // The shared screen's pictures; stopped before the link goes.
    ScreenCapturer m_screenCapture{[this](const MultiSdk::VideoFrame &f) { relayScreen(f); }};
    // Its camera feeds the pictures in as the tests' feed does.
    std::unique_ptr<ZoneDevices> m_devices{
        std::make_unique<ZoneDevices>([this](const MultiSdk::VideoFrame &f) { feedLocalCamera(0, f); })};
};

} // namespace zedur
