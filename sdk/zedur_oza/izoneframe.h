#pragma once

// The media SDK's room object and the sinks through which it reports. Every sink call comes from a
// thread of the SDK: one worker thread per room object, in the order the room produced the events.

#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace MultiSdk {

// Bits of UserInfo::state_bits.
enum UserStateFlag : unsigned int {
    mic = 1,
    stage = 2,
    chat = 4,
    kick = 8,
    auth = 16,
    big_head = 32,
    pen = 64,
    group_stage = 128,
};

// Room flags of set_state_value ops 5 and 6; the room mode shows them shifted left by 8.
enum RoomFlag : unsigned int {
    room_chat_ban = 1,
    room_mic_open = 2,
    room_answer_sheet = 4,
};

// Operations of set_state_value.
enum StateOperation : int {
    op_set_user_bits = 3,
    op_clear_user_bits = 4,
    op_set_room_flags = 5,
    op_clear_room_flags = 6,
};

// Participant identities.
enum Identity : unsigned char {
    identity_observer = 3,
    identity_student = 6,
    identity_teacher = 9,
    identity_assistant = 12,
};

enum SyncStatus : int {
    sync_entry = 1, // one entry of a full state
    sync_end = 2,   // the full state is complete
};

enum KVOperation : int {
    kv_op_set = 1,
    kv_op_delete = 2,
};

enum AtomicIdType : unsigned char {
    atomic_board_object_ids = 0,
    atomic_zorder = 1,
};

enum EndpointDevFlow : int {
    flow_render = 0,
    flow_capture = 1,
    flow_all = 2,
};

struct UserInfo
{
    unsigned int uid = 0;
    unsigned int state_bits = 0;
    unsigned char identity = 0;
    std::string nick_name; // UTF-8
    unsigned int group_id = 0;
    std::string group_name; // UTF-8
};

// One I420 picture; the planes belong to the SDK and are valid during the call only.
struct VideoFrame
{
    unsigned char *y = nullptr;
    unsigned char *u = nullptr;
    unsigned char *v = nullptr;
    int width = 0;
    int height = 0;
    int stride_y = 0;
    int stride_u = 0;
    int stride_v = 0;
    int reserved = 0;
};

// What join_room takes; texts are UTF-8.
struct JoinParameters
{
    unsigned int uid = 0;
    unsigned int room_id = 0;
    std::string course_id;
    std::string course_name;
    std::string room_data; // the room information of the course, a JSON object
    std::string nick_name;
    unsigned char flag_a = 1;
    unsigned char flag_b = 0;
    std::string reserved;
    unsigned int group_id = 0;
    std::string group_name;
    // A replay opens the recording named by the path (local 8-bit) instead of joining a room.
    unsigned char replay = 0;
    std::string replay_file_path;
};

// What open_replay_file takes: the join record with the replay flag and the file path set.
struct ReplayParameters : JoinParameters
{
};

// Plays a recording back through the room object's sink: the room's callbacks as they happened
// and the on_rep_* notices, from the room object's worker thread. Owned by the room object; its
// leave_room or uninit ends it.
class IReplayReader
{
protected:
    virtual ~IReplayReader() = default;

public:
    enum State : int {
        state_reading = 1,
        state_playing = 2,
        state_finished = 3,
        state_paused = 4,
    };
    // Position in milliseconds; answered by on_rep_seek_notify (0 done), after which the state at
    // that position comes again as a full state (users, key-value entries, stored graph records).
    virtual int seek(unsigned int position_ms) = 0;
    virtual int pause() = 0;
    virtual int resume() = 0;
    virtual int state() = 0;
    // A factor above 0 and at most 16; -1 for any other value.
    virtual int set_speed(float speed) = 0;
};

class IWBZoneEvent
{
public:
    virtual ~IWBZoneEvent() = default;
    virtual void on_connect_notify(unsigned int result, unsigned char identity, unsigned int state_bits,
                                   unsigned int room_mode, unsigned char room_state) = 0;
    virtual void on_disconnect_notify() = 0;
    virtual void on_reconnect_notify(unsigned long long code) = 0;
    virtual void on_add_user(const UserInfo &info) = 0;
    virtual void on_del_user(const UserInfo &info) = 0;
    virtual void on_open_local_mic_notify() = 0;
    virtual void on_close_local_mic_notify() = 0;
    virtual void on_open_remote_mic_notify(unsigned int uid) = 0;
    virtual void on_close_remote_mic_notify(unsigned int uid) = 0;
    virtual void on_mic_queue_notify(const unsigned int *ids, int count) = 0;
    virtual void on_ctrl_message(unsigned int sender, unsigned int receiver, unsigned char pri,
                                 const unsigned char *data, unsigned short len) = 0;
    virtual void on_chat_message(unsigned int sender, unsigned int receiver, unsigned char pri,
                                 const unsigned char *data, unsigned short len, unsigned int sender_gid) = 0;
    virtual void on_blob_data(unsigned int sender, unsigned int receiver, unsigned short token,
                              unsigned char *data, int len) = 0;
    virtual void on_blob_data_progress(int type, unsigned int id, unsigned short token, int progress,
                                       int estimate_len) = 0;
    virtual void on_room_state_notify(unsigned int room_id, unsigned short room_mode,
                                      unsigned short room_state) = 0;
    // Sent by the service for its own bookkeeping; clients ignore it.
    virtual void on_room_counter_notify(unsigned int first, unsigned int second) = 0;
    virtual void on_user_mic_state_change(unsigned int uid, bool set) = 0;
    virtual void on_user_stage_state_change(unsigned int uid, bool set) = 0;
    virtual void on_user_chat_state_change(unsigned int uid, bool set) = 0;
    virtual void on_user_kick_state_change(unsigned int uid, bool set) = 0;
    virtual void on_user_auth_state_change(unsigned int uid, bool set) = 0;
    virtual void on_user_head_state_change(unsigned int uid, bool set) = 0;
    virtual void on_user_pen_state_change(unsigned int uid, bool set) = 0;
    virtual void on_user_group_state_changed(unsigned int uid, bool set) = 0;
    virtual void on_kickout_notify(unsigned int uid) = 0;
    virtual void on_error(unsigned int code) = 0;
    virtual void on_lock_notify() = 0;
    virtual void on_graph_data(unsigned int uid, const unsigned char *data, int len) = 0;
    virtual void on_graph_sync_data(SyncStatus status, int32_t key, const unsigned char *data, int len) = 0;
    virtual void on_publish_notify(unsigned char key, const unsigned char *data, int len) = 0;
    virtual void on_state_info(const char *info) = 0;
    virtual void on_vch_connect_notify(int res) = 0;
    virtual void on_vch_error_notify(int res) = 0;
    virtual void on_vch_disconnect_notify() = 0;
    virtual void on_vch_start_record(unsigned char pic_id, int res) = 0;
    virtual void on_vch_stop_record(unsigned char pic_id) = 0;
    virtual void on_vch_start_play(unsigned char pic_id, unsigned int uid) = 0;
    virtual void on_vch_stop_play(unsigned char pic_id, unsigned int uid) = 0;
    virtual void on_vch_state(unsigned int recv_bandwidth, unsigned int send_bandwidth) = 0;
    virtual void on_vch_adjust(unsigned char pic_id, unsigned int rate, int flag) = 0;
    virtual void on_kv_op_notify(KVOperation operation, unsigned int key, unsigned char *data, int len) = 0;
    virtual void on_kv_sync_notify(SyncStatus status, unsigned int key, unsigned char *data, int len) = 0;
    virtual void on_rep_read_notify(int replay_times, long long replay_start_ts) = 0;
    virtual void on_rep_reading(unsigned int process) = 0;
    virtual void on_rep_playing(unsigned int curr_time) = 0;
    virtual void on_rep_seeking(unsigned int process) = 0;
    virtual void on_rep_seek_notify(unsigned int result) = 0;
    virtual void on_rep_finished_notify() = 0;
    virtual void on_atomic_id_notify(unsigned char type, unsigned int intbase, unsigned int limit) = 0;
    virtual void on_class_over() = 0;
};

class IEndpointDevEventCB
{
public:
    virtual ~IEndpointDevEventCB() = default;
    virtual void on_dev_state_changed(const char *name, unsigned int new_state) = 0;
    virtual void on_dev_added(const char *name) = 0;
    virtual void on_dev_removed(const char *name) = 0;
    virtual void on_default_device_changed(const char *name, unsigned int flow, unsigned int role) = 0;
    virtual void on_open_mic_failed() = 0;
    virtual void on_open_speaker_failed() = 0;
    virtual void on_recording_error() = 0;
    virtual void on_playing_error() = 0;
};

class ICurrentDevEventCB
{
public:
    virtual ~ICurrentDevEventCB() = default;
    virtual void on_current_audio_device_changed(const char *name, EndpointDevFlow flow, int index) = 0;
};

// Frames of the local camera.
class ILocalVideoFilter
{
public:
    virtual ~ILocalVideoFilter() = default;
    virtual void on_local_video(uint8_t pic_id, const VideoFrame &frame) = 0;
};

// Frames of the other participants.
class IRemoteVideoFilter
{
public:
    virtual ~IRemoteVideoFilter() = default;
    virtual void on_remote_video(uint32_t uid, uint8_t pic_id, const VideoFrame &frame) = 0;
};

// int results are 0 on success.
class IZoneFrame
{
public:
    virtual ~IZoneFrame() = default;

    virtual int init(IWBZoneEvent *sink, void (*log)(int level, const char *text),
                     IEndpointDevEventCB *devSink, int environment, ICurrentDevEventCB *currentDevSink,
                     std::string serviceUrl) = 0;
    virtual int uninit() = 0;
    virtual int set_data_path(const std::string &path) = 0;

    virtual int get_mic_count() = 0;
    virtual int get_mic_name(int index, char name[128]) = 0;
    virtual int get_speaker_count() = 0;
    virtual int get_speaker_name(int index, char name[128]) = 0;
    virtual int get_camera_count() = 0;
    virtual int get_camera_name(int index, char name[128]) = 0;
    virtual int select_mic(const char *name, int length) = 0;
    virtual int select_speaker(const char *name, int length) = 0;
    virtual int select_camera(const char *name, int length) = 0;
    virtual unsigned short get_mic_level() = 0;
    virtual unsigned short get_user_mic_level(unsigned int uid) = 0;
    virtual unsigned short get_speaker_level() = 0;
    virtual int get_current_mic() = 0;     // index, -1 none
    virtual int get_current_speaker() = 0; // index, -1 none
    virtual int set_mic_volume(int volume) = 0;
    virtual int set_speaker_volume(int volume) = 0;

    // 0: the request went out; the outcome arrives as on_connect_notify.
    virtual int join_room(JoinParameters *params) = 0;
    // Null when the file cannot be read as a recording; then nothing is played.
    virtual IReplayReader *open_replay_file(ReplayParameters *params) = 0;
    virtual int leave_room() = 0;
    virtual unsigned int get_room_id() = 0;

    virtual int get_local_user(UserInfo *info) = 0;
    virtual int get_remote_users(std::map<unsigned int, UserInfo> *users) = 0;
    virtual int get_user(unsigned int uid, UserInfo *info) = 0;
    virtual int get_user_ids(std::list<unsigned int> *ids) = 0;
    virtual int get_user_names(std::map<unsigned int, std::string> *names) = 0;

    virtual int open_local_mic() = 0;
    virtual int close_local_mic() = 0;
    virtual int open_remote_mic(unsigned int uid) = 0;
    virtual int close_remote_mic(unsigned int uid) = 0;
    virtual int pre_open_camera() = 0;

    virtual int start_mic_test(int mode) = 0;
    virtual int stop_mic_test() = 0;
    virtual int start_speaker_test(const char *file) = 0;
    virtual int stop_speaker_test() = 0;
    virtual int set_local_video_filter(ILocalVideoFilter *filter) = 0;
    virtual int add_remote_video_filter(IRemoteVideoFilter *filter) = 0;
    virtual int remove_remote_video_filter(IRemoteVideoFilter *filter) = 0;
    virtual int enable_beauty(bool on) = 0;
    virtual int enable_mirror(bool on) = 0;
    // 0..255, -1 without such a device.
    virtual int get_mic_volume() = 0;
    virtual int get_speaker_volume() = 0;
    // The camera in use; its pictures reach the local video filters on a thread of the room.
    virtual int open_local_camera(int width, int height) = 0;
    virtual int close_local_camera() = 0;
    // Local video filters beside the one of set_local_video_filter; a removed filter is never
    // called again once the removal has returned.
    virtual int add_local_video_filter(ILocalVideoFilter *filter) = 0;
    virtual int remove_local_video_filter(ILocalVideoFilter *filter) = 0;

    // Messages longer than 65535 bytes are refused, never cut.
    virtual int send_ctrl_msg(unsigned int dst_uid, unsigned short priv, const unsigned char *data, int len) = 0;
    virtual int send_chat_msg(unsigned int dst_uid, unsigned short priv, const unsigned char *data, int len,
                              unsigned int sender_gid) = 0;
    virtual int set_state_value(int op, unsigned int uid, unsigned int value) = 0;
    // flag 1: the room keeps the record for participants who join later.
    virtual int send_graph_event(unsigned char flag, const unsigned char *data, int size) = 0;
    virtual int kv_set(unsigned int key, const unsigned char *data, int len) = 0;
    virtual int kv_delete(unsigned int key) = 0;
    // Answered by on_atomic_id_notify.
    virtual int request_atomic_ids(int type, unsigned int amount) = 0;

    // The screen channel (picture 1). The room answers a request with on_vch_start_record(1, 0)
    // when it grants the channel and with on_error(900) when it refuses; a capture is announced to
    // the others as on_vch_start_play(1, uid), its end as on_vch_stop_play(1, uid).
    virtual int request_screen_share(int pic_id) = 0;
    virtual int start_screen_capture(int x, int y, int width, int height) = 0;
    virtual int stop_screen_share() = 0;
    // Gives the screen channel back to the room.
    virtual int vch_teardown_3(int pic_id) = 0;

    // The camera channel (picture 0), granted on joining with on_vch_start_record(0, 0): the camera
    // in use sends the part (x, y, width, height) of its picture at the aspect aspect_x : aspect_y;
    // the others are told with on_vch_start_play(0, uid) and on_vch_stop_play(0, uid).
    virtual int start_camera_video(int x, int y, int width, int height, int aspect_x, int aspect_y) = 0;
    virtual int stop_camera_video() = 0;
    // The size the camera's picture is sent at from now on (a larger one for an enlarged tile).
    virtual int set_local_video_size(int x, int y, int width, int height) = 0;
    // Receiving another participant's picture.
    virtual int start_video_play(unsigned int uid, unsigned char pic_id) = 0;
    virtual int stop_video_play(unsigned int uid, unsigned char pic_id) = 0;
    // Give the video channel's other parts back after an error or a lost channel.
    virtual int vch_teardown_1(int pic_id) = 0;
    virtual int vch_teardown_2(int pic_id) = 0;
};

// Null when no room object can be made.
IZoneFrame *create_zone_frame();
void destroy_zone_frame(IZoneFrame *frame);

} // namespace MultiSdk
