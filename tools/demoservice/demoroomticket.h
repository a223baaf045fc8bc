#pragma once

#include <QByteArray>
#include <QString>

// The room tickets of the demo service: the room data of a room-connect answer, naming the room,
// the uid, its identity and whether it may chat, with an expiry, signed (HMAC-SHA-256) with a
// random key the room server shares. The form is the room server's (roomd's --ticket-key).
class DemoRoomTicket
{
public:
    static constexpr const char *kKeyFile = "room-ticket.key";
    static constexpr int kKeyBytes = 32;
    static constexpr qint64 kLifetimeSecs = 6 * 3600;

    // The key of the file at path, made (owner-only, random) when there is none. A file that
    // others may read, or that is not this user's, is refused.
    bool open(const QString &path, QString *error);
    QString keyPath() const { return m_path; }
    bool isOpen() const { return !m_key.isEmpty(); }

    QByteArray sign(quint32 roomId, quint32 uid, int identity, bool chat) const;
    // The service's word to the room server that the room's class is over: issued now, with a
    // nonce of its own, signed with the same key (roomendnotice.h).
    QByteArray signRoomEnd(quint32 roomId) const;

private:
    QString m_path;
    QByteArray m_key;
};
