#pragma once

#include <QByteArray>

namespace zedur {

// The course service's word that a room's class is over, signed with the key the room shares
// with it for its tickets (roomticket.h). The room raises class-over to everybody in that room
// only on a notice that is signed, names that room, is fresh and was not seen before.
//
// Form: a compact JSON object
//   {"room_id": R, "issued": T, "nonce": "<32 hex digits>", "signature": "<64 hex digits>"}
// R is 32-bit unsigned, T seconds since the epoch, the nonce 16 random bytes in lower-case hex.
// The signature is the HMAC-SHA-256 of the text
//   "tavrin-room-end-1\n" R "\n" T "\n" NONCE
// with the numbers in decimal. Its own first line keeps a ticket from passing for a notice.
struct RoomEndNotice
{
    quint32 roomId = 0;
    qint64 issued = 0;
    QByteArray nonce;

    enum Check {
        Valid,
        Malformed,    // not a notice at all
        BadSignature, // signed with another key, or changed since
        OtherRoom,    // signed for another room than the one it is to end
        Stale,        // issued too long ago, or too far ahead of the room's clock
        Replayed,     // this notice was taken already
        NoKey,        // the room has no key to check with
        Busy,         // too many notices in the freshness window to remember one more
    };

    // How far issued may lie from the room's clock, either way. A nonce is remembered as long.
    static constexpr qint64 kFreshSecs = 120;
    static constexpr int kMaxBytes = 512;
    static constexpr int kNonceBytes = 16;

    // A notice for the room issued at now, with a new random nonce.
    static RoomEndNotice make(quint32 roomId, qint64 now);
    QByteArray sign(const QByteArray &key) const;
    // Whether the bytes are a notice signed with key for that room, fresh at now. What is said
    // here holds for one notice alone; a room also refuses one it was given before (Replayed).
    static Check verify(const QByteArray &key, const QByteArray &bytes, quint32 roomId, qint64 now,
                        RoomEndNotice *out = nullptr);
    static const char *checkName(Check check);
};

} // namespace zedur
