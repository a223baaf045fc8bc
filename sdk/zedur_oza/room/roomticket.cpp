/*
 * Signs and checks the tickets a participant joins a room with, and loads the key for both.
 * Signing and checking build the same text from the ticket's fields and take its HMAC, so the
 * signature covers the values and not the JSON around them. Checking parses first, then compares
 * signatures, and only then looks at expiry, room and user.
 */
#include "roomticket.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zedur {
namespace {

// The newlines keep neighbouring numbers apart: without them room 1 with uid 23 and room 12 with
// uid 3 would sign alike. A change to this text invalidates the tickets already signed.
QByteArray signedText(quint32 roomId, quint32 uid, int identity, bool chat, qint64 expires)
{
    return QByteArrayLiteral("tavrin-room-ticket-1\n") + QByteArray::number(roomId) + '\n' + QByteArray::number(uid)
           + '\n' + QByteArray::number(identity) + '\n' + (chat ? '1' : '0') + '\n' + QByteArray::number(expires);
}

} // namespace

QByteArray signatureOf(const QByteArray &key, const QByteArray &text)
{
    return QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toHex();
}

bool readWholeNumber(const QJsonValue &value, double max, double *out)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // Refuses 2.5 by the floor test and -1 by the sign test; *out keeps its old value then.
    if (d != std::floor(d) || d < 0 || d > max)
        return false;
    *out = d;
    return true;
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

QByteArray RoomTicket::sign(const QByteArray &key) const
{
    QJsonObject o{{QStringLiteral("room_id"), double(roomId)},
                  {QStringLiteral("uid"), double(uid)},
                  {QStringLiteral("identity"), identity},
                  {QStringLiteral("chat"), chat},
                  {QStringLiteral("expires"), double(expires)},
                  {QStringLiteral("signature"),
                   QString::fromLatin1(signatureOf(key, signedText(roomId, uid, identity, chat, expires)))}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

RoomTicket::Check RoomTicket::verify(const QByteArray &key, const QByteArray &roomData, quint32 roomId, quint32 uid,
                                     qint64 now, RoomTicket *out)
{
    if (key.size() < kMinKeyBytes)
        return NoKey;
    const QJsonDocument doc = QJsonDocument::fromJson(roomData);
    if (!doc.isObject())
        return Malformed;
    const QJsonObject o = doc.object();
    double room = 0, user = 0, identity = 0, expires = 0;
    // The limits make the casts below exact: 4294967295 is the largest quint32, and
    // 9007199254740992 is 2^53, up to which a double holds every whole number.
    if (!readWholeNumber(o.value(QLatin1String("room_id")), 4294967295.0, &room)
        || !readWholeNumber(o.value(QLatin1String("uid")), 4294967295.0, &user)
        || !readWholeNumber(o.value(QLatin1String("identity")), 255, &identity)
        || !readWholeNumber(o.value(QLatin1String("expires")), 9007199254740992.0, &expires))
        return Malformed;
    const QJsonValue chatValue = o.value(QLatin1String("chat"));
    if (!chatValue.isUndefined() && !chatValue.isBool())
        return Malformed;
    const QJsonValue signature = o.value(QLatin1String("signature"));
    if (!signature.isString())
        return Malformed;
    RoomTicket t;
    t.roomId = quint32(room);
    t.uid = quint32(user);
    t.identity = int(identity);
    t.chat = chatValue.toBool(false);
    t.expires = qint64(expires);
    // Built from the parsed values, so key order and spacing in the JSON do not matter. The hex
    // digits must be lowercase, as toHex writes them.
    const QByteArray expected = signatureOf(key, signedText(t.roomId, t.uid, t.identity, t.chat, t.expires));
    if (!sameBytes(expected, signature.toString().toLatin1()))
        return BadSignature;
    // The last second still counts: with expires 100, now 100 passes and now 101 does not.
    if (t.expires < now)
        return Expired;
    if (t.roomId != roomId)
        return OtherRoom;
    if (t.uid != uid)
        return OtherUser;
    if (out)
        *out = t;
    return Valid;
}

const char *RoomTicket::checkName(Check check)
{
    switch (check) {
    case Valid:
        return "valid";
    case Malformed:
        return "not a ticket";
    case BadSignature:
        return "bad signature";
    case Expired:
        return "expired";
    case OtherRoom:
        return "for another room";
    case OtherUser:
        return "for another user";
    case NoKey:
        return "no ticket key";
    }
    return "unknown";
}

bool RoomTicket::loadKey(const QString &path, QByteArray *key, QString *why)
{
    const auto fail = [&](const QString &reason) {
        if (why)
            *why = QStringLiteral("ticket key %1: %2").arg(path, reason);
        return false;
    };
    const QByteArray native = path.toLocal8Bit();
    // O_NOFOLLOW makes a link at the path fail to open, and O_NONBLOCK keeps the open from waiting
    // on a pipe without a writer, which the file type check then refuses.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct FdCloser
    {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    // Asked of the open descriptor, so the checks hold for the very file that is read, even if the
    // path is replaced meanwhile.
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("not a regular file"));
    if (st.st_uid != ::geteuid())
        return fail(QStringLiteral("owned by uid %1, not by this user").arg(st.st_uid));
    // 077 picks the bits of group and others: 0600 gives 0 and passes, 0640 gives 040 and is
    // refused.
    if ((st.st_mode & 077) != 0)
        return fail(QStringLiteral("mode %1: others may read or write it").arg(st.st_mode & 0777, 4, 8, QLatin1Char('0')));
    if (st.st_size < kMinKeyBytes || st.st_size > kMaxKeyBytes)
        return fail(QStringLiteral("%1 bytes, not %2 to %3").arg(st.st_size).arg(kMinKeyBytes).arg(kMaxKeyBytes));
    QByteArray bytes(int(st.st_size), Qt::Uninitialized);
    qint64 done = 0;
    // One read may return less than asked, so the next goes on where it ended. A 0 here means the
    // file became shorter after its size was taken.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(QStringLiteral("cannot be read whole"));
        done += n;
    }
    // Set only after a whole read; a newline at the end of the file is part of the key.
    if (key)
        *key = bytes;
    return true;
}

} // namespace zedur
