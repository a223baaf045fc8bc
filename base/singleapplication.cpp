#include "singleapplication.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <csignal>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace KX {
namespace {

SingleApplication *g_instance = nullptr;
constexpr int kWaitMsec = 1000;

// A folder of this user's own that no one else can enter: made when missing, tightened when
// ours but open to others, refused when it is a link or belongs to someone else.
bool privateFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    if ((info.st_mode & 0077) != 0 && ::chmod(name.constData(), 0700) != 0)
        return false;
    return true;
}

// The user's private runtime folder when it is usable, else a private folder of the user's
// under the temporary folder; empty when neither can be had.
QString socketFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QFileInfo info(runtime);
        if (info.isDir() && info.ownerId() == ::getuid())
            return QDir(runtime).absolutePath();
    }
    const QString folder = QDir::tempPath() + QStringLiteral("/tavrin-%1").arg(::getuid());
    if (privateFolder(folder))
        return folder;
    qCritical().noquote() << "single instance: no private folder for the socket:folder=" + folder;
    return QString();
}

// Per-user key. A copy runs per home: two homes of one user (a second program started with
// another HOME, as for a second participant of a class) are two copies, though they share the
// runtime folder; the folder's hash keeps separate runtime folders apart as well.
QString userKey(const QString &key)
{
    const QByteArray place = QDir::cleanPath(QDir::homePath()).toUtf8() + '\0' + socketFolder().toUtf8();
    const QByteArray folderHash = QCryptographicHash::hash(place, QCryptographicHash::Sha1).toHex().left(8);
    return QStringLiteral("%1-%2-%3").arg(key).arg(::getuid()).arg(QString::fromLatin1(folderHash));
}

// The segment Qt keeps under a native key: System V, keyed by the key file (as Qt 5 does it).
int segmentOf(const QString &nativeKey)
{
    const key_t key = ::ftok(QFile::encodeName(nativeKey).constData(), 'Q');
    return key == key_t(-1) ? -1 : ::shmget(key, 0, 0);
}

// A maker in a process namespace we cannot see reads as 0: counted alive, as we cannot tell.
bool processAlive(pid_t pid)
{
    if (pid <= 0)
        return true;
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    // A zombie holds nothing any more; its parent just has not collected it.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    return end < 0 || end + 2 >= line.size() || (line.at(end + 2) != 'Z' && line.at(end + 2) != 'X');
}

// Whether the segment we are attached to is held by its live maker, a running copy. Held by
// nobody else, it is a leftover our detach removes; held by a maker that has died (its pages
// still going away, or kept by a child it had forked), it loses its key here, so that a new one
// can be made under it.
bool heldByLiveCopy(const QString &nativeKey)
{
    const int id = segmentOf(nativeKey);
    if (id == -1)
        return false; // removed under us: try again
    struct shmid_ds info {};
    if (::shmctl(id, IPC_STAT, &info) != 0)
        return true; // cannot tell: keep to the safe side, one copy
    if (info.shm_nattch <= 1)
        return false;
    if (processAlive(info.shm_cpid))
        return true;
    ::shmctl(id, IPC_RMID, nullptr);
    return false;
}

bool peerIsSameUser(const QLocalSocket *socket)
{
#ifdef SO_PEERCRED
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
#else
    Q_UNUSED(socket)
    return true;
#endif
}

} // namespace

SingleApplication *SingleApplication::createInstance(const QString &key)
{
    if (!g_instance)
        g_instance = new SingleApplication(key);
    return g_instance;
}

SingleApplication *SingleApplication::GetInstance() { return g_instance; }

void SingleApplication::destroyInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

QString SingleApplication::serverName(const QString &key)
{
    const QString folder = socketFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + userKey(key) + QStringLiteral(".sock");
}

SingleApplication::SingleApplication(const QString &key) : QObject(nullptr), m_key(key)
{
    m_sharedMemory.setKey(userKey(key));

    // A segment found under our key is a running copy only while the copy that made it lives.
    // Anything else is a leftover: of a run that crashed or was killed (whose pages may still
    // be going away for a while after it has been reaped), or of another key whose key file had
    // the same 16 bits of inode that make a System V key. Leftovers are cleared and the segment
    // made again; a key file made only now can meet another leftover, hence the attempts.
    constexpr int kAttempts = 4;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (m_sharedMemory.create(1, QSharedMemory::ReadWrite)) {
            m_running = false;
            listen();
            return;
        }
        if (m_sharedMemory.error() != QSharedMemory::AlreadyExists)
            break;
        if (!m_sharedMemory.attach(QSharedMemory::ReadWrite))
            continue; // the holder went away between our two calls
        if (heldByLiveCopy(m_sharedMemory.nativeKey())) {
            m_running = true;
            return;
        }
        m_sharedMemory.detach();
    }
    m_running = false;
    qCritical("Unable to create single instance.");
}

SingleApplication::~SingleApplication()
{
    if (m_sharedMemory.isAttached())
        m_sharedMemory.detach();
    if (m_localServer) {
        m_localServer->close();
        delete m_localServer;
        m_localServer = nullptr;
    }
}

bool SingleApplication::listen()
{
    m_localServer = new QLocalServer(this);
    m_localServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_localServer, &QLocalServer::newConnection, this, &SingleApplication::receiveMessage);
    const QString name = serverName(m_key);
    if (name.isEmpty())
        return false;
    if (m_localServer->listen(name))
        return true;
    if (m_localServer->serverError() == QAbstractSocket::AddressInUseError) {
        // Only a socket file nobody answers on may be removed; we hold the segment, so a
        // live server under this name would be a stranger's and stays untouched.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (!probe.waitForConnected(200)) {
            QLocalServer::removeServer(name);
            if (m_localServer->listen(name))
                return true;
        }
    }
    qCritical().noquote() << m_localServer->errorString();
    return false;
}

bool SingleApplication::isRunning() const { return m_running; }

bool SingleApplication::sendMessage(const QString &message)
{
    if (!m_running)
        return false;

    const QString name = serverName(m_key);
    if (name.isEmpty())
        return false;
    QLocalSocket *socket = new QLocalSocket(this);
    socket->connectToServer(name, QIODevice::WriteOnly);
    bool ok = false;
    if (!socket->waitForConnected(kWaitMsec)) {
        qCritical().noquote() << socket->errorString();
    } else {
        socket->write(message.toUtf8());
        if (socket->waitForBytesWritten(kWaitMsec)) {
            socket->disconnectFromServer();
            ok = true;
        } else {
            qCritical().noquote() << socket->errorString();
        }
    }
    delete socket;
    return ok;
}

void SingleApplication::receiveMessage()
{
    if (!m_localServer)
        return;
    QLocalSocket *socket = m_localServer->nextPendingConnection();
    if (!socket)
        return;
    if (!peerIsSameUser(socket)) {
        qCritical("single instance: message from another user refused");
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (!socket->bytesAvailable() && !socket->waitForReadyRead(kWaitMsec)) {
        qCritical().noquote() << socket->errorString();
        socket->deleteLater();
        return;
    }
    const QString message = QString::fromUtf8(socket->readAll());
    emit messageAvailable(message);
    socket->disconnectFromServer();
    socket->deleteLater();
    if (message == QLatin1String("app_exit"))
        QCoreApplication::exit(0);
}

} // namespace KX
