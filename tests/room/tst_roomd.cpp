// The loopback room server as another process sees it: its socket, its frame bounds and who may
// talk to it.

#include "roomendnotice.h"
#include "roompuppet.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

#include <poll.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray frame(const QByteArray &message)
{
    const quint32 n = quint32(message.size());
    QByteArray out;
    out.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    return out + message;
}

// A join without a ticket, the one message a new connection may send: type 1, seq 1, three
// numbers (room 1, uid 1, group 0), three blobs (nick, group name, room data "x"), no users.
// The server answers it (refused) and keeps the connection.
QByteArray joinMessage()
{
    return QByteArray::fromHex("01" "00000001" "03" "00000001" "00000001" "00000000"
                               "03" "00000000" "00000000" "00000001" "78" "0000");
}

// The types of the whole frames in bytes, in order.
QList<int> frameTypes(const QByteArray &bytes)
{
    QList<int> types;
    int at = 0;
    while (bytes.size() - at >= 5) {
        const int length = int(quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16
                               | quint32(quint8(bytes[at + 2])) << 8 | quint32(quint8(bytes[at + 3])));
        if (bytes.size() - at - 4 < length)
            break;
        types.append(quint8(bytes[at + 4]));
        at += 4 + length;
    }
    return types;
}

// The tests' ticket key in an owner-only file, as roomd takes it.
bool writeKey(const QString &path, const QByteArray &key = RoomPuppet::ticketKey())
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file.write(key) == key.size();
}

// One roomd child, ended with the test case whatever its outcome.
class Roomd
{
public:
    bool start(const QString &socketPath, const QString &keyPath)
    {
        m_process.setProgram(QStringLiteral(ROOMD_PATH));
        m_process.setArguments({QStringLiteral("--ticket-key"), keyPath, QStringLiteral("--socket"), socketPath,
                                QStringLiteral("--exit-with-parent")});
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        QByteArray out;
        QElapsedTimer bound;
        bound.start();
        while (!out.contains('\n') && bound.elapsed() < 5000 && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(100);
            out += m_process.readAllStandardOutput();
        }
        return out.startsWith("listening ");
    }
    ~Roomd()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000))
                m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
};

} // namespace

class TestRoomd : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void badFrameClosesOnlyItsConnection_data();
    void badFrameClosesOnlyItsConnection();
    void answersAFrameSentInPieces();
    void liveServerIsNotReplaced();
    void peerOfAnotherUserIsRefused();
    void lostServerIsReported();
    void fallbackFolderIsPrivate_data();
    void fallbackFolderIsPrivate();
    void ticketKeyMustBeOwnerOnly_data();
    void ticketKeyMustBeOwnerOnly();
    void endNoticeEndsTheClassOfItsRoom_data();
    void endNoticeEndsTheClassOfItsRoom();

private:
    QString socketPath() const { return m_dir->path() + QStringLiteral("/room.sock"); }
    QString keyPath() const { return m_dir->path() + QStringLiteral("/ticket.key"); }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Roomd> m_roomd;
};

void TestRoomd::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(writeKey(keyPath()));
    m_roomd = std::make_unique<Roomd>();
    QVERIFY(m_roomd->start(socketPath(), keyPath()));
    qputenv("TAVRIN_ROOM_SERVER", socketPath().toLocal8Bit());
}

void TestRoomd::cleanup()
{
    qunsetenv("TAVRIN_ROOM_SERVER");
    qunsetenv("TAVRIN_ROOM_RECONNECT_WINDOW_MS");
    m_roomd.reset();
    m_dir.reset();
}

void TestRoomd::badFrameClosesOnlyItsConnection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("length beyond the bound") << QByteArray::fromHex("7fffffff01");
    QTest::newRow("empty frame") << QByteArray::fromHex("00000000");
    QTest::newRow("blob past the end") << frame(QByteArray::fromHex("03" "00000001" "00" "01" "000003e8" "78"));
    QTest::newRow("bytes left over") << frame(joinMessage() + "x");
    QTest::newRow("a query before a join") << frame(QByteArray::fromHex("04" "00000001" "02" "00000002" "00000000" "00" "0000"));
    QTest::newRow("unknown type") << frame(QByteArray::fromHex("09" "00000001" "00" "00" "0000"));
    QTest::newRow("a reply from a client") << frame(QByteArray::fromHex("40" "00000001" "00" "00" "0000"));
    QTest::newRow("unknown request kind") << frame(QByteArray::fromHex("03" "00000001" "01" "000000ff" "00" "0000"));
}

void TestRoomd::badFrameClosesOnlyItsConnection()
{
    QFETCH(QByteArray, bytes);
    RoomPuppet teacher(7, 9001, 9);
    QVERIFY(teacher.join());

    QLocalSocket bad;
    bad.connectToServer(socketPath());
    QVERIFY(bad.waitForConnected(3000));
    bad.write(bytes);
    QVERIFY(bad.waitForDisconnected(5000));

    // The room and its other connections go on.
    RoomPuppet student(7, 9002, 6);
    QVERIFY(student.join());
    QVERIFY(teacher.waitFor(QStringLiteral("on_add_user"), [](const RoomRecord &r) { return r.args.value(0) == 9002; }));
    QCOMPARE(teacher.sendCtrl(0, 0, QByteArray(R"({"type":7,"data":{"uid":9002}})")), 0);
    QVERIFY(student.waitFor(QStringLiteral("on_ctrl_message")));
}

void TestRoomd::answersAFrameSentInPieces()
{
    QLocalSocket client;
    client.connectToServer(socketPath());
    QVERIFY(client.waitForConnected(3000));
    const QByteArray whole = frame(joinMessage());
    for (char byte : whole) {
        client.write(&byte, 1);
        QVERIFY(client.waitForBytesWritten(1000));
    }
    QByteArray reply;
    QElapsedTimer bound;
    bound.start();
    while (!frameTypes(reply).contains(64) && bound.elapsed() < 5000) {
        client.waitForReadyRead(100);
        reply += client.readAll();
    }
    // The refused join's connect event, then the reply, to a connection that has not joined.
    QCOMPARE(frameTypes(reply), (QList<int>{65, 64}));
    QCOMPARE(client.state(), QLocalSocket::ConnectedState);
}

void TestRoomd::liveServerIsNotReplaced()
{
    QProcess second;
    second.start(QStringLiteral(ROOMD_PATH), {QStringLiteral("--ticket-key"), keyPath(), QStringLiteral("--socket"), socketPath()});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 1);
    RoomPuppet still(8, 9003, 6);
    QVERIFY(still.join());
}

void TestRoomd::peerOfAnotherUserIsRefused()
{
    if (::geteuid() != 0)
        QSKIP("needs root to act as another user");
    // Open the socket to everybody, so that only the server's own check stands.
    QVERIFY(::chmod(QFile::encodeName(socketPath()).constData(), 0666) == 0);
    const QByteArray path = QFile::encodeName(socketPath());
    const QByteArray request = frame(joinMessage());

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Only system calls from here on: this is a copy of a threaded process.
        // Another user as the server sees it (effective ids), who can still reach the socket
        // file whatever the folders above it allow (file-system id stays root's).
        if (::setresgid(65534, 65534, 0) != 0 || ::setresuid(65534, 65534, 0) != 0)
            ::_exit(3);
        ::setfsuid(0);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()) + 1);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
            ::_exit(4);
        // A connection closed before the request is in is a refusal too.
        if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size())
            ::_exit(1);
        pollfd p{fd, POLLIN, 0};
        char byte;
        // An answer within two seconds means the server served a stranger.
        const bool answered = ::poll(&p, 1, 2000) == 1 && ::read(fd, &byte, 1) == 1;
        ::_exit(answered ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 1);
}

void TestRoomd::lostServerIsReported()
{
    // The room object tries to come back for a short while only.
    qputenv("TAVRIN_ROOM_RECONNECT_WINDOW_MS", "300");
    RoomPuppet student(9, 9004, 6);
    QVERIFY(student.join());
    m_roomd.reset();
    QVERIFY(student.waitFor(QStringLiteral("on_disconnect_notify")));
    // Nothing is sent to a room that is gone, and nothing claims it was.
    QCOMPARE(student.sendCtrl(0, 0, QByteArray(R"({"type":7,"data":{"uid":1}})")), -1);
}

// Without XDG_RUNTIME_DIR the socket lives in a folder of this user's in the temporary folder,
// which another local user could make first: roomd uses it only when it is private.
void TestRoomd::fallbackFolderIsPrivate_data()
{
    QTest::addColumn<QString>("found"); // what is there before roomd starts
    QTest::addColumn<QString>("refusal");
    QTest::newRow("nothing") << "nothing" << QString();
    QTest::newRow("own private folder") << "private" << QString();
    QTest::newRow("a plain file") << "file" << "is not a folder";
    QTest::newRow("a symbolic link to a private folder") << "link" << "is a symbolic link";
    QTest::newRow("a folder open to others") << "open" << "has mode 0755";
    QTest::newRow("another user's folder") << "foreign" << "belongs to uid 65534";
}

void TestRoomd::fallbackFolderIsPrivate()
{
    QFETCH(QString, found);
    QFETCH(QString, refusal);
    if (found == "foreign" && ::geteuid() != 0)
        QSKIP("needs root to give a folder to another user");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString folder = tmp.path() + QStringLiteral("/tavrin-room-%1").arg(::geteuid());
    const QByteArray native = QFile::encodeName(folder);
    if (found == "private" || found == "open" || found == "foreign") {
        QVERIFY(::mkdir(native.constData(), 0700) == 0);
        if (found == "open")
            QVERIFY(::chmod(native.constData(), 0755) == 0);
        if (found == "foreign")
            QVERIFY(::chown(native.constData(), 65534, 65534) == 0);
    } else if (found == "file") {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (found == "link") {
        const QString target = tmp.path() + QStringLiteral("/elsewhere");
        QVERIFY(::mkdir(QFile::encodeName(target).constData(), 0700) == 0);
        QVERIFY(QFile::link(target, folder));
    }

    QProcess roomd;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    roomd.setProcessEnvironment(env);
    roomd.start(QStringLiteral(ROOMD_PATH), {QStringLiteral("--ticket-key"), keyPath(), QStringLiteral("--exit-with-parent")});
    QVERIFY(roomd.waitForStarted(5000));
    if (!refusal.isEmpty()) {
        QVERIFY(roomd.waitForFinished(10000));
        QCOMPARE(roomd.exitCode(), 1);
        const QByteArray said = roomd.readAllStandardError();
        QVERIFY2(said.contains(refusal.toUtf8()), said.constData());
        QVERIFY(!QFile::exists(folder + QStringLiteral("/tavrin-room.sock")));
        return;
    }
    QByteArray out;
    QElapsedTimer bound;
    bound.start();
    while (!out.contains('\n') && bound.elapsed() < 10000 && roomd.state() == QProcess::Running) {
        roomd.waitForReadyRead(100);
        out += roomd.readAllStandardOutput();
    }
    QCOMPARE(out.trimmed(), "listening " + QFile::encodeName(folder) + "/tavrin-room.sock");
    struct stat st;
    QVERIFY(::lstat(native.constData(), &st) == 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_mode & 0777, mode_t(0700));
    roomd.terminate();
    QVERIFY(roomd.waitForFinished(5000));
}

// roomd checks joins with the service's key: it starts only with a key that is this user's alone.
void TestRoomd::ticketKeyMustBeOwnerOnly_data()
{
    QTest::addColumn<QString>("key"); // how the key file is
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("no key named") << "none" << 2 << "--ticket-key FILE is needed";
    QTest::newRow("no such file") << "missing" << 1 << "No such file";
    QTest::newRow("readable by others") << "open" << 1 << "others may read or write it";
    QTest::newRow("too short") << "short" << 1 << "bytes, not 16 to 4096";
    QTest::newRow("a symbolic link") << "link" << 1 << "ticket key";
}

void TestRoomd::ticketKeyMustBeOwnerOnly()
{
    QFETCH(QString, key);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    const QString path = m_dir->path() + QStringLiteral("/other.key");
    if (key == "open" || key == "short") {
        QVERIFY(writeKey(path, key == "short" ? QByteArray(8, 'k') : RoomPuppet::ticketKey()));
        if (key == "open")
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    } else if (key == "link") {
        QVERIFY(QFile::link(keyPath(), path));
    }
    QStringList args{QStringLiteral("--socket"), m_dir->path() + QStringLiteral("/other.sock")};
    if (key != "none")
        args << QStringLiteral("--ticket-key") << path;
    QProcess roomd;
    roomd.start(QStringLiteral(ROOMD_PATH), args);
    QVERIFY(roomd.waitForFinished(10000));
    QCOMPARE(roomd.exitCode(), exitCode);
    const QByteArray err = roomd.readAllStandardError();
    QVERIFY2(err.contains(said.toUtf8()), err.constData());
    QVERIFY(!QFile::exists(m_dir->path() + QStringLiteral("/other.sock")));
}

// The course service ends a class: roomd tells everybody in that room, but only on a notice
// signed with the ticket key, for that room, fresh, and not taken before; any other changes nothing.
void TestRoomd::endNoticeEndsTheClassOfItsRoom_data()
{
    QTest::addColumn<QByteArray>("notice");
    QTest::addColumn<QList<int>>("results"); // the room's answer to each send of the same notice
    QTest::addColumn<int>("classOvers");     // what each participant of the room is told
    using N = zedur::RoomEndNotice;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QByteArray changed = RoomPuppet::endNotice(32);
    changed.replace("\"room_id\":32", "\"room_id\":31");
    QTest::newRow("signed for the room") << RoomPuppet::endNotice(31) << QList<int>{N::Valid} << 1;
    QTest::newRow("sent again") << RoomPuppet::endNotice(31) << QList<int>{N::Valid, N::Replayed} << 1;
    QTest::newRow("signed with another key")
        << RoomPuppet::endNotice(31, 0, QByteArray(32, 'x')) << QList<int>{N::BadSignature} << 0;
    QTest::newRow("another room's") << RoomPuppet::endNotice(32) << QList<int>{N::OtherRoom, N::OtherRoom} << 0;
    QTest::newRow("its room changed after signing") << changed << QList<int>{N::BadSignature} << 0;
    QTest::newRow("issued an hour ago") << RoomPuppet::endNotice(31, now - 3600) << QList<int>{N::Stale} << 0;
    QTest::newRow("issued an hour ahead") << RoomPuppet::endNotice(31, now + 3600) << QList<int>{N::Stale} << 0;
    QTest::newRow("a room ticket") << RoomPuppet::roomData(31, 9101, 9) << QList<int>{N::Malformed} << 0;
    QTest::newRow("not JSON") << QByteArray("end 31") << QList<int>{N::Malformed} << 0;
}

void TestRoomd::endNoticeEndsTheClassOfItsRoom()
{
    QFETCH(QByteArray, notice);
    QFETCH(QList<int>, results);
    QFETCH(int, classOvers);
    RoomPuppet teacher(31, 9101, 9);
    RoomPuppet student(31, 9102, 6);
    RoomPuppet elsewhere(32, 9103, 6);
    QVERIFY(teacher.join());
    QVERIFY(student.join());
    QVERIFY(elsewhere.join());
    for (int expected : results) {
        int told = -1;
        QCOMPARE(RoomPuppet::endRoom(31, notice, &told), expected);
        QCOMPARE(told, expected == zedur::RoomEndNotice::Valid ? 2 : 0);
    }
    // A server writes what it owes a connection before its next reply.
    for (RoomPuppet *p : {&teacher, &student, &elsewhere})
        QVERIFY(p->settle());
    QCOMPARE(teacher.records(QStringLiteral("on_class_over")).size(), classOvers);
    QCOMPARE(student.records(QStringLiteral("on_class_over")).size(), classOvers);
    QVERIFY(elsewhere.records(QStringLiteral("on_class_over")).isEmpty());
    // Nobody lost the room over it.
    QCOMPARE(teacher.sendCtrl(0, 0, QByteArray(R"({"type":7,"data":{"uid":9102}})")), 0);
    QVERIFY(student.waitFor(QStringLiteral("on_ctrl_message")));
    QVERIFY(teacher.records(QStringLiteral("on_disconnect_notify")).isEmpty());
}

QTEST_GUILESS_MAIN(TestRoomd)
#include "tst_roomd.moc"
