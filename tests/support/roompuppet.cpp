/*
 * Lets a test act as one more room participant and look at what that participant is told. The room
 * object calls the sink, whose callbacks all go through add(), which stores a numbered copy under
 * a lock and wakes waiters. The puppet sends through its room object and notes the record count
 * before joining, so that it waits only for answers newer than the call. Tickets and end notices
 * are signed with one key per process, which is also handed to the in-process rooms. Ending a room
 * goes either straight to those rooms or over a local socket to a room server.
 */
#include "roompuppet.h"

#include "roomendnotice.h"
#include "roomhub.h"
#include "roomticket.h"
#include "roomwire.h"
#include "zoneframefeed.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QRandomGenerator>

#include <chrono>

QList<RoomRecord> RoomRecordingSink::records() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_records;
}

// The name alone decides which list is searched, so a statistics callback is found here although
// records() leaves it out. The result is a copy and does not grow with later callbacks.
QList<RoomRecord> RoomRecordingSink::records(const QString &name) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    QList<RoomRecord> out;
    for (const RoomRecord &r : isPeriodic(name) ? m_periodic : m_records) {
        if (r.name == name)
            out.append(r);
    }
    return out;
}

void RoomRecordingSink::clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_records.clear();
    m_periodic.clear();
}

// add() files records by this test, and records(name) and waitFor() look them up by it. A callback
// that also comes on a clock of its own has to be named here, or it would take sequence numbers
// among the traffic.
bool RoomRecordingSink::isPeriodic(const QString &name)
{
    return name == QLatin1String("on_state_info") || name == QLatin1String("on_vch_state");
}

// Looks through the stored records before it sleeps, so a callback that came before the call is
// found at once, and the search runs again after each notification. It starts from the oldest
// record each time; to skip old ones, match on seq. The matcher runs with m_lock held, and that
// mutex is not recursive, so it must not call records(), clear() or waitFor() of the same sink. On
// timeout the result is empty.
std::optional<RoomRecord> RoomRecordingSink::waitFor(const QString &name,
                                                 const std::function<bool(const RoomRecord &)> &match,
                                                 int timeoutMs) const
{
    std::unique_lock<std::mutex> guard(m_lock);
    std::optional<RoomRecord> found;
    auto look = [&] {
        for (const RoomRecord &r : isPeriodic(name) ? m_periodic : m_records) {
            if (r.name == name && (!match || match(r))) {
                // Copied while the lock is held, as a later append or clear() may move or remove
                // the stored record.
                found = r;
                return true;
            }
        }
        return false;
    };
    m_added.wait_for(guard, std::chrono::milliseconds(timeoutMs), look);
    return found;
}

// The one way into the lists. Everything is copied, so the pointers need to be valid only during
// the callback. Null data or a length of 0 or less leaves the byte array empty, and user is filled
// only when one is passed.
void RoomRecordingSink::add(const char *name, QList<qint64> args, const void *data, int len, const MultiSdk::UserInfo *user)
{
    RoomRecord record;
    record.name = QString::fromLatin1(name);
    record.args = std::move(args);
    if (data && len > 0)
        record.data = QByteArray(static_cast<const char *>(data), len);
    if (user)
        record.user = *user;
    record.thread = std::this_thread::get_id();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (isPeriodic(record.name)) {
            record.seq = -1;
            m_periodic.append(record);
        } else {
            // The number is the index in m_records: with 12 records kept, the next gets 12. It is
            // set under the same lock as the append, so two threads cannot get the same one.
            // clear() starts again at 0, so a count taken before it no longer fits.
            record.seq = m_records.size();
            m_records.append(record);
        }
    }
    m_added.notify_all();
    // Called after the lock is released, so the hook may read the sink. It holds up the thread
    // that delivered the callback for as long as it runs. The hook itself is read without the
    // lock, so set it while no callback can arrive.
    if (onRecord)
        onRecord(record);
}

// Arguments are kept in the order of the signature, and readers pick them by position:
// joinResult() takes args 0, the result. A new argument belongs at the end of the list.
void RoomRecordingSink::on_connect_notify(unsigned int result, unsigned char identity, unsigned int state_bits,
                                      unsigned int room_mode, unsigned char room_state)
{
    add("on_connect_notify", {result, identity, state_bits, room_mode, room_state});
}
void RoomRecordingSink::on_disconnect_notify() { add("on_disconnect_notify", {}); }
// The cast is needed because braces refuse a narrowing from unsigned 64 bits; a code above the
// signed range is stored as a negative number.
void RoomRecordingSink::on_reconnect_notify(unsigned long long code) { add("on_reconnect_notify", {qint64(code)}); }
// The uid is also put in args, so a matcher can test it there without looking into the copied
// user.
void RoomRecordingSink::on_add_user(const MultiSdk::UserInfo &info) { add("on_add_user", {info.uid}, nullptr, 0, &info); }
void RoomRecordingSink::on_del_user(const MultiSdk::UserInfo &info) { add("on_del_user", {info.uid}, nullptr, 0, &info); }
void RoomRecordingSink::on_open_local_mic_notify() { add("on_open_local_mic_notify", {}); }
void RoomRecordingSink::on_close_local_mic_notify() { add("on_close_local_mic_notify", {}); }
void RoomRecordingSink::on_open_remote_mic_notify(unsigned int uid) { add("on_open_remote_mic_notify", {uid}); }
void RoomRecordingSink::on_close_remote_mic_notify(unsigned int uid) { add("on_close_remote_mic_notify", {uid}); }
void RoomRecordingSink::on_mic_queue_notify(const unsigned int *ids, int count)
{
    QList<qint64> args;
    // A null id array gives an empty list whatever the count says.
    for (int i = 0; ids && i < count; ++i)
        args.append(ids[i]);
    add("on_mic_queue_notify", args);
}
void RoomRecordingSink::on_ctrl_message(unsigned int sender, unsigned int receiver, unsigned char pri,
                                    const unsigned char *data, unsigned short len)
{
    add("on_ctrl_message", {sender, receiver, pri, len}, data, len);
}
void RoomRecordingSink::on_chat_message(unsigned int sender, unsigned int receiver, unsigned char pri,
                                    const unsigned char *data, unsigned short len, unsigned int sender_gid)
{
    add("on_chat_message", {sender, receiver, pri, len, sender_gid}, data, len);
}
void RoomRecordingSink::on_blob_data(unsigned int sender, unsigned int receiver, unsigned short token, unsigned char *data,
                                 int len)
{
    // The length is not among the arguments here; the size of the record's data tells it.
    add("on_blob_data", {sender, receiver, token}, data, len);
}
void RoomRecordingSink::on_blob_data_progress(int type, unsigned int id, unsigned short token, int progress,
                                          int estimate_len)
{
    add("on_blob_data_progress", {type, id, token, progress, estimate_len});
}
void RoomRecordingSink::on_room_state_notify(unsigned int room_id, unsigned short room_mode, unsigned short room_state)
{
    add("on_room_state_notify", {room_id, room_mode, room_state});
}
void RoomRecordingSink::on_room_counter_notify(unsigned int first, unsigned int second)
{
    add("on_room_counter_notify", {first, second});
}
// In this and the other state changes the flag is stored as 0 or 1 in args 1, after the uid.
void RoomRecordingSink::on_user_mic_state_change(unsigned int uid, bool set) { add("on_user_mic_state_change", {uid, set}); }
void RoomRecordingSink::on_user_stage_state_change(unsigned int uid, bool set)
{
    add("on_user_stage_state_change", {uid, set});
}
void RoomRecordingSink::on_user_chat_state_change(unsigned int uid, bool set)
{
    add("on_user_chat_state_change", {uid, set});
}
void RoomRecordingSink::on_user_kick_state_change(unsigned int uid, bool set)
{
    add("on_user_kick_state_change", {uid, set});
}
void RoomRecordingSink::on_user_auth_state_change(unsigned int uid, bool set)
{
    add("on_user_auth_state_change", {uid, set});
}
void RoomRecordingSink::on_user_head_state_change(unsigned int uid, bool set)
{
    add("on_user_head_state_change", {uid, set});
}
void RoomRecordingSink::on_user_pen_state_change(unsigned int uid, bool set) { add("on_user_pen_state_change", {uid, set}); }
void RoomRecordingSink::on_user_group_state_changed(unsigned int uid, bool set)
{
    add("on_user_group_state_changed", {uid, set});
}
void RoomRecordingSink::on_kickout_notify(unsigned int uid) { add("on_kickout_notify", {uid}); }
void RoomRecordingSink::on_error(unsigned int code) { add("on_error", {code}); }
void RoomRecordingSink::on_lock_notify() { add("on_lock_notify", {}); }
void RoomRecordingSink::on_graph_data(unsigned int uid, const unsigned char *data, int len)
{
    add("on_graph_data", {uid, len}, data, len);
}
// join() depends on the status being args 0: it waits for sync_end there.
void RoomRecordingSink::on_graph_sync_data(MultiSdk::SyncStatus status, int32_t key, const unsigned char *data, int len)
{
    add("on_graph_sync_data", {status, key, len}, data, len);
}
void RoomRecordingSink::on_publish_notify(unsigned char key, const unsigned char *data, int len)
{
    add("on_publish_notify", {key, len}, data, len);
}
void RoomRecordingSink::on_state_info(const char *info)
{
    // The text comes without a length, so it is measured up to its terminating zero; a null
    // pointer is kept as an empty record.
    add("on_state_info", {}, info, info ? int(qstrlen(info)) : 0);
}
void RoomRecordingSink::on_vch_connect_notify(int res) { add("on_vch_connect_notify", {res}); }
void RoomRecordingSink::on_vch_error_notify(int res) { add("on_vch_error_notify", {res}); }
void RoomRecordingSink::on_vch_disconnect_notify() { add("on_vch_disconnect_notify", {}); }
void RoomRecordingSink::on_vch_start_record(unsigned char pic_id, int res) { add("on_vch_start_record", {pic_id, res}); }
void RoomRecordingSink::on_vch_stop_record(unsigned char pic_id) { add("on_vch_stop_record", {pic_id}); }
void RoomRecordingSink::on_vch_start_play(unsigned char pic_id, unsigned int uid) { add("on_vch_start_play", {pic_id, uid}); }
void RoomRecordingSink::on_vch_stop_play(unsigned char pic_id, unsigned int uid) { add("on_vch_stop_play", {pic_id, uid}); }
void RoomRecordingSink::on_vch_state(unsigned int recv_bandwidth, unsigned int send_bandwidth)
{
    add("on_vch_state", {recv_bandwidth, send_bandwidth});
}
void RoomRecordingSink::on_vch_adjust(unsigned char pic_id, unsigned int rate, int flag)
{
    add("on_vch_adjust", {pic_id, rate, flag});
}
void RoomRecordingSink::on_kv_op_notify(MultiSdk::KVOperation operation, unsigned int key, unsigned char *data, int len)
{
    add("on_kv_op_notify", {operation, key, len}, data, len);
}
void RoomRecordingSink::on_kv_sync_notify(MultiSdk::SyncStatus status, unsigned int key, unsigned char *data, int len)
{
    add("on_kv_sync_notify", {status, key, len}, data, len);
}
void RoomRecordingSink::on_rep_read_notify(int replay_times, long long replay_start_ts)
{
    add("on_rep_read_notify", {replay_times, replay_start_ts});
}
void RoomRecordingSink::on_rep_reading(unsigned int process) { add("on_rep_reading", {process}); }
void RoomRecordingSink::on_rep_playing(unsigned int curr_time) { add("on_rep_playing", {curr_time}); }
void RoomRecordingSink::on_rep_seeking(unsigned int process) { add("on_rep_seeking", {process}); }
void RoomRecordingSink::on_rep_seek_notify(unsigned int result) { add("on_rep_seek_notify", {result}); }
void RoomRecordingSink::on_rep_finished_notify() { add("on_rep_finished_notify", {}); }
void RoomRecordingSink::on_atomic_id_notify(unsigned char type, unsigned int intbase, unsigned int limit)
{
    add("on_atomic_id_notify", {type, intbase, limit});
}
void RoomRecordingSink::on_class_over() { add("on_class_over", {}); }

// An empty nick becomes one made from the uid, "user7" for uid 7. The room object may be null when
// creation fails; joinResult() then gives -1.
RoomPuppet::RoomPuppet(quint32 room, quint32 uid, int identity, const QString &nick, quint32 group)
    : m_frame(MultiSdk::create_zone_frame()), m_room(room), m_uid(uid), m_identity(identity),
      m_nick(nick.isEmpty() ? QStringLiteral("user%1").arg(uid) : nick), m_group(group)
{
    if (m_frame)
        m_frame->init(&m_sink, nullptr, nullptr, 1, nullptr, std::string());
}

RoomPuppet::~RoomPuppet()
{
    // The room object is shut down and destroyed here, before the members go, because it holds a
    // pointer to m_sink.
    if (m_frame) {
        m_frame->uninit();
        MultiSdk::destroy_zone_frame(m_frame);
    }
}

// The static is filled once, on the first call, and later calls give the same bytes, so all
// tickets of the process agree. The environment variable is therefore read only that first time.
QByteArray RoomPuppet::ticketKey()
{
    static const QByteArray key = [] {
        QByteArray bytes;
        const QString path = qEnvironmentVariable(zedur::RoomHub::kTicketKeyVariable);
        // No path or a key file that does not load both lead to a random key of 8 words of 4
        // bytes, 32 bytes in all.
        if (path.isEmpty() || !zedur::RoomTicket::loadKey(path, &bytes, nullptr)) {
            quint32 words[8];
            QRandomGenerator::system()->fillRange(words);
            bytes = QByteArray(reinterpret_cast<const char *>(words), sizeof words);
        }
        // Done inside the initialiser, so the in-process rooms get the key before any ticket
        // signed with it can be used.
        zedur::set_room_ticket_key(bytes);
        return bytes;
    }();
    return key;
}

QByteArray RoomPuppet::roomData(quint32 room, quint32 uid, int identity, bool chat)
{
    zedur::RoomTicket ticket;
    ticket.roomId = room;
    ticket.uid = uid;
    ticket.identity = identity;
    ticket.chat = chat;
    // Seconds since the epoch plus 86400, one day.
    ticket.expires = QDateTime::currentSecsSinceEpoch() + 24 * 3600;
    return ticket.sign(ticketKey());
}

// Passing 0 means now, so the epoch itself cannot be asked for as an issue time. A different key
// gives a notice signed by someone other than the tests' service.
QByteArray RoomPuppet::endNotice(quint32 room, qint64 issued, const QByteArray &key)
{
    const qint64 at = issued != 0 ? issued : QDateTime::currentSecsSinceEpoch();
    return zedur::RoomEndNotice::make(room, at).sign(key.isEmpty() ? ticketKey() : key);
}

// Without a server name the rooms of this process are asked directly. Otherwise one request goes
// over a fresh socket, and the loop gathers bytes until one whole reply is there. A failed
// connection, a bad frame, an unexpected reply, a closed socket or 15 seconds without a full reply
// gives -1, and told then stays 0.
int RoomPuppet::endRoom(quint32 room, const QByteArray &notice, int *told)
{
    if (told)
        *told = 0;
    const QString server = qEnvironmentVariable("TAVRIN_ROOM_SERVER");
    if (server.isEmpty()) {
        ticketKey(); // the process's rooms know the key from here on
        return int(zedur::RoomHub::instance().endRoom(room, notice, QDateTime::currentSecsSinceEpoch(), told));
    }
    zedur::WireMessage message;
    message.type = zedur::WireMessage::EndRoom;
    message.seq = 1;
    message.numbers = {room};
    message.blobs = {notice};
    QLocalSocket socket;
    socket.connectToServer(server);
    if (!socket.waitForConnected(5000))
        return -1;
    socket.write(message.toFrame());
    QByteArray bytes;
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (bytes.size() >= 4) {
            const int length = zedur::WireMessage::frameLength(reinterpret_cast<const unsigned char *>(bytes.constData()));
            if (length < 0)
                return -1;
            // The first 4 bytes are the length prefix, which the length does not count: a length
            // of 20 needs 24 bytes in the buffer. Until then the loop reads on.
            if (bytes.size() - 4 >= length) {
                const std::optional<zedur::WireMessage> reply = zedur::WireMessage::parse(bytes.mid(4, length));
                // Only a reply carrying the request's sequence number, 1, is accepted.
                if (!reply || reply->type != zedur::WireMessage::Reply || reply->seq != 1)
                    return -1;
                if (told)
                    *told = int(reply->number(2));
                return int(reply->number(0));
            }
        }
        // Checked after the parsing above, so a reply that arrived just before the server hung up
        // is still used.
        if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
            return -1;
        // Waits in short steps, so the deadline and the connection state are looked at again at
        // least about every 100 ms of silence.
        socket.waitForReadyRead(100);
        bytes += socket.readAll();
    }
    return -1;
}

// The identity is not set as a field of its own; it travels only in the signed ticket. Room and
// uid stand both in the ticket and in plain fields, taken from the same values here so that they
// agree.
MultiSdk::JoinParameters RoomPuppet::joinParameters(quint32 room, quint32 uid, int identity,
                                                    const QString &nick, quint32 group)
{
    MultiSdk::JoinParameters params;
    params.uid = uid;
    params.room_id = room;
    params.course_id = std::to_string(room);
    params.room_data = roomData(room, uid, identity).toStdString();
    params.nick_name = nick.toStdString();
    params.group_id = group;
    params.group_name = QStringLiteral("group%1").arg(group).toStdString();
    return params;
}

int RoomPuppet::joinResult()
{
    if (!m_frame)
        return -1;
    // Taken before join_room(), as the answer may come on another thread before waitFor() starts.
    // With 12 records kept, a connect notice with seq 12 or more counts, while one left by an
    // earlier join at seq 3 is skipped. Clearing the sink in between would break this comparison.
    const int before = m_sink.records().size();
    MultiSdk::JoinParameters params = joinParameters(m_room, m_uid, m_identity, m_nick, m_group);
    if (m_frame->join_room(&params) != 0)
        return -1;
    // Waits for the default 5 seconds; a refused join still gives its own result code, and only
    // silence or a failed call gives -1.
    const auto connect = m_sink.waitFor(QStringLiteral("on_connect_notify"),
                                        [before](const RoomRecord &r) { return r.seq >= before; });
    return connect ? int(connect->args.value(0)) : -1;
}

bool RoomPuppet::join()
{
    // Counted separately from joinResult(), because the end marker may already be stored when that
    // returns. A count taken after it could miss the marker and wait in vain.
    const int before = m_sink.records().size();
    if (joinResult() != 0)
        return false;
    // The full state is complete once its last end marker came.
    return waitFor(QStringLiteral("on_graph_sync_data"),
                   [before](const RoomRecord &r) { return r.seq >= before && r.args.value(0) == MultiSdk::sync_end; })
        .has_value();
}

int RoomPuppet::leave() { return m_frame ? m_frame->leave_room() : -1; }

int RoomPuppet::sendCtrl(quint32 dst, quint16 priv, const QByteArray &body)
{
    return m_frame->send_ctrl_msg(dst, priv, reinterpret_cast<const unsigned char *>(body.constData()), body.size());
}

int RoomPuppet::sendChat(quint32 dst, quint16 priv, const QByteArray &body, quint32 senderGid)
{
    return m_frame->send_chat_msg(dst, priv, reinterpret_cast<const unsigned char *>(body.constData()), body.size(),
                                  senderGid);
}

int RoomPuppet::setState(int op, quint32 uid, quint32 value) { return m_frame->set_state_value(op, uid, value); }

int RoomPuppet::sendGraph(quint8 flag, const QByteArray &record)
{
    return m_frame->send_graph_event(flag, reinterpret_cast<const unsigned char *>(record.constData()), record.size());
}

int RoomPuppet::kvSet(quint32 key, const QByteArray &bytes)
{
    return m_frame->kv_set(key, reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size());
}

int RoomPuppet::kvDelete(quint32 key) { return m_frame->kv_delete(key); }

int RoomPuppet::requestIds(int type, quint32 amount) { return m_frame->request_atomic_ids(type, amount); }

bool RoomPuppet::settle() { return zedur::drain_callbacks(m_frame); }
