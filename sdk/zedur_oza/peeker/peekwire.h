#pragma once

#include <QByteArray>
#include <QVector>
#include <QtGlobal>

// The peek server's messages, each in one frame of the reliable channel's framing (2-byte id,
// 4-byte length, body; big-endian numbers):
//   0x0101 client -> server  start: uid u32, count u32, count × uid i32
//   0x0102 client -> server  update: flush u8, count u32, count × uid i32
//   0x0201 server -> client  picture: uid u32, roomId u32, width u16, height u16, then the Y, U
//                            and V planes without padding (chroma planes of ceil(w/2) × ceil(h/2))
//   0x0202 server -> client  stream ended: uid u32, roomId u32
//   0x0203 server -> client  watch list taken: no body
namespace zedur {
namespace peekwire {

enum : quint16 {
    Start = 0x0101,
    Update = 0x0102,
    Picture = 0x0201,
    Stopped = 0x0202,
    WatchTaken = 0x0203,
};

constexpr int kMaxSide = 4096;
constexpr int kMaxWatched = 1024;

struct Message
{
    quint16 id = 0;
    quint32 uid = 0;
    quint32 roomId = 0;
    bool flush = false;
    int width = 0;
    int height = 0;
    QVector<qint32> uids;
    QByteArray planes; // picture: Y, then U, then V
};

inline int chromaSide(int side) { return (side + 1) / 2; }
// Bytes of the three planes of a width × height picture.
inline qint64 planesSize(int width, int height)
{
    return qint64(width) * height + 2 * qint64(chromaSide(width)) * chromaSide(height);
}

// Reads one frame's body; false (message untouched but its id) when the body does not fit the
// id's layout or the id is unknown.
bool parse(quint16 id, const QByteArray &body, Message *message);

QByteArray encodeStart(quint32 uid, const QVector<qint32> &uids);
QByteArray encodeUpdate(bool flush, const QVector<qint32> &uids);
QByteArray encodePicture(quint32 uid, quint32 roomId, int width, int height, const QByteArray &planes);
QByteArray encodeStopped(quint32 uid, quint32 roomId);
QByteArray encodeWatchTaken();

} // namespace peekwire
} // namespace zedur
