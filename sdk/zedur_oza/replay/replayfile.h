#pragma once

// A room's recorded timeline and its ".rec" file.
//
// The file, every number unsigned and big-endian unless marked:
//   magic        4 bytes "ZREC"
//   version      u32, 1
//   start_ts     i64 (signed), when the recording started, seconds since 1970-01-01 UTC
//   duration_ms  u32, from the start to the end of the recording
//   room_mode    u32, the room mode at the start
//   users        u32 count, then that many users
//   values       u32 count, then that many (key u32, bytes): the key-value entries at the start
//   graphs       u32 count, then that many (sender uid u32, bytes): the stored graph records
//   events       u32 count, then that many events:
//                  time_ms u32 (never before the previous event's, never after duration_ms),
//                  kind u8, a u32, b u32, c u32, d u32, bytes, and a user for kinds 1 and 2
//   nothing after the last event
// bytes = length u32 then that many bytes; user = uid u32, state_bits u32, identity u8,
// nick_name bytes (UTF-8), group_id u32, group_name bytes (UTF-8).
//
// Event kinds and their numbers:
//   1 a user joined          (user)
//   2 a user left            (user)
//   3 key-value change       a operation (1 set, 2 delete), b key, bytes the value
//   4 control message        a sender, b receiver (0 everyone), c priority, bytes
//   5 chat message           a sender, b receiver, c priority, d sender group id, bytes
//   6 graph event            a sender, b flag (1: kept for later joiners), bytes
//   7 user state change      a uid, b the one state flag, c 1 set / 0 cleared
//   8 room state             a room id, b room mode, c room state

#include "roomevent.h"

#include <QByteArray>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zedur {

struct ReplayEntry
{
    quint32 timeMs = 0;
    RoomEvent event; // one of the kinds above, as the room delivers it
};

struct ReplayTimeline
{
    qint64 startTs = 0;
    quint32 durationMs = 0;
    quint32 roomMode = 0;
    std::vector<MultiSdk::UserInfo> users;
    std::vector<std::pair<quint32, QByteArray>> values;
    std::vector<std::pair<quint32, QByteArray>> graphs;
    std::vector<ReplayEntry> events;
};

// The room as a participant joining at a position finds it.
struct ReplayState
{
    quint32 roomMode = 0;
    std::vector<MultiSdk::UserInfo> users; // in the order they joined
    std::map<quint32, QByteArray> values;
    std::vector<std::pair<quint32, QByteArray>> graphs;
};

// Files larger than this are refused before they are read.
constexpr qint64 kMaxReplayFileSize = qint64(512) * 1024 * 1024;

// Whether the room's event is one a recording holds.
bool isRecordedKind(RoomEvent::Kind kind);

QByteArray encodeReplay(const ReplayTimeline &timeline);
// False, with the reason, for anything that is not a whole recording as described above.
bool decodeReplay(const QByteArray &bytes, ReplayTimeline *out, std::string *error = nullptr);

// Files are read in pieces of this many bytes.
constexpr qint64 kReplayReadPiece = 64 * 1024;

bool writeReplayFile(const std::string &path, const ReplayTimeline &timeline, std::string *error = nullptr);
// reading, when given, gets how far the reading had come: 0 before the first piece, then the per
// mille of the file's bytes read after each piece, 1000 at the end.
bool readReplayFile(const std::string &path, ReplayTimeline *out, std::string *error = nullptr,
                    std::vector<quint32> *reading = nullptr);

// The state after the initial one and every event at or before the position.
ReplayState replayStateAt(const ReplayTimeline &timeline, quint32 positionMs);

} // namespace zedur
