/*
 * Loads a secret key from a file, or makes one on first use, and signs room tickets and
 * end-of-class notices with it. open() must succeed before anything is signed; both signing
 * methods then use the key it left in m_key and work from the current time.
 */
#include "demoroomticket.h"

#include "roomendnotice.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool readKey(int fd, const QString &path, QByteArray *key, QString *error)
{
    struct stat st;
    // Checked on the open descriptor, so the answer holds for the very file that is read. Mode
    // 0600 passes; 0640 leaves 040 after the mask and is refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        *error = QStringLiteral("the ticket key %1 is not a file of this user's alone").arg(path);
        return false;
    }
    QByteArray bytes(int(qMin<qint64>(st.st_size, 4096)), Qt::Uninitialized);
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    // Also reached when a read failed or the file shrank meanwhile. The key is handed out only
    // past this point, so a failed open() keeps the one loaded before.
    if (done != bytes.size() || bytes.size() < 16) {
        *error = QStringLiteral("the ticket key %1 is too short").arg(path);
        return false;
    }
    *key = bytes;
    return true;
}

} // namespace

bool DemoRoomTicket::open(const QString &path, QString *error)
{
    const QByteArray native = QFile::encodeName(path);
    int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // If another process makes the file between the two calls, O_EXCL lets the second one fail
    // rather than overwrite that key.
    if (fd < 0 && errno == ENOENT) {
        // A new key: made owner-only, then filled.
        fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            quint32 words[kKeyBytes / 4];
            QRandomGenerator::system()->fillRange(words);
            const bool written = ::write(fd, words, sizeof words) == ssize_t(sizeof words);
            std::memset(words, 0, sizeof words);
            // Rewound so that readKey() puts a new file through the same checks as an old one. A
            // half-written file is removed, or the next open() would find it.
            if (!written || ::lseek(fd, 0, SEEK_SET) != 0) {
                *error = QStringLiteral("cannot write the ticket key %1: %2").arg(path, errnoText());
                ::close(fd);
                ::unlink(native.constData());
                return false;
            }
        }
    }
    if (fd < 0) {
        *error = QStringLiteral("cannot open the ticket key %1: %2").arg(path, errnoText());
        return false;
    }
    const bool ok = readKey(fd, path, &m_key, error);
    ::close(fd);
    if (ok)
        m_path = path;
    return ok;
}

QByteArray DemoRoomTicket::sign(quint32 roomId, quint32 uid, int identity, bool chat) const
{
    const qint64 expires = QDateTime::currentSecsSinceEpoch() + kLifetimeSecs;
    // Room 7, uid 42, identity 1 with chat puts 7, 42, 1, 1 and the expiry on lines of their own
    // after the first, with no newline at the end. A checker has to rebuild this text byte for
    // byte from the JSON fields below.
    const QByteArray text = QByteArrayLiteral("tavrin-room-ticket-1\n") + QByteArray::number(roomId) + '\n'
                            + QByteArray::number(uid) + '\n' + QByteArray::number(identity) + '\n' + (chat ? '1' : '0')
                            + '\n' + QByteArray::number(expires);
    const QByteArray signature = QMessageAuthenticationCode::hash(text, m_key, QCryptographicHash::Sha256).toHex();
    const QJsonObject ticket{{QStringLiteral("room_id"), double(roomId)},
                             {QStringLiteral("uid"), double(uid)},
                             {QStringLiteral("identity"), identity},
                             {QStringLiteral("chat"), chat},
                             {QStringLiteral("expires"), double(expires)},
                             {QStringLiteral("signature"), QString::fromLatin1(signature)}};
    return QJsonDocument(ticket).toJson(QJsonDocument::Compact);
}

QByteArray DemoRoomTicket::signRoomEnd(quint32 roomId) const
{
    return zedur::RoomEndNotice::make(roomId, QDateTime::currentSecsSinceEpoch()).sign(m_key);
}
