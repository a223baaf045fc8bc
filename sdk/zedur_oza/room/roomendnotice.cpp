/*
 * Builds, signs and checks a short JSON notice about the end of one room. make fills in the room,
 * the time and a random nonce, sign turns these into bytes with a signature, and verify takes such
 * bytes apart and reports the first check that fails. Both sides sign the same text from
 * signedText, so a change there makes them reject each other. verify keeps no record of nonces and
 * never returns Replayed or Busy itself.
 */
#include "roomendnotice.h"

#include "roomticket.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace zedur {
namespace {

// The line breaks keep the numbers apart: room 1 issued at 23 and room 12 issued at 3 would
// otherwise both read 123.
QByteArray signedText(quint32 roomId, qint64 issued, const QByteArray &nonce)
{
    return QByteArrayLiteral("tavrin-room-end-1\n") + QByteArray::number(roomId) + '\n' + QByteArray::number(issued)
           + '\n' + nonce;
}

bool isNonce(const QByteArray &text)
{
    if (text.size() != 2 * RoomEndNotice::kNonceBytes)
        return false;
    for (char c : text) {
        // Lower case only, as toHex writes it in make.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

RoomEndNotice RoomEndNotice::make(quint32 roomId, qint64 now)
{
    // kNonceBytes must be a multiple of 4: 18 would give 4 words, so 32 digits where isNonce wants
    // 36.
    quint32 words[kNonceBytes / 4];
    QRandomGenerator::system()->fillRange(words);
    RoomEndNotice notice;
    notice.roomId = roomId;
    notice.issued = now;
    notice.nonce = QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
    return notice;
}

QByteArray RoomEndNotice::sign(const QByteArray &key) const
{
    const QJsonObject o{{QStringLiteral("room_id"), double(roomId)},
                        {QStringLiteral("issued"), double(issued)},
                        {QStringLiteral("nonce"), QString::fromLatin1(nonce)},
                        {QStringLiteral("signature"), QString::fromLatin1(signatureOf(key, signedText(roomId, issued, nonce)))}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

RoomEndNotice::Check RoomEndNotice::verify(const QByteArray &key, const QByteArray &bytes, quint32 roomId, qint64 now,
                                           RoomEndNotice *out)
{
    if (key.size() < RoomTicket::kMinKeyBytes)
        return NoKey;
    if (bytes.size() > kMaxBytes)
        return Malformed;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return Malformed;
    const QJsonObject o = doc.object();
    double room = 0, issued = 0;
    // These bounds, 2^32 - 1 and 2^53, let the casts below keep the exact value.
    if (!readWholeNumber(o.value(QLatin1String("room_id")), 4294967295.0, &room)
        || !readWholeNumber(o.value(QLatin1String("issued")), 9007199254740992.0, &issued))
        return Malformed;
    const QJsonValue nonce = o.value(QLatin1String("nonce"));
    const QJsonValue signature = o.value(QLatin1String("signature"));
    if (!nonce.isString() || !signature.isString() || !isNonce(nonce.toString().toLatin1()))
        return Malformed;
    RoomEndNotice n;
    n.roomId = quint32(room);
    n.issued = qint64(issued);
    n.nonce = nonce.toString().toLatin1();
    // Checked before room and time, so OtherRoom and Stale are only reported for a notice signed
    // with this key.
    if (!sameBytes(signatureOf(key, signedText(n.roomId, n.issued, n.nonce)), signature.toString().toLatin1()))
        return BadSignature;
    if (n.roomId != roomId)
        return OtherRoom;
    // Clocks may differ either way; a difference of exactly kFreshSecs still passes.
    if (n.issued < now - kFreshSecs || n.issued > now + kFreshSecs)
        return Stale;
    // Written on success alone; out may be null.
    if (out)
        *out = n;
    return Valid;
}

const char *RoomEndNotice::checkName(Check check)
{
    switch (check) {
    case Valid:
        return "valid";
    case Malformed:
        return "not an end notice";
    case BadSignature:
        return "bad signature";
    case OtherRoom:
        return "for another room";
    case Stale:
        return "not fresh";
    case Replayed:
        return "replayed";
    case NoKey:
        return "no ticket key";
    case Busy:
        return "too many notices at once";
    }
    return "unknown";
}

} // namespace zedur
