#pragma once

// Feeds of the room stand-in for tests: this machine has no camera or microphone.

#include "izoneframe.h"

#include <QByteArray>
#include <QtGlobal>

#include <string>
#include <vector>

namespace zedur {

// A picture of the room object's camera: its local filter gets it, and so do the remote filters of
// the other participants in its room. -1 when the picture's sizes do not describe its planes.
int feed_local_camera(MultiSdk::IZoneFrame *frame, unsigned char pic_id, const MultiSdk::VideoFrame &picture);
// The level of the room object's microphone, as get_mic_level and the others' get_user_mic_level read it.
int set_local_mic_level(MultiSdk::IZoneFrame *frame, unsigned short level);
// The key that signs the tickets the in-process rooms admit (roomticket.h); without one, and
// without TAVRIN_ROOM_TICKET_KEY naming a key file, every join is refused.
void set_room_ticket_key(const QByteArray &key);
// Controls of the in-process rooms, addressed by room id and uid; false when no such participant
// (or room) is there.
// The next join of that uid is refused with the result (its connect notice carries it).
bool fail_next_join(quint32 uid, quint32 result);
// The participant loses its connection: it gets a disconnect notice and leaves the room, so the
// others see it go.
bool drop_connection(quint32 roomId, quint32 uid);
bool notify_reconnect(quint32 roomId, quint32 uid, quint32 code);
// The participant uid is told that kickedUid was removed.
bool notify_kickout(quint32 roomId, quint32 uid, quint32 kickedUid);
bool raise_error(quint32 roomId, quint32 uid, quint32 code);
// The participant's video channel reports an error with the code, or is lost.
bool raise_video_error(quint32 roomId, quint32 uid, int code);
bool drop_video_channel(quint32 roomId, quint32 uid);
// The room tells the participant it closed the channel of that picture id, whatever the id.
bool close_video_channel(quint32 roomId, quint32 uid, quint8 picId);
// The video channel calls the room object got, as "name arg,arg" texts, oldest first.
std::vector<std::string> video_calls(MultiSdk::IZoneFrame *frame);
// Every participant of the room gets the notice.
bool lock_room(quint32 roomId);
bool end_class(quint32 roomId);
// The room's screen channel: who holds it (0 nobody), whether it captures, and the rectangle the
// sharer asked for. False when there is no such room.
struct ScreenShareState
{
    quint32 sharer = 0;
    bool capturing = false;
    int x = 0, y = 0, width = 0, height = 0;
};
bool screen_share_state(quint32 roomId, ScreenShareState *out);
// Recording of an in-process room's timeline (the ".rec" format of replayfile.h): from the start
// to the stop, which writes the file. False when already recording, or with nothing to stop or
// no file written.
bool start_room_recording(quint32 roomId);
bool stop_room_recording(quint32 roomId, const std::string &path);

// Whether room objects of this process grab the screen for a share they capture (on by default).
// Tests that feed the shared screen's pictures themselves turn it off.
void set_screen_capture_enabled(bool on);

// The room object reports its link's statistics (on_state_info, then on_vch_state) every
// two seconds while it is in a room; this queues one report at once. False for no room object.
bool report_statistics(MultiSdk::IZoneFrame *frame);
// The room object reports that text as its statistics (on_state_info) through its own callback
// path, as a damaged or different statistics text would arrive.
bool report_statistics_text(MultiSdk::IZoneFrame *frame, const std::string &text);
// The period of those reports from now on; 0 stops them (report_statistics still works).
bool set_statistics_interval(MultiSdk::IZoneFrame *frame, int ms);
// Another network than this machine's loopback: the statistics report that round trip (ms) and
// loss (tenths of a percent) instead of what they measure; -1 measures again.
bool set_link_condition(MultiSdk::IZoneFrame *frame, int rttMs, int lossTenths);

// The room object's open replay (false when none is open). Its clock held stands still and
// moves only by advance_replay_clock, which is back once the replay has posted what fell due;
// released, it runs on from where it stood.
bool hold_replay_clock(MultiSdk::IZoneFrame *frame, bool held);
bool advance_replay_clock(MultiSdk::IZoneFrame *frame, quint32 ms);
// The replay answers its next seek with that result (not 0) and plays on where it was.
bool refuse_next_seek(MultiSdk::IZoneFrame *frame, quint32 result);

// Held, the room object's id requests (request_atomic_ids) wait instead of reaching the room, as
// on a slow link; released, the waiting ones are sent in order. The number sent, -1 for no room
// object.
int hold_atomic_ids(MultiSdk::IZoneFrame *frame, bool held);

// Waits until every callback already due to the room object has run; false from its own callbacks.
bool drain_callbacks(MultiSdk::IZoneFrame *frame);

} // namespace zedur
