/*
 * Puts a Qt face on the media SDK's room: GUI code calls the wrapper to ask about users, send
 * messages and change states, and the SDK calls back through the three interfaces it inherits.
 * What a callback brings travels on as signal arguments that hold their own data, so a receiver
 * may handle it after the callback has returned. Full-state transfers are gathered in two member
 * buffers and leave as whole maps. Init has to succeed before there is a room object to talk to,
 * and Uninit has to come before deleteInstance. The declarations at the end let Qt carry types it
 * does not know through queued signals.
 */
#pragma once

#include "clientevents.h"
#include "izoneframe.h"
#include "synctypeconvert.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QMultiMap>
#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <map>
#include <string>

namespace KX {

// What the room wrapper needs to know of the current course, told by the course model.
struct RoomCourseFacts
{
    // The defaults describe a course without groups, which is also the answer when no facts source
    // is set. groupId means something only while this is true, so test this first.
    bool groupCourse = false;
    // The local user's group in a group course.
    int groupId = 0;
};

// "c<count>(<flags>)", the flags in decimal joined by ",".
QString toLogString(const QList<MultiSdk::UserStateFlag> &flags);

// The single owner of the media SDK's room object. Room callbacks arrive on SDK threads and leave
// as one signal each; receivers connect automatically and so handle them on the GUI thread.
class ZoneFrameWrapper : public QObject,
                         public MultiSdk::IWBZoneEvent,
                         public MultiSdk::IEndpointDevEventCB,
                         public MultiSdk::ICurrentDevEventCB
{
    Q_OBJECT
public:
    // GUI thread only.
    static ZoneFrameWrapper *instance();
    // Deleting the wrapper does not release the room object: Uninit does.
    static void deleteInstance();

    // Makes and initialises the room object once; false when already done or when it fails.
    bool Init(const QString &folder);
    // Call this before deleteInstance: afterwards nobody holds the pointer needed to release the
    // room object, and the SDK could still call into a wrapper that is gone.
    void Uninit();
    // Reads a plain bool without a lock, so ask on the GUI thread and not from an SDK callback.
    bool isInited() const { return m_inited; }
    QString dataFolder() const { return m_folder; }
    // Null before a successful Init.
    MultiSdk::IZoneFrame *GetZoneFrame() const { return m_zoneFrame; }

    // The user's text for a room error code; codes without a text of their own give the unknown error.
    static QString GetErrorString(uint code);
    // The room object's log lines; its text is never used as a format.
    static void SdkLogCallback(int level, const char *text);

    // The course model hands these in: the current course's facts, read at each question, and
    // where the room's client events go. Without them no course is a group course and no
    // event is reported.
    static void SetCourseFactsSource(std::function<RoomCourseFacts()> source);
    // Static like the facts source, so it can be set before instance() has made a wrapper.
    // Whatever the function captures must stay alive for as long as events may be reported.
    static void SetEventReporter(std::function<void(const WYXHttp::EventData &)> reporter);

    // Queries about the local and the other users.
    bool GetUserInfo(uint uid, MultiSdk::UserInfo *out);
    bool IsLocalTeacher();
    bool IsLocalStudent();
    bool IsLocalAssistant();
    bool IsLocalAuthorized();
    bool IsLocalPenEnabled();
    // onlyMyGroup matters only in a group course, and without a facts source no course counts as
    // one.
    int GetStudentCount(bool onlyMyGroup);
    bool IsUserVisible(const MultiSdk::UserInfo &info);
    bool IsUserVisible(uint uid);
    bool GetAllUsers(std::map<unsigned, std::string> *out);
    // Group id -> group name (UTF-8) of the groups the room's participants are in.
    bool GetAllGroups(std::map<unsigned, std::string> *out);

    // Sending; results are the room object's (0 success).
    int KVSet(uint key, const BaseCmd *cmd);
    // Returns a room code, where 0 is success, so a plain if on the result is true on failure.
    int KVDelete(uint key);
    int SendCtrlMsg(uint dst_uid, ushort priv, const BaseCmd *cmd);
    int SendChatMsg(uint dst_uid, ushort priv, const ChatEvent *event, uint sender_gid);
    void GivePraise(uint uid);
    // Gives a bool and not a room code, so its result must not be compared with 0 for success as
    // with the int senders.
    bool SendHandup();
    void OnUserHandup(uint uid);
    void OnUserPraised(uint uid);
    int SendReportEcho(uint uid);
    int sendPreOpenCameraMsg(uint uid);
    void PreOpenCamera();
    void setRotatingStage(bool on);
    // Returns nothing, so the ids cannot be read from the call itself. on_atomic_id_notify, with
    // its type, base and limit, is the callback shaped to bring them.
    void RequestBoardObjectIdBlock();
    void RequestZOrderId();

    // User and room state control.
    int SetUserCtlValue(uint uid, const QList<MultiSdk::UserStateFlag> &flags, bool on);
    int SetUserCtlValue(uint uid, MultiSdk::UserStateFlag flag, bool on);
    int SetUserMicState(uint uid, bool on);
    void SetUserAuthState(uint uid, bool on);
    void SetUserPenState(uint uid, bool on);
    int SetUserHeadState(uint uid, bool on);
    int SetUserChatState(uint uid, bool on);
    // Being void, this gives the caller no room code, unlike the int setters above; a caller
    // cannot tell from the call whether the request was accepted.
    void KickUser(uint uid);
    void SetChatProhibited(bool on);
    int SetRoomMicOpenState(bool on);
    int SetAnswerSheetState(bool on);
    bool IsAnswerSheetOn() const { return m_answerSheetOn; }

    // The local camera's beauty and mirror effects, passed to the room object when it exists.
    void SetFaceBeautyEnabled(bool enabled);
    void SetFaceMirrorEnabled(bool enabled);
    // Answers from the wrapper's own flag and does not ask the room object, so it works before
    // Init too.
    bool IsFaceBeautyEnabled() const { return m_faceBeauty; }
    bool IsFaceMirrorEnabled() const { return m_faceMirror; }

    // MultiSdk::IWBZoneEvent, called on SDK threads.
    void on_connect_notify(unsigned int result, unsigned char identity, unsigned int state_bits,
                           unsigned int room_mode, unsigned char room_state) override;
    void on_disconnect_notify() override;
    void on_reconnect_notify(unsigned long long code) override;
    void on_add_user(const MultiSdk::UserInfo &info) override;
    void on_del_user(const MultiSdk::UserInfo &info) override;
    void on_open_local_mic_notify() override;
    void on_close_local_mic_notify() override;
    void on_open_remote_mic_notify(unsigned int uid) override;
    void on_close_remote_mic_notify(unsigned int uid) override;
    // The ids come as a bare pointer with a count, and the signal takes a QVector instead, because
    // a queued receiver runs when the SDK's array may be gone.
    void on_mic_queue_notify(const unsigned int *ids, int count) override;
    // len is 16 bits wide, so one message holds at most 65535 bytes; blob data has an int length.
    // The bytes need not end in a zero, so len is the only guide to their end.
    void on_ctrl_message(unsigned int sender, unsigned int receiver, unsigned char pri, const unsigned char *data,
                         unsigned short len) override;
    void on_chat_message(unsigned int sender, unsigned int receiver, unsigned char pri, const unsigned char *data,
                         unsigned short len, unsigned int sender_gid) override;
    void on_blob_data(unsigned int sender, unsigned int receiver, unsigned short token, unsigned char *data,
                      int len) override;
    void on_blob_data_progress(int type, unsigned int id, unsigned short token, int progress,
                               int estimate_len) override;
    void on_room_state_notify(unsigned int room_id, unsigned short room_mode, unsigned short room_state) override;
    // The signals below have none with these two values, so a receiver that wants them needs a new
    // one.
    void on_room_counter_notify(unsigned int first, unsigned int second) override;
    void on_user_mic_state_change(unsigned int uid, bool set) override;
    void on_user_stage_state_change(unsigned int uid, bool set) override;
    void on_user_chat_state_change(unsigned int uid, bool set) override;
    void on_user_kick_state_change(unsigned int uid, bool set) override;
    void on_user_auth_state_change(unsigned int uid, bool set) override;
    void on_user_head_state_change(unsigned int uid, bool set) override;
    void on_user_pen_state_change(unsigned int uid, bool set) override;
    void on_user_group_state_changed(unsigned int uid, bool set) override;
    void on_kickout_notify(unsigned int uid) override;
    void on_error(unsigned int code) override;
    void on_lock_notify() override;
    void on_graph_data(unsigned int uid, const unsigned char *data, int len) override;
    void on_graph_sync_data(MultiSdk::SyncStatus status, int32_t key, const unsigned char *data, int len) override;
    void on_publish_notify(unsigned char key, const unsigned char *data, int len) override;
    void on_state_info(const char *info) override;
    void on_vch_connect_notify(int res) override;
    void on_vch_error_notify(int res) override;
    void on_vch_disconnect_notify() override;
    void on_vch_start_record(unsigned char pic_id, int res) override;
    void on_vch_stop_record(unsigned char pic_id) override;
    // The picture id comes first here but second in signal_on_vch_start_play. Both are integers
    // that convert silently, so arguments passed on in the callback's order would compile and
    // arrive swapped.
    void on_vch_start_play(unsigned char pic_id, unsigned int uid) override;
    void on_vch_stop_play(unsigned char pic_id, unsigned int uid) override;
    void on_vch_state(unsigned int recv_bandwidth, unsigned int send_bandwidth) override;
    void on_vch_adjust(unsigned char pic_id, unsigned int rate, int flag) override;
    void on_kv_op_notify(MultiSdk::KVOperation operation, unsigned int key, unsigned char *data, int len) override;
    // Called repeatedly during one transfer, with status telling the stage. The records gather in
    // m_kvSyncBuffer so that receivers get the whole state in one signal.
    void on_kv_sync_notify(MultiSdk::SyncStatus status, unsigned int key, unsigned char *data, int len) override;
    void on_rep_read_notify(int replay_times, long long replay_start_ts) override;
    void on_rep_reading(unsigned int process) override;
    void on_rep_playing(unsigned int curr_time) override;
    void on_rep_seeking(unsigned int process) override;
    void on_rep_seek_notify(unsigned int result) override;
    void on_rep_finished_notify() override;
    void on_atomic_id_notify(unsigned char type, unsigned int intbase, unsigned int limit) override;
    void on_class_over() override;

    // MultiSdk::IEndpointDevEventCB
    void on_dev_state_changed(const char *name, unsigned int new_state) override;
    void on_dev_added(const char *name) override;
    void on_dev_removed(const char *name) override;
    void on_default_device_changed(const char *name, unsigned int flow, unsigned int role) override;
    void on_open_mic_failed() override;
    void on_open_speaker_failed() override;
    void on_recording_error() override;
    void on_playing_error() override;

    // MultiSdk::ICurrentDevEventCB
    void on_current_audio_device_changed(const char *name, MultiSdk::EndpointDevFlow flow, int index) override;

signals:
    // An automatic connection compares the emitting thread with the receiver's: from an SDK thread
    // the slot is queued for the GUI thread. The room may have moved on by the time it runs, so a
    // slot should not assume that the state it reads now is the state at the emit.
    void signal_on_connect_notify(uint result);
    void signal_on_local_user_add(MultiSdk::UserInfo user_info);
    void signal_on_room_state_init_notify(uint room_id, ushort room_mode, ushort room_state);
    void signal_on_disconnect_notify();
    void signal_on_reconnect_notify(qulonglong notify_code);
    void signal_on_remote_user_add(MultiSdk::UserInfo user_info);
    // Arrivals have one signal for the local user and one for remote users, but departures have
    // just this one, so the receiver must tell from user_info who left.
    void signal_on_del_user(MultiSdk::UserInfo user_info);
    void signal_on_open_local_mic_notify();
    void signal_on_close_local_mic_notify();
    void signal_on_open_remote_mic_notify(uint uid);
    void signal_on_close_remote_mic_notify(uint uid);
    void signal_on_mic_queue_notify(QVector<uint> ids_vec);
    void signal_on_ctrl_message(uint sender_id, uint reciver_id, uchar pri, QByteArray txt);
    void signal_on_chat_message(uint sender_id, uint reciver_id, uchar pri, QByteArray txt, uint sender_gid);
    void signal_on_blob_data(uint sender_id, uint receiver_id, ushort token, QByteArray data);
    void signal_on_blob_data_progress(int type, uint id, ushort token, int progress, int estimate_len);
    void signal_on_room_state_change_notify(uint room_id, ushort room_mode, ushort room_state);
    void signal_on_user_mic_state_change(uint uid, bool set);
    void signal_on_user_stage_state_change(uint uid, bool set);
    void signal_on_user_chat_state_change(uint uid, bool set);
    void signal_on_user_kick_state_change(uint uid, bool set);
    void signal_on_user_auth_state_change(uint uid, bool set);
    void signal_on_user_head_state_change(uint uid, bool set);
    void signal_on_user_pen_state_change(uint uid, bool set);
    void signal_on_user_group_state_changed(uint uid, bool set);
    void signal_on_kickout_notify(uint uid);
    void signal_on_error(uint code);
    void signal_on_lock_notify();
    void signal_on_graph_data(uint uid, QByteArray graph_data);
    // One key may hold several records. QMultiMap gives values of equal keys newest first: if A
    // and then B are inserted under key 5, iteration meets B before A, which matters to a receiver
    // that replays them in order.
    void signal_on_graph_sync_data(QMultiMap<qint32, QByteArray> data);
    void signal_on_publish_notify(uchar key, QByteArray val);
    void signal_on_state_info(QString info);
    void signal_on_vch_connect_notify(int res);
    void signal_on_vch_error_notify(int res);
    void signal_on_vch_disconnect_notify();
    void signal_on_vch_start_record(uchar pic_id, int res);
    void signal_on_vch_stop_record(uchar pic_id);
    void signal_on_vch_start_play(uint uid, uchar pic_id);
    void signal_on_vch_stop_play(uint uid, uchar pic_id);
    void signal_on_vch_state(uint recv_bandwidth, uint send_bandwidth);
    void signal_on_vch_adjust(uchar pic_id, uint rate, int flag);
    // The operation travels as a uint and not as the SDK's enum, so it needs no metatype of its
    // own; compare it with the KVOperation values after a cast.
    void signal_on_kv_op_notify(uint operation, uint key, QByteArray data);
    // One value per key, unlike the graph data, since a key-value store has just one current value
    // for a key.
    void signal_on_kv_sync_notify(QMap<uint, QByteArray> kv_data);
    void signal_on_rep_read_notify(int replay_times, qlonglong replay_start_ts);
    void signal_on_rep_reading(uint process);
    void signal_on_rep_playing(uint curr_time);
    void signal_on_rep_seeking(uint process);
    void signal_on_rep_seek_notify(uint result);
    void signal_on_rep_finished_notify();
    void signal_on_atomic_id_notify(uint type, uint intbase, uint limit);
    void signal_on_class_over();

    void signal_on_dev_state_changed(QString dev_name, uint new_state);
    void signal_on_dev_added(QString dev_name);
    void signal_on_dev_removed(QString dev_name);
    void signal_on_default_device_changed(QString dev_name, uint flow, uint role);
    void signal_on_open_mic_failed();
    void signal_on_open_speaker_failed();
    void signal_on_recording_error();
    void signal_on_playing_error();
    // Carries the SDK's enum itself, which is why EndpointDevFlow is declared as a metatype at the
    // end.
    void sig_current_audio_device_changed(QString name, MultiSdk::EndpointDevFlow flow, int index);

    // Emitted by the wrapper's own operations and by the classroom window.
    void signal_on_user_handup(uint uid);
    void signal_on_user_praised(uint uid);
    // KX:: is written out although the class is inside KX: moc keeps the signature as text, and
    // string-based connections and lookups by type name need the full name.
    void signal_sync_answer_card(KX::AnswerCardSyncCmd cmd);
    void signal_sync_score(KX::ScoreSyncCmd cmd);
    void signal_on_user_afk_state_changed(uint uid, uint state);
    void signal_on_user_dev_auth_state_changed(uint uid, uint state);
    void signal_answer_sheet_authorization_error();

private:
    // Private together with the destructor, so other code can neither make a second wrapper nor
    // delete this one directly; instance and deleteInstance are the way in and out.
    explicit ZoneFrameWrapper(QObject *parent = nullptr);
    ~ZoneFrameWrapper() override;

    // Must have run before the first queued signal with such an argument: Qt cannot queue a type
    // it does not know by name, and the receiver would not be called.
    static void registerMetaTypes();
    bool localUser(MultiSdk::UserInfo *out);
    int setStateValue(int op, uint uid, uint value);
    void fileEvent(int eventId, uint uid, const QString &param1 = QString());

    bool m_inited = false;
    // A raw pointer, so destroying the wrapper frees nothing by itself. It is not atomic either,
    // so changing it belongs on the GUI thread.
    MultiSdk::IZoneFrame *m_zoneFrame = nullptr;
    // Touched only by the full-state callbacks, each transfer from one SDK thread.
    QMap<uint, QByteArray> m_kvSyncBuffer;
    // A multimap because records may share a key: two records under key 5 both stay, where a QMap
    // would keep only the later one.
    QMultiMap<qint32, QByteArray> m_graphSyncBuffer;
    // Atomic so that one thread may set it while another reads it through IsAnswerSheetOn; the
    // plain members around it give no such guarantee.
    std::atomic<bool> m_answerSheetOn{false};
    QString m_folder;
    // Kept here as well as passed on, so a choice made while there is no room object is not lost.
    bool m_faceBeauty = false;
    bool m_faceMirror = false;
};

} // namespace KX

// The macro specialises a Qt template and so has to stand outside every namespace, which is why KX
// is closed first.
Q_DECLARE_METATYPE(MultiSdk::UserInfo)
Q_DECLARE_METATYPE(MultiSdk::EndpointDevFlow)
namespace KX {
using GraphSyncRecords = QMultiMap<qint32, QByteArray>;
}
// The alias is needed because the macro takes one argument, and the comma in QMultiMap<qint32,
// QByteArray> would split it in two. The signal spells the type out in full, so a lookup by name
// needs that spelling registered too.
Q_DECLARE_METATYPE(KX::GraphSyncRecords)
