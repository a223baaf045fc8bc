#pragma once

#include <QByteArray>
#include <QString>

class QJsonValue;

namespace zedur {

// The room data a course's service hands the client for one join: who joins which room as what,
// until when, signed by the service with a key the room shares (HMAC-SHA-256). The client passes
// it on untouched; only the room reads it.
//
// Form: a compact JSON object
//   {"room_id": R, "uid": U, "identity": I, "chat": B, "expires": T, "signature": "<64 hex digits>"}
// R and U are 32-bit unsigned, I one of 3, 6, 9, 12, B a boolean, T seconds since the epoch. The
// signature is the HMAC of the text
//   "tavrin-room-ticket-1\n" R "\n" U "\n" I "\n" (B ? 1 : 0) "\n" T
// with the numbers in decimal.
struct RoomTicket
{
    quint32 roomId = 0;
    quint32 uid = 0;
    int identity = 0;
    bool chat = false;
    qint64 expires = 0;

    enum Check {
        Valid,
        Malformed,    // not a ticket at all
        BadSignature, // signed with another key, or changed since
        Expired,
        OtherRoom,
        OtherUser,
        NoKey,        // the room has no key to check with
    };

    // A key shorter than this is no key.
    static constexpr int kMinKeyBytes = 16;
    static constexpr int kMaxKeyBytes = 4096;

    QByteArray sign(const QByteArray &key) const;
    // Whether the room data is a ticket signed with key, for that room and uid, valid at now.
    static Check verify(const QByteArray &key, const QByteArray &roomData, quint32 roomId, quint32 uid, qint64 now,
                        RoomTicket *out = nullptr);
    static const char *checkName(Check check);

    // The key is the whole content of a regular file that only its owner, this user, may read or
    // write. False, with the reason, for anything else.
    static bool loadKey(const QString &path, QByteArray *key, QString *why);
};

// Compares two signatures without stopping at the first difference, so that the time taken
// tells nothing of how much of a forged one was right.
bool sameBytes(const QByteArray &a, const QByteArray &b);

// The hex HMAC-SHA-256 of text under key, as tickets and end notices are signed.
QByteArray signatureOf(const QByteArray &key, const QByteArray &text);

// A whole number in [0, max] from a JSON value; false for anything else.
bool readWholeNumber(const QJsonValue &value, double max, double *out);

} // namespace zedur
