#include "singleapplication.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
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

// Per-user key; the folder's hash keeps separate runtime folders (and test homes) apart.
QString userKey(const QString &key)
{
    const QByteArray folderHash =
        QCryptographicHash::hash(socketFolder().toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return QStringLiteral("%1-%2-%3").arg(key).arg(::getuid()).arg(QString::fromLatin1(folderHash));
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

    // A segment left by a run that crashed or was killed has no holder any more: attaching
    // and detaching again removes it, while a live holder keeps it. Creating then decides.
    if (m_sharedMemory.attach(QSharedMemory::ReadWrite))
        m_sharedMemory.detach();

    // A leftover can also lie under the key of a key file made only now, as System V keys are
    // made from 16 bits of the file's inode: so a segment found is detached once more, which
    // removes it unless someone holds it, and created again. Only a segment that is still
    // there after that has a live holder.
    constexpr int kAttempts = 4;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (m_sharedMemory.create(1, QSharedMemory::ReadWrite)) {
            m_running = false;
            listen();
            return;
        }
        if (m_sharedMemory.error() != QSharedMemory::AlreadyExists)
            break;
        if (m_sharedMemory.attach(QSharedMemory::ReadWrite)) {
            if (attempt + 1 < kAttempts) {
                m_sharedMemory.detach();
                continue;
            }
            m_running = true;
            return;
        }
        // The holder went away between our two calls: try again.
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
