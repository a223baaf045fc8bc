#pragma once

#include "izoneframe.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// One callback as a room object's sink received it.
struct RoomRecord
{
    QString name;              // the callback's name, e.g. "on_ctrl_message"
    QList<qint64> args;        // its numeric arguments in order
    QByteArray data;           // its bytes, where it has any
    MultiSdk::UserInfo user;   // for on_add_user / on_del_user
    std::thread::id thread;    // the thread it was called on
    int seq = 0;               // its place among this sink's callbacks, from 0 (-1 for statistics)
};

// Matches video channel callbacks of one picture (0 camera, 1 screen): their first argument.
inline std::function<bool(const RoomRecord &)> ofPicture(int picId)
{
    return [picId](const RoomRecord &r) { return r.args.value(0) == picId; };
}

// Keeps every callback of a room object, safe to read from the test thread. The statistics the
// room object reports on its own clock (on_state_info, on_vch_state) are kept apart: records()
// and the sequence numbers are the room's traffic only; records(name) and waitFor find both.
class RoomRecordingSink : public MultiSdk::IWBZoneEvent
{
public:
    QList<RoomRecord> records() const;
    QList<RoomRecord> records(const QString &name) const;
    void clear();
    // The first callback of that name (and matching, when given), waiting for it when none came yet.
    std::optional<RoomRecord> waitFor(const QString &name, const std::function<bool(const RoomRecord &)> &match = {},
                                      int timeoutMs = 5000) const;
    // Called inside the sink, on the room object's thread, after each record is kept.
    std::function<void(const RoomRecord &)> onRecord;

    void on_connect_notify(unsigned int result, unsigned char identity, unsigned int state_bits, unsigned int room_mode,
                           unsigned char room_state) override;
    void on_disconnect_notify() override;
    void on_reconnect_notify(unsigned long long code) override;
    void on_add_user(const MultiSdk::UserInfo &info) override;
    void on_del_user(const MultiSdk::UserInfo &info) override;
    void on_open_local_mic_notify() override;
    void on_close_local_mic_notify() override;
    void on_open_remote_mic_notify(unsigned int uid) override;
    void on_close_remote_mic_notify(unsigned int uid) override;
    void on_mic_queue_notify(const unsigned int *ids, int count) override;
    void on_ctrl_message(unsigned int sender, unsigned int receiver, unsigned char pri, const unsigned char *data,
                         unsigned short len) override;
    void on_chat_message(unsigned int sender, unsigned int receiver, unsigned char pri, const unsigned char *data,
                         unsigned short len, unsigned int sender_gid) override;
    void on_blob_data(unsigned int sender, unsigned int receiver, unsigned short token, unsigned char *data,
                      int len) override;
    void on_blob_data_progress(int type, unsigned int id, unsigned short token, int progress, int estimate_len) override;
    void on_room_state_notify(unsigned int room_id, unsigned short room_mode, unsigned short room_state) override;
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
    void on_vch_start_play(unsigned char pic_id, unsigned int uid) override;
    void on_vch_stop_play(unsigned char pic_id, unsigned int uid) override;
    void on_vch_state(unsigned int recv_bandwidth, unsigned int send_bandwidth) override;
    void on_vch_adjust(unsigned char pic_id, unsigned int rate, int flag) override;
    void on_kv_op_notify(MultiSdk::KVOperation operation, unsigned int key, unsigned char *data, int len) override;
    void on_kv_sync_notify(MultiSdk::SyncStatus status, unsigned int key, unsigned char *data, int len) override;
    void on_rep_read_notify(int replay_times, long long replay_start_ts) override;
    void on_rep_reading(unsigned int process) override;
    void on_rep_playing(unsigned int curr_time) override;
    void on_rep_seeking(unsigned int process) override;
    void on_rep_seek_notify(unsigned int result) override;
    void on_rep_finished_notify() override;
    void on_atomic_id_notify(unsigned char type, unsigned int intbase, unsigned int limit) override;
    void on_class_over() override;

private:
    void add(const char *name, QList<qint64> args, const void *data = nullptr, int len = 0,
             const MultiSdk::UserInfo *user = nullptr);

    mutable std::mutex m_lock;
    mutable std::condition_variable m_added;
    QList<RoomRecord> m_records;
    QList<RoomRecord> m_periodic;
    static bool isPeriodic(const QString &name);
};

// Another participant of a room: its own room object with a recording sink. It joins with a
// ticket naming its identity, signed as the test service signs the program's.
class RoomPuppet
{
public:
    RoomPuppet(quint32 room, quint32 uid, int identity, const QString &nick = QString(), quint32 group = 0);
    ~RoomPuppet();
    RoomPuppet(const RoomPuppet &) = delete;
    RoomPuppet &operator=(const RoomPuppet &) = delete;

    // The key the tests sign room tickets with: the key file that TAVRIN_ROOM_TICKET_KEY names
    // (a room server's, with_roomd.sh), else one made for this process. The in-process rooms are
    // given it on first use.
    static QByteArray ticketKey();
    // The room data of a join: a ticket for that room, uid and identity, valid for a day.
    static QByteArray roomData(quint32 room, quint32 uid, int identity, bool chat = false);
    // The join record of a participant as the tests' rooms expect it: a ticket in the room data,
    // group named "group<id>".
    static MultiSdk::JoinParameters joinParameters(quint32 room, quint32 uid, int identity,
                                                   const QString &nick, quint32 group);

    // The course service's word that the room's class is over, issued at the given time (now
    // when 0), signed with the given key (the tests' when empty).
    static QByteArray endNotice(quint32 room, qint64 issued = 0, const QByteArray &key = QByteArray());
    // Hands the notice to the room as the service does: to the room server TAVRIN_ROOM_SERVER
    // names, over a connection of its own, else to this process's rooms. The room's answer (the
    // notice's check, 0 when taken) and how many it told; -1 when no answer came.
    static int endRoom(quint32 room, const QByteArray &notice, int *told = nullptr);

    // Joins and waits for the connect result; true for result 0.
    bool join();
    int joinResult(); // joins and gives the connect result (-1 when none came)
    int leave();

    int sendCtrl(quint32 dst, quint16 priv, const QByteArray &body);
    int sendChat(quint32 dst, quint16 priv, const QByteArray &body, quint32 senderGid);
    int setState(int op, quint32 uid, quint32 value);
    int sendGraph(quint8 flag, const QByteArray &record);
    int kvSet(quint32 key, const QByteArray &bytes);
    int kvDelete(quint32 key);
    int requestIds(int type, quint32 amount);

    // Every callback due to this puppet has reached its sink.
    bool settle();

    std::optional<RoomRecord> waitFor(const QString &name, const std::function<bool(const RoomRecord &)> &match = {},
                                      int timeoutMs = 5000) const
    {
        return m_sink.waitFor(name, match, timeoutMs);
    }
    QList<RoomRecord> records(const QString &name) const { return m_sink.records(name); }
    QList<RoomRecord> records() const { return m_sink.records(); }
    void clear() { m_sink.clear(); }

    RoomRecordingSink &sink() { return m_sink; }
    MultiSdk::IZoneFrame *frame() const { return m_frame; }
    quint32 uid() const { return m_uid; }
    quint32 room() const { return m_room; }
    int identity() const { return m_identity; }

private:
    RoomRecordingSink m_sink;
    MultiSdk::IZoneFrame *m_frame = nullptr;
    quint32 m_room;
    quint32 m_uid;
    int m_identity;
    QString m_nick;
    quint32 m_group;
};
