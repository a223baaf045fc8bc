// The room under a participant that breaks its rules: false tickets, keys and records it may not
// write, and what it sends to exhaust the room server. Joins, writes and the room's bounds go
// through room objects (in this process's rooms, and over roomd when with_roomd.sh runs the test);
// what an honest room object never sends goes through a small client of roomd's wire format,
// against a roomd of the test's own.

#include "roompuppet.h"
#include "roomcore.h"
#include "roomserver.h"
#include "roomticket.h"
#include "roomwire.h"
#include "zoneframefeed.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using zedur::RoomCore;
using zedur::RoomEvent;
using zedur::RoomRequest;
using zedur::RoomServer;
using zedur::RoomTicket;
using zedur::WireMessage;

// AddressSanitizer keeps freed memory in quarantine, and the sanitizers' own checks need
// descriptors: a process's size and a process out of descriptors say nothing under them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

namespace {

constexpr quint32 kTeacher = 100;
constexpr quint32 kStudent = 200;
constexpr quint32 kLate = 300;
constexpr int kRefused = 900;

quint32 freshRoom()
{
    static quint32 next = 61000;
    return ++next;
}

QByteArray cmd(int type, const QJsonObject &data = {})
{
    return QJsonDocument(QJsonObject{{"ver", 1}, {"type", type}, {"to_uid", 0}, {"data", data}})
        .toJson(QJsonDocument::Compact);
}

QByteArray boardRecord(quint32 creator, int commandType = 5)
{
    const QJsonObject detail{{"object_type", 1}, {"z", 1}, {"page", 0}, {"object_id", 5},
                             {"creator_id", qint64(creator)}, {"value", "hi"}};
    return cmd(commandType, QJsonObject{{"cw_id", 1}, {"cw_cmd_type", 1}, {"cw_zorder", 0}, {"detail", detail}});
}

QByteArray coursewareMeta()
{
    return cmd(4, QJsonObject{{"cw_id", 5}, {"cw_type", 2}, {"cw_netpath", "https://elsewhere.invalid/x.pdf"}});
}

// A writing segment, with an author after it when one is given.
QByteArray segment(quint32 author = 0)
{
    QByteArray r;
    r.append(char(11)).append(char(2)).append(QByteArray(28, '\0'));
    if (author) {
        char bytes[4];
        qToLittleEndian(qint32(author), bytes);
        r.append(bytes, 4);
    }
    return r;
}

// A ticket signed with the tests' key, changed by edit after signing.
QByteArray ticket(quint32 room, quint32 uid, int identity, const std::function<void(QJsonObject &)> &edit = {})
{
    QJsonObject o = QJsonDocument::fromJson(RoomPuppet::roomData(room, uid, identity)).object();
    if (edit)
        edit(o);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool isEnd(const RoomRecord &r) { return r.args.value(0) == MultiSdk::sync_end; }

// A room object joined with the given room data; its connect result.
int joinWith(MultiSdk::IZoneFrame *frame, RoomRecordingSink &sink, quint32 room, quint32 uid, const QByteArray &data)
{
    MultiSdk::JoinParameters params;
    params.uid = uid;
    params.room_id = room;
    params.room_data = data.toStdString();
    const int before = sink.records().size();
    if (frame->join_room(&params) != 0)
        return -1;
    const auto connect = sink.waitFor(QStringLiteral("on_connect_notify"),
                                      [before](const RoomRecord &r) { return r.seq >= before; });
    return connect ? int(connect->args.value(0)) : -1;
}

// A room object of its own, for joins that a puppet would not make.
struct Joiner
{
    RoomRecordingSink sink;
    MultiSdk::IZoneFrame *frame = MultiSdk::create_zone_frame();
    Joiner() { frame->init(&sink, nullptr, nullptr, 1, nullptr, std::string()); }
    ~Joiner()
    {
        frame->uninit();
        MultiSdk::destroy_zone_frame(frame);
    }
};

// A hostile client of roomd: it writes the wire format itself, frames a real program never sends among them.
class WireClient
{
public:
    ~WireClient() { close(); }
    bool open(const QString &path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()) + 1);
        return m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    bool write(const QByteArray &bytes)
    {
        qint64 done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }
    // The message's seq, 0 when it could not be written.
    quint32 send(WireMessage m)
    {
        m.seq = ++m_seq;
        return write(m.toFrame()) ? m.seq : 0;
    }
    // The next message from the server; empty when none came in time or the connection ended.
    std::optional<WireMessage> next(int timeoutMs = 5000)
    {
        unsigned char header[4];
        if (!readExactly(header, 4, timeoutMs))
            return std::nullopt;
        const int length = WireMessage::frameLength(header);
        if (length < 0)
            return std::nullopt;
        QByteArray body(length, Qt::Uninitialized);
        if (!readExactly(reinterpret_cast<unsigned char *>(body.data()), size_t(length), timeoutMs))
            return std::nullopt;
        return WireMessage::parse(body);
    }
    // The first event of that kind (and first number) before the given time.
    std::optional<WireMessage> waitEvent(RoomEvent::Kind kind, int timeoutMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            auto m = next(int(timeoutMs - clock.elapsed()));
            if (!m)
                return std::nullopt;
            if (m->type == WireMessage::Event && m->number(0) == quint32(kind))
                return m;
        }
        return std::nullopt;
    }
    // The server closed the connection: everything it still sends is read, then the end.
    bool closedByServer(int timeoutMs = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        char buffer[65536];
        while (clock.elapsed() < timeoutMs) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 100) != 1)
                continue;
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n == 0 || (n < 0 && errno == ECONNRESET))
                return true;
        }
        return false;
    }
    // A query's reply: whether the server still serves this connection.
    bool served(int timeoutMs = 2000)
    {
        WireMessage q;
        q.type = WireMessage::Query;
        q.numbers = {quint32(zedur::RoomQuery::RoomId), 0};
        const quint32 seq = send(q);
        return seq && reply(seq, timeoutMs);
    }
    // Before a join the server serves only joins: one with no ticket is answered (refused)
    // and leaves the connection waiting for its join.
    bool servedBeforeJoin(int timeoutMs = 2000)
    {
        WireMessage m;
        m.type = WireMessage::Join;
        m.numbers = {1, 1, 0};
        m.blobs = {QByteArray("waiting"), QByteArray(), QByteArray("no ticket")};
        const quint32 seq = send(m);
        return seq && reply(seq, timeoutMs);
    }
    // The reply to seq, the events before it read and dropped.
    bool reply(quint32 seq, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            const auto m = next(int(timeoutMs - clock.elapsed()));
            if (!m)
                return false;
            if (m->type == WireMessage::Reply && m->seq == seq)
                return true;
        }
        return false;
    }
    // Joins and gives the connect result.
    int join(quint32 room, quint32 uid, const QByteArray &roomData)
    {
        WireMessage m;
        m.type = WireMessage::Join;
        m.numbers = {room, uid, 0};
        m.blobs = {QByteArray("hostile"), QByteArray(), roomData};
        if (!send(m))
            return -1;
        const auto connect = waitEvent(RoomEvent::Connect);
        return connect ? int(connect->number(1)) : -1;
    }
    int request(RoomRequest::Kind kind, quint32 a = 0, const QByteArray &data = QByteArray())
    {
        RoomRequest r;
        r.kind = kind;
        r.a = a;
        r.data = data;
        const quint32 seq = send(WireMessage::fromRequest(r));
        if (!seq)
            return -1;
        for (;;) {
            const auto m = next();
            if (!m)
                return -1;
            if (m->type == WireMessage::Reply && m->seq == seq)
                return int(m->number(0));
        }
    }
    bool picture(quint8 picId, int width = 8, int height = 4)
    {
        std::vector<unsigned char> y(size_t(width * height), 0x40), uv(size_t((width / 2) * ((height + 1) / 2)), 0x80);
        MultiSdk::VideoFrame f;
        f.y = y.data();
        f.u = uv.data();
        f.v = uv.data();
        f.width = width;
        f.height = height;
        f.stride_y = width;
        f.stride_u = f.stride_v = width / 2;
        return send(WireMessage::fromFrame(WireMessage::Frame, 0, picId, f)) != 0;
    }
    int fd() const { return m_fd; }

private:
    bool readExactly(unsigned char *to, size_t size, int timeoutMs)
    {
        size_t done = 0;
        QElapsedTimer clock;
        clock.start();
        while (done < size) {
            pollfd p{m_fd, POLLIN, 0};
            const int left = int(timeoutMs - clock.elapsed());
            if (left <= 0 || ::poll(&p, 1, left) != 1)
                return false;
            const ssize_t n = ::recv(m_fd, to + done, size - done, 0);
            if (n <= 0)
                return false;
            done += size_t(n);
        }
        return true;
    }
    int m_fd = -1;
    quint32 m_seq = 0;
};

// A roomd of the test's own, with the tests' ticket key; optionally with few descriptors.
class Roomd
{
public:
    bool start(int descriptorLimit = 0, const QStringList &more = {})
    {
        if (!m_dir.isValid())
            return false;
        QFile key(keyPath());
        if (!key.open(QIODevice::WriteOnly) || !key.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
            || key.write(RoomPuppet::ticketKey()) != RoomPuppet::ticketKey().size())
            return false;
        key.close();
        const QStringList args = QStringList{QStringLiteral("--ticket-key"), keyPath(), QStringLiteral("--socket"),
                                             socketPath(), QStringLiteral("--exit-with-parent")}
                                 + more;
        if (descriptorLimit > 0) {
            m_process.setProgram(QStringLiteral("/bin/sh"));
            m_process.setArguments(QStringList{QStringLiteral("-c"),
                                               QStringLiteral("ulimit -n %1 && exec \"$0\" \"$@\"").arg(descriptorLimit),
                                               QStringLiteral(ROOMD_PATH)}
                                   + args);
        } else {
            m_process.setProgram(QStringLiteral(ROOMD_PATH));
            m_process.setArguments(args);
        }
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        QByteArray out;
        QElapsedTimer bound;
        bound.start();
        while (!out.contains('\n') && bound.elapsed() < 10000 && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(100);
            out += m_process.readAllStandardOutput();
        }
        return out.startsWith("listening ");
    }
    ~Roomd()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    QString socketPath() const { return m_dir.filePath(QStringLiteral("room.sock")); }
    QString keyPath() const { return m_dir.filePath(QStringLiteral("ticket.key")); }
    // The server's resident memory in KiB, from /proc.
    qint64 residentKiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
        return -1;
    }
    QProcess &process() { return m_process; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// Puppets of this test reach the test's own roomd while one is set.
struct ServerScope
{
    explicit ServerScope(const QString &path) : m_before(qgetenv("TAVRIN_ROOM_SERVER"))
    {
        qputenv("TAVRIN_ROOM_SERVER", QFile::encodeName(path));
    }
    ~ServerScope()
    {
        if (m_before.isEmpty())
            qunsetenv("TAVRIN_ROOM_SERVER");
        else
            qputenv("TAVRIN_ROOM_SERVER", m_before);
    }
    QByteArray m_before;
};

} // namespace

class TestRoomHostile : public QObject
{
    Q_OBJECT
private slots:
    void joins_data();
    void joins();
    void rejoinReplacesTheEarlierConnection();
    void writes_data();
    void writes();
    void secondOpeningOfAFixedCourseware_data();
    void secondOpeningOfAFixedCourseware();
    void bounds_data();
    void bounds();
    void shares_data();
    void shares();
    void studentsLeaveTheStaffTheirPart();
    void frames_data();
    void frames();
    void pictures_data();
    void pictures();
    void slowReaderLosesPicturesThenItsSeat();
    void joinsPastTheLimitAreRefused();
    void oneSeatHoldsOnePlace();
    void connectionsThatDoNotJoinGiveWay();
    void connectionsThatDoNotJoinEnd();
    void roomObjectJoinsAfterItsIdleConnectionEnded();
    void roomObjectWithoutASeatHearsNoLostRoom();
    void picturesBeforeAJoinAreNotKept();
    void failedAcceptKeepsTheSocket();

private:
    // Rows that need what an honest room object never sends run once, with a roomd of their own.
    static void needsOwnServer()
    {
        if (!qEnvironmentVariableIsEmpty("TAVRIN_ROOM_SERVER"))
            QSKIP("run with the in-process rooms, against a roomd of the test's own");
    }
};

// Who joins as the teacher first, with room data that is no valid ticket for it, is refused; the
// teacher still joins, and the others see only the teacher come.
void TestRoomHostile::joins_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("identity written by the joiner") << "unsigned";
    QTest::newRow("ticket of another uid") << "other uid";
    QTest::newRow("ticket of another room") << "other room";
    QTest::newRow("expired ticket") << "expired";
    QTest::newRow("ticket signed with another key") << "other key";
    QTest::newRow("identity raised after signing") << "raised";
    QTest::newRow("chat granted after signing") << "chat";
    QTest::newRow("signed identity that is none") << "identity 7";
    QTest::newRow("signature left out") << "no signature";
}

void TestRoomHostile::joins()
{
    QFETCH(QString, how);
    const quint32 room = freshRoom();
    RoomPuppet student(room, kStudent, 6);
    QVERIFY(student.join());

    QByteArray data;
    if (how == "unsigned") {
        data = QJsonDocument(QJsonObject{{"room_id", qint64(room)}, {"uid", qint64(kTeacher)}, {"identity", 9}})
                   .toJson(QJsonDocument::Compact);
    } else if (how == "other uid") {
        data = RoomPuppet::roomData(room, kLate, 9);
    } else if (how == "other room") {
        data = RoomPuppet::roomData(room + 1, kTeacher, 9);
    } else if (how == "expired") {
        RoomTicket t;
        t.roomId = room;
        t.uid = kTeacher;
        t.identity = 9;
        t.expires = QDateTime::currentSecsSinceEpoch() - 1;
        data = t.sign(RoomPuppet::ticketKey());
    } else if (how == "other key") {
        RoomTicket t;
        t.roomId = room;
        t.uid = kTeacher;
        t.identity = 9;
        t.expires = QDateTime::currentSecsSinceEpoch() + 3600;
        data = t.sign(QByteArray(32, 'x'));
    } else if (how == "raised") {
        data = ticket(room, kTeacher, 6, [](QJsonObject &o) { o.insert("identity", 9); });
    } else if (how == "chat") {
        data = ticket(room, kTeacher, 9, [](QJsonObject &o) { o.insert("chat", true); });
    } else if (how == "identity 7") {
        data = RoomPuppet::roomData(room, kTeacher, 7);
    } else {
        data = ticket(room, kTeacher, 9, [](QJsonObject &o) { o.remove("signature"); });
    }
    {
        Joiner hostile;
        QCOMPARE(joinWith(hostile.frame, hostile.sink, room, kTeacher, data), kRefused);
        QVERIFY(zedur::drain_callbacks(hostile.frame));
        QCOMPARE(hostile.sink.records().size(), 1); // the refusal and nothing of the room
    }
    RoomPuppet teacher(room, kTeacher, 9);
    QVERIFY(teacher.join());
    QVERIFY(student.waitFor("on_add_user", [](const RoomRecord &r) { return r.user.uid == kTeacher; }));
    QVERIFY(student.settle());
    QCOMPARE(student.records("on_add_user").size(), 1);
    QCOMPARE(student.records("on_add_user").first().user.identity, 9);
    QVERIFY(student.records("on_del_user").isEmpty());
}

void TestRoomHostile::rejoinReplacesTheEarlierConnection()
{
    const quint32 room = freshRoom();
    RoomPuppet student(room, kStudent, 6);
    RoomPuppet first(room, kTeacher, 9);
    QVERIFY(student.join());
    QVERIFY(first.join());
    QCOMPARE(first.kvSet(0x07000000, cmd(11)), 0);

    RoomPuppet again(room, kTeacher, 9);
    QVERIFY(again.join());
    // The room state is the one the teacher left, and the earlier connection is out of the room.
    QVERIFY(again.records("on_kv_sync_notify").size() == 2);
    QVERIFY(first.waitFor("on_kickout_notify"));
    QCOMPARE(first.kvSet(0x07000000, cmd(11)), -1);
    QVERIFY(student.waitFor("on_del_user", [](const RoomRecord &r) { return r.user.uid == kTeacher; }));
    QVERIFY(student.waitFor("on_add_user", [](const RoomRecord &r) { return r.user.uid == kTeacher; }));
    QCOMPARE(again.sendCtrl(0, 0, cmd(7, QJsonObject{{"uid", qint64(kStudent)}})), 0);
    QVERIFY(student.waitFor("on_ctrl_message"));
    QVERIFY(again.settle());
    QVERIFY(again.records("on_kickout_notify").isEmpty());
}

// What a participant writes to the room's keys and graph records. A refusal answers 900 to the
// writer alone and leaves the room as it was: the teacher hears nothing, a late joiner finds nothing.
void TestRoomHostile::writes_data()
{
    QTest::addColumn<int>("identity");
    QTest::addColumn<bool>("board");   // the writer holds the board (auth)
    QTest::addColumn<QString>("what"); // "set", "replace" (a key there), "delete" (a key there) or "graph"
    QTest::addColumn<quint32>("key");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("allowed");
    const QByteArray state = cmd(5, QJsonObject{{"cw_id", 5}, {"cw_cmd_type", 4}, {"detail", QJsonObject{{"page", 3}}}});
    QTest::newRow("courseware state by a student") << 6 << false << "set" << 0x00000005u << state << false;
    QTest::newRow("courseware opened by a student") << 6 << false << "set" << 0x01000005u << coursewareMeta() << false;
    QTest::newRow("courseware closed by a student") << 6 << false << "delete" << 0x00000005u << QByteArray() << false;
    QTest::newRow("running maximum by a student") << 6 << false << "set" << 0x02000000u << cmd(6) << false;
    QTest::newRow("legacy object removed by a student") << 6 << false << "delete" << 0x03005001u << QByteArray() << false;
    QTest::newRow("default whiteboard by a student in an empty room") << 6 << false << "set" << 0x01000001u
                                                                         << coursewareMeta() << true;
    QTest::newRow("main courseware replaced by a student") << 6 << false << "replace" << 0x01000002u
                                                           << coursewareMeta() << false;
    QTest::newRow("courseware by a student holding the board") << 6 << true << "set" << 0x01000005u << coursewareMeta() << true;
    QTest::newRow("courseware by an assistant") << 12 << false << "set" << 0x01000005u << coursewareMeta() << true;
    QTest::newRow("key of no kind by a student") << 6 << true << "set" << 0x20000001u << coursewareMeta() << false;
    QTest::newRow("courseware command under a board key") << 6 << true << "set" << 0x64000005u
                                                             << boardRecord(kStudent, 4) << false;
    QTest::newRow("own board object") << 6 << false << "set" << 0x64000005u << boardRecord(kStudent) << true;
    QTest::newRow("board object naming the teacher") << 6 << true << "set" << 0x64000005u << boardRecord(kTeacher) << false;
    QTest::newRow("stroke naming the teacher as author") << 6 << true << "graph" << 0u << segment(kTeacher) << false;
    QTest::newRow("stroke naming its sender") << 6 << false << "graph" << 0u << segment(kStudent) << true;
    QTest::newRow("stroke naming nobody") << 6 << false << "graph" << 0u << segment() << true;
    QTest::newRow("stroke with more after its author") << 6 << false << "graph" << 0u << segment(kStudent) + "x" << false;
}

void TestRoomHostile::writes()
{
    QFETCH(int, identity);
    QFETCH(bool, board);
    QFETCH(QString, what);
    QFETCH(quint32, key);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, allowed);
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    RoomPuppet writer(room, kStudent, identity);
    QVERIFY(teacher.join());
    QVERIFY(writer.join());
    if (board) {
        QCOMPARE(teacher.setState(MultiSdk::op_set_user_bits, kStudent, MultiSdk::auth), 0);
        QVERIFY(writer.waitFor("on_user_auth_state_change"));
    }
    if (what == "delete" || what == "replace") {
        QCOMPARE(teacher.kvSet(key, cmd(4)), 0);
        QVERIFY(writer.waitFor("on_kv_op_notify"));
    }
    teacher.clear();
    writer.clear();

    const int result = what == "set" || what == "replace" ? writer.kvSet(key, bytes)
                       : what == "delete" ? writer.kvDelete(key)
                                          : writer.sendGraph(1, bytes);
    QCOMPARE(result, 0);
    const QString heard = what == "graph" ? QStringLiteral("on_graph_data") : QStringLiteral("on_kv_op_notify");
    if (allowed) {
        QVERIFY(teacher.waitFor(heard));
    } else {
        const auto error = writer.waitFor("on_error");
        QVERIFY(error);
        QCOMPARE(error->args.value(0), kRefused);
        QVERIFY(writer.settle());
        QVERIFY(teacher.settle());
        QVERIFY(teacher.records(heard).isEmpty());
        QVERIFY(teacher.records("on_error").isEmpty());
    }
    RoomPuppet late(room, kLate, 6);
    QVERIFY(late.join());
    bool found = false;
    for (const RoomRecord &r : late.records(what == "graph" ? "on_graph_sync_data" : "on_kv_sync_notify")) {
        if (isEnd(r))
            continue;
        if (what == "graph" ? r.data == bytes
                            : r.args.value(1) == qint64(key) && (what == "delete" || r.data == bytes))
            found = true;
    }
    // The late joiner finds the writer's bytes, or for a delete the key, exactly when the write
    // went through, or for a delete when it did not.
    QCOMPARE(found, allowed != (what == "delete"));
}

// The default whiteboard and the main courseware are opened by every participant that finds a
// room without them. A student whose opening comes second, after the teacher's, changes nothing
// and is told of no refusal; one that names another courseware is refused.
void TestRoomHostile::secondOpeningOfAFixedCourseware_data()
{
    QTest::addColumn<quint32>("key");
    QTest::addColumn<QJsonObject>("teachers");
    QTest::addColumn<QJsonObject>("students");
    QTest::addColumn<bool>("refused");
    const QJsonObject board{{"cw_id", 1}, {"cw_type", 1}, {"cw_flags", 1}, {"cw_netpath", ""}, {"cw_zorder", 3}};
    QJsonObject boardLater = board;
    boardLater.insert("cw_zorder", 4);
    const QJsonObject main{{"cw_id", 2}, {"cw_type", 2}, {"cw_flags", 2}, {"cw_netpath", "/课件/分数.pdf"}, {"cw_zorder", 4}};
    QJsonObject mainLater = main;
    mainLater.insert("cw_zorder", 3);
    QJsonObject otherFile = main;
    otherFile.insert("cw_netpath", "/课件/别的.pdf");
    QTest::newRow("the same whiteboard") << 0x01000001u << board << boardLater << false;
    QTest::newRow("the same main courseware") << 0x01000002u << main << mainLater << false;
    QTest::newRow("another main courseware") << 0x01000002u << main << otherFile << true;
}

void TestRoomHostile::secondOpeningOfAFixedCourseware()
{
    QFETCH(quint32, key);
    QFETCH(QJsonObject, teachers);
    QFETCH(QJsonObject, students);
    QFETCH(bool, refused);
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    RoomPuppet student(room, kStudent, 6);
    QVERIFY(teacher.join());
    QVERIFY(student.join());
    QCOMPARE(teacher.kvSet(key, cmd(4, teachers)), 0);
    QVERIFY(student.waitFor("on_kv_op_notify"));
    teacher.clear();
    student.clear();

    QCOMPARE(student.kvSet(key, cmd(4, students)), 0);
    if (refused) {
        const auto error = student.waitFor("on_error");
        QVERIFY(error);
        QCOMPARE(error->args.value(0), kRefused);
    }
    QVERIFY(student.settle());
    QVERIFY(teacher.settle());
    if (!refused)
        QVERIFY(student.records("on_error").isEmpty());
    QVERIFY(teacher.records("on_kv_op_notify").isEmpty());
    // A late joiner finds the teacher's courseware as it was.
    RoomPuppet late(room, kLate, 6);
    QVERIFY(late.join());
    bool found = false;
    for (const RoomRecord &r : late.records("on_kv_sync_notify"))
        found = found || (!isEnd(r) && r.args.value(1) == qint64(key) && r.data == cmd(4, teachers));
    QVERIFY(found);
}

// The room's bounds, at and past each.
void TestRoomHostile::bounds_data()
{
    QTest::addColumn<QString>("bound");
    QTest::addColumn<bool>("past");
    for (const char *bound : {"value length", "graph record length", "keys", "value bytes", "kept graph bytes"}) {
        QTest::addRow("%s at the bound", bound) << QString::fromLatin1(bound) << false;
        QTest::addRow("%s past the bound", bound) << QString::fromLatin1(bound) << true;
    }
}

void TestRoomHostile::bounds()
{
    QFETCH(QString, bound);
    QFETCH(bool, past);
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    RoomPuppet student(room, kStudent, 6);
    QVERIFY(teacher.join());
    QVERIFY(student.join());
    const int extra = past ? 1 : 0;
    if (bound == "value length") {
        QCOMPARE(teacher.kvSet(0x07000000, QByteArray(RoomCore::kMaxValueLength + extra, 'v')), past ? -1 : 0);
    } else if (bound == "graph record length") {
        QByteArray record(RoomCore::kMaxGraphRecordLength + extra, '\0');
        record[0] = 1;
        QCOMPARE(teacher.sendGraph(0, record), past ? -1 : 0);
    } else if (bound == "keys") {
        // The teacher's: a student's share stops far below the count.
        const QByteArray value = boardRecord(kTeacher);
        for (quint32 i = 0; i < RoomCore::kMaxKeys; ++i)
            QCOMPARE(teacher.kvSet(0x64000000 + i, value), 0);
        QVERIFY(teacher.settle());
        QVERIFY(teacher.records("on_error").isEmpty());
        // A key already there is still written; a new one only below the count.
        QCOMPARE(teacher.kvSet(0x64000000, value), 0);
        if (past)
            QCOMPARE(teacher.kvSet(0x64000000 + quint32(RoomCore::kMaxKeys), value), 0);
    } else if (bound == "value bytes") {
        const int count = int(RoomCore::kMaxStoredValueBytes / RoomCore::kMaxValueLength);
        for (int i = 0; i < count; ++i)
            QCOMPARE(teacher.kvSet(0x08000000 + quint32(i), QByteArray(RoomCore::kMaxValueLength, 'v')), 0);
        const int left = int(RoomCore::kMaxStoredValueBytes - size_t(count) * RoomCore::kMaxValueLength);
        QCOMPARE(teacher.kvSet(0x08100000, QByteArray(left + extra, 'v')), 0);
    } else {
        const int count = int(RoomCore::kMaxKeptGraphBytes / RoomCore::kMaxGraphRecordLength);
        QByteArray record(RoomCore::kMaxGraphRecordLength, '\0');
        record[0] = 1;
        for (int i = 0; i < count; ++i)
            QCOMPARE(teacher.sendGraph(1, record), 0);
        const int left = int(RoomCore::kMaxKeptGraphBytes - size_t(count) * RoomCore::kMaxGraphRecordLength);
        QCOMPARE(teacher.sendGraph(1, record.left(left + extra)), 0);
    }
    QVERIFY(teacher.settle());
    QVERIFY(student.settle());
    const bool refused = past && bound != "value length" && bound != "graph record length";
    const QList<RoomRecord> errors = teacher.records("on_error") + student.records("on_error");
    QCOMPARE(errors.size(), refused ? 1 : 0);
    if (refused)
        QCOMPARE(errors.first().args.value(0), kRefused);
}

// Each student's share of the room's budgets: filling it, a student is refused (900, to it
// alone); a second student and the teacher still write. What a student gives back (a deleted
// value) it may take again; ids and kept strokes are never given back.
void TestRoomHostile::shares_data()
{
    QTest::addColumn<QString>("budget");
    QTest::newRow("board object ids") << "ids";
    QTest::newRow("keys") << "keys";
    QTest::newRow("stored value bytes") << "value bytes";
    QTest::newRow("kept stroke bytes") << "graph bytes";
}

void TestRoomHostile::shares()
{
    QFETCH(QString, budget);
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    RoomPuppet student(room, kStudent, 6);
    RoomPuppet second(room, kLate, 6);
    QVERIFY(teacher.join());
    QVERIFY(student.join());
    QVERIFY(second.join());

    // One unit of the budget by a participant (its i-th), and how many units a share holds.
    std::function<int(RoomPuppet &, quint32)> write;
    size_t units = 0;
    if (budget == "ids") {
        constexpr quint32 kBlock = 200; // what a student's program asks for at a time
        write = [](RoomPuppet &p, quint32) { return p.requestIds(MultiSdk::atomic_board_object_ids, kBlock); };
        units = RoomCore::shareOf(RoomCore::kObjectIds) / kBlock;
    } else if (budget == "keys") {
        write = [](RoomPuppet &p, quint32 i) { return p.kvSet(0x64000000 + (p.uid() << 14) + i, boardRecord(p.uid())); };
        units = RoomCore::shareOf(RoomCore::kMaxKeys);
    } else if (budget == "value bytes") {
        const auto big = [](quint32 uid) {
            QByteArray r = boardRecord(uid);
            return r.replace("\"hi\"", "\"" + QByteArray(60000, 'h') + "\"");
        };
        write = [big](RoomPuppet &p, quint32 i) { return p.kvSet(0x64000000 + (p.uid() << 14) + i, big(p.uid())); };
        units = RoomCore::shareOf(RoomCore::kMaxStoredValueBytes) / size_t(big(kStudent).size());
    } else {
        QByteArray record(RoomCore::kMaxGraphRecordLength, '\0');
        record[0] = 1;
        write = [record](RoomPuppet &p, quint32) { return p.sendGraph(1, record); };
        units = RoomCore::shareOf(RoomCore::kMaxKeptGraphBytes) / size_t(record.size());
    }
    for (quint32 i = 0; i < units; ++i)
        QCOMPARE(write(student, i), 0);
    QVERIFY(student.settle());
    QVERIFY(student.records("on_error").isEmpty());
    // Past the share.
    QCOMPARE(write(student, quint32(units)), 0);
    const auto refusal = student.waitFor("on_error");
    QVERIFY(refusal);
    QCOMPARE(refusal->args.value(0), kRefused);
    if (budget == "keys" || budget == "value bytes") {
        // An overwrite of its own value replaces its bytes; a delete gives them back.
        QCOMPARE(write(student, 0), 0);
        QCOMPARE(student.kvDelete(0x64000000 + (kStudent << 14)), 0);
        QCOMPARE(write(student, quint32(units)), 0);
    }
    QCOMPARE(write(second, 0), 0);
    QCOMPARE(write(teacher, 0), 0);
    QVERIFY(student.settle());
    QVERIFY(second.settle());
    QVERIFY(teacher.settle());
    QCOMPARE(student.records("on_error").size(), 1);
    QVERIFY(second.records("on_error").isEmpty());
    QVERIFY(teacher.records("on_error").isEmpty());

    // Leaving and coming back brings no fresh share.
    QCOMPARE(student.leave(), 0);
    RoomPuppet back(room, kStudent, 6);
    QVERIFY(back.join());
    QCOMPARE(write(back, quint32(units) + 1), 0);
    const auto again = back.waitFor("on_error");
    QVERIFY(again);
    QCOMPARE(again->args.value(0), kRefused);
}

// The students together leave the teacher and the assistants a part of every budget: once they
// have taken theirs, a student with its share untouched is refused, an assistant is not.
void TestRoomHostile::studentsLeaveTheStaffTheirPart()
{
    const quint32 room = freshRoom();
    RoomPuppet assistant(room, kTeacher, 12);
    QVERIFY(assistant.join());
    const quint32 share = quint32(RoomCore::shareOf(RoomCore::kObjectIds));
    const size_t students = RoomCore::studentsPartOf(RoomCore::kObjectIds) / share;
    std::vector<std::unique_ptr<RoomPuppet>> class_;
    for (size_t i = 0; i < students; ++i) {
        class_.push_back(std::make_unique<RoomPuppet>(room, 1000 + quint32(i), 6));
        QVERIFY(class_.back()->join());
        QCOMPARE(class_.back()->requestIds(MultiSdk::atomic_board_object_ids, share), 0);
        QVERIFY(class_.back()->settle());
        QVERIFY(class_.back()->records("on_error").isEmpty());
    }
    RoomPuppet late(room, kLate, 6);
    QVERIFY(late.join());
    QCOMPARE(late.requestIds(MultiSdk::atomic_board_object_ids, share), 0);
    const auto refusal = late.waitFor("on_error");
    QVERIFY(refusal);
    QCOMPARE(refusal->args.value(0), kRefused);
    // The teacher's program asks for ten thousand ids at a time.
    QCOMPARE(assistant.requestIds(MultiSdk::atomic_board_object_ids, 10000), 0);
    const auto ids = assistant.waitFor("on_atomic_id_notify");
    QVERIFY(ids);
    QCOMPARE(ids->args.value(2) - ids->args.value(1) + 1, 10000);
    QVERIFY(assistant.settle());
    QVERIFY(assistant.records("on_error").isEmpty());
}

// Frames a client announces: past the largest message of their type the connection ends at once,
// before any of its bytes are kept; at it the server waits for the rest.
// Before its join a connection sends only a join or an end notice, and nothing larger than a join.
void TestRoomHostile::frames_data()
{
    QTest::addColumn<bool>("joined");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("closed");
    const int command = WireMessage::kMaxCommandMessage;
    QTest::newRow("request at its bound") << true << int(WireMessage::Request) << command << false;
    QTest::newRow("request past its bound") << true << int(WireMessage::Request) << command + 1 << true;
    QTest::newRow("picture at its bound") << true << int(WireMessage::Frame) << WireMessage::kMaxMessage << false;
    QTest::newRow("picture past its bound") << true << int(WireMessage::Frame) << WireMessage::kMaxMessage + 1 << true;
    QTest::newRow("join at its bound, before a join") << false << int(WireMessage::Join) << command << false;
    QTest::newRow("join past its bound, before a join") << false << int(WireMessage::Join) << command + 1 << true;
    QTest::newRow("end notice at its bound, before a join") << false << int(WireMessage::EndRoom) << command << false;
    QTest::newRow("small request before a join") << false << int(WireMessage::Request) << 32 << true;
    QTest::newRow("small query before a join") << false << int(WireMessage::Query) << 32 << true;
    QTest::newRow("picture before a join") << false << int(WireMessage::Frame) << WireMessage::kMaxMessage << true;
}

void TestRoomHostile::frames()
{
    needsOwnServer();
    QFETCH(bool, joined);
    QFETCH(int, type);
    QFETCH(int, length);
    QFETCH(bool, closed);
    Roomd roomd;
    QVERIFY(roomd.start());
    WireClient client;
    QVERIFY(client.open(roomd.socketPath()));
    if (joined) {
        const quint32 room = freshRoom();
        QCOMPARE(client.join(room, kStudent, RoomPuppet::roomData(room, kStudent, 6)), 0);
    }
    QByteArray head(5, '\0');
    qToBigEndian(quint32(length), head.data());
    head[4] = char(type);
    QVERIFY(client.write(head));
    if (closed) {
        QVERIFY(client.closedByServer());
    } else {
        QVERIFY(!client.closedByServer(500));
    }
    WireClient other;
    QVERIFY(other.open(roomd.socketPath()));
    QVERIFY(other.servedBeforeJoin());
}

// Pictures only of channels that send: the camera's after its start, the screen's with a share.
void TestRoomHostile::pictures_data()
{
    QTest::addColumn<int>("picId");
    QTest::addColumn<bool>("startCamera");
    QTest::addColumn<bool>("relayed");
    QTest::newRow("camera before its start") << 0 << false << false;
    QTest::newRow("camera after its start") << 0 << true << true;
    QTest::newRow("screen without a share") << 1 << true << false;
    QTest::newRow("picture of no channel") << 5 << true << false;
}

void TestRoomHostile::pictures()
{
    needsOwnServer();
    QFETCH(int, picId);
    QFETCH(bool, startCamera);
    QFETCH(bool, relayed);
    Roomd roomd;
    QVERIFY(roomd.start());
    ServerScope scope(roomd.socketPath());
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    QVERIFY(teacher.join());
    struct Seen : MultiSdk::IRemoteVideoFilter
    {
        std::atomic<int> count{0};
        void on_remote_video(uint32_t, uint8_t, const MultiSdk::VideoFrame &) override { ++count; }
    } seen;
    QCOMPARE(teacher.frame()->add_remote_video_filter(&seen), 0);

    WireClient hostile;
    QVERIFY(hostile.open(roomd.socketPath()));
    QCOMPARE(hostile.join(room, kStudent, RoomPuppet::roomData(room, kStudent, 6)), 0);
    if (startCamera)
        QCOMPARE(hostile.request(RoomRequest::CameraStart), 0);
    QVERIFY(hostile.picture(quint8(picId)));
    if (relayed) {
        QTRY_COMPARE(seen.count.load(), 1);
    } else {
        const auto error = hostile.waitEvent(RoomEvent::Error);
        QVERIFY(error);
        QCOMPARE(int(error->number(1)), kRefused);
        QVERIFY(hostile.served());
        QVERIFY(teacher.settle());
        QCOMPARE(seen.count.load(), 0);
    }
    QCOMPARE(teacher.frame()->remove_remote_video_filter(&seen), 0);
}

// A participant that never reads: its pictures give way, the server's memory stays bounded, and
// once the room's messages for it alone pass the queue it loses its seat; the others go on.
void TestRoomHostile::slowReaderLosesPicturesThenItsSeat()
{
    needsOwnServer();
    Roomd roomd;
    QVERIFY(roomd.start());
    ServerScope scope(roomd.socketPath());
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    RoomPuppet student(room, kStudent, 6);
    QVERIFY(teacher.join());
    QVERIFY(student.join());
    WireClient hostile;
    QVERIFY(hostile.open(roomd.socketPath()));
    QCOMPARE(hostile.join(room, kLate, RoomPuppet::roomData(room, kLate, 6)), 0);
    // From here on it reads nothing.
    const qint64 before = roomd.residentKiB();
    QVERIFY(before > 0);

    constexpr int kWidth = 640, kHeight = 480; // 450 KiB a picture
    std::vector<unsigned char> y(size_t(kWidth * kHeight), 0x40), uv(size_t(kWidth * kHeight / 4), 0x80);
    MultiSdk::VideoFrame f;
    f.y = y.data();
    f.u = f.v = uv.data();
    f.width = kWidth;
    f.height = kHeight;
    f.stride_y = kWidth;
    f.stride_u = f.stride_v = kWidth / 2;
    QCOMPARE(teacher.frame()->start_camera_video(0, 0, kWidth, kHeight, 4, 3), 0);
    // Six queues' worth: kept whole they would be twice what the bound below lets the server grow.
    const int pictures = int(6 * RoomServer::kMaxSendQueueBytes / (kWidth * kHeight * 3 / 2)) + 1;
    for (int i = 0; i < pictures; ++i)
        QCOMPARE(zedur::feed_local_camera(teacher.frame(), 0, f), 0);
    QVERIFY(teacher.settle());
    QVERIFY(student.settle());
    const qint64 afterPictures = roomd.residentKiB();
    if (!kSanitized) {
        QVERIFY2(afterPictures - before < 3 * RoomServer::kMaxSendQueueBytes / 1024,
                 qPrintable(QStringLiteral("%1 KiB more").arg(afterPictures - before)));
    }
    QCOMPARE(roomd.process().state(), QProcess::Running);

    // Room messages, which it must not lose, until they pass the queue.
    const QByteArray praise = cmd(7, QJsonObject{{"uid", qint64(kStudent)}, {"pad", QString(60000, QLatin1Char('p'))}});
    const int messages = int(RoomServer::kMaxSendQueueBytes / praise.size()) + 64;
    student.clear();
    for (int i = 0; i < messages; ++i)
        QCOMPARE(teacher.sendCtrl(0, 0, praise), 0);
    QVERIFY(hostile.closedByServer(20000));
    QTRY_COMPARE_WITH_TIMEOUT(student.records("on_ctrl_message").size(), messages, 20000);
    QVERIFY(student.waitFor("on_del_user", [](const RoomRecord &r) { return r.user.uid == kLate; }));
    QCOMPARE(teacher.sendCtrl(0, 0, cmd(7, QJsonObject{{"uid", qint64(kStudent)}})), 0);
    QTRY_COMPARE(student.records("on_ctrl_message").size(), messages + 1);
}

// Joined connections past the limit: the next join closes its connection; once one of them
// goes, a join is taken again.
void TestRoomHostile::joinsPastTheLimitAreRefused()
{
    needsOwnServer();
    Roomd roomd;
    QVERIFY(roomd.start());
    const quint32 room = freshRoom();
    std::vector<std::unique_ptr<WireClient>> clients;
    for (int i = 0; i < RoomServer::kMaxConnections; ++i) {
        clients.push_back(std::make_unique<WireClient>());
        QVERIFY(clients.back()->open(roomd.socketPath()));
        const quint32 uid = 1000 + quint32(i);
        QVERIFY2(clients.back()->join(room, uid, RoomPuppet::roomData(room, uid, 6)) == 0, qPrintable(QString::number(i)));
    }
    WireClient past;
    QVERIFY(past.open(roomd.socketPath()));
    WireMessage join;
    join.type = WireMessage::Join;
    join.numbers = {room, kLate, 0};
    join.blobs = {QByteArray("late"), QByteArray(), RoomPuppet::roomData(room, kLate, 6)};
    QVERIFY(past.send(join));
    QVERIFY(past.closedByServer());
    // One leaves: once a room-mate has heard of it, its place is free and the next one joins.
    clients.front().reset();
    QVERIFY(clients.at(1)->waitEvent(RoomEvent::DelUser, 10000));
    WireClient next;
    QVERIFY(next.open(roomd.socketPath()));
    QCOMPARE(next.join(room, kLate, RoomPuppet::roomData(room, kLate, 6)), 0);
}

// One participant joining again and again on new connections holds one place: the connections
// it left behind wait for a join again and end after the join time; its newest keeps the seat.
void TestRoomHostile::oneSeatHoldsOnePlace()
{
    needsOwnServer();
    Roomd roomd;
    QVERIFY(roomd.start(0, {QStringLiteral("--join-time"), QStringLiteral("1000")}));
    const quint32 room = freshRoom();
    const QByteArray ticket = RoomPuppet::roomData(room, kStudent, 6);
    std::vector<std::unique_ptr<WireClient>> seats;
    for (int i = 0; i < RoomServer::kMaxConnections; ++i) {
        seats.push_back(std::make_unique<WireClient>());
        QVERIFY(seats.back()->open(roomd.socketPath()));
        QVERIFY2(seats.back()->join(room, kStudent, ticket) == 0, qPrintable(QString::number(i)));
    }
    WireClient teacher;
    QVERIFY(teacher.open(roomd.socketPath()));
    QCOMPARE(teacher.join(room, kTeacher, RoomPuppet::roomData(room, kTeacher, 9)), 0);
    QVERIFY(seats.front()->closedByServer());
    QVERIFY(seats[seats.size() - 2]->closedByServer());
    QVERIFY(seats.back()->served());
    QVERIFY(teacher.served());
}

// Connections that never join cost no participant a place: past their own limit the oldest
// gives way, and the teacher's program, connecting and joining as it always does, joins.
void TestRoomHostile::connectionsThatDoNotJoinGiveWay()
{
    needsOwnServer();
    Roomd roomd;
    QVERIFY(roomd.start());
    std::vector<std::unique_ptr<WireClient>> idle;
    for (int i = 0; i < RoomServer::kMaxPendingConnections; ++i) {
        idle.push_back(std::make_unique<WireClient>());
        QVERIFY(idle.back()->open(roomd.socketPath()));
        QVERIFY2(idle.back()->servedBeforeJoin(), qPrintable(QString::number(i)));
    }
    ServerScope scope(roomd.socketPath());
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    QVERIFY(teacher.join());
    QVERIFY(idle.front()->closedByServer());
    QVERIFY(idle.back()->servedBeforeJoin());
    QByteArray said;
    QTRY_VERIFY((said += roomd.process().readAllStandardError()).contains("gave way"));
}

// A connection that does not join within the join time ends, end notices or not; one that
// joined, older than it, stays.
void TestRoomHostile::connectionsThatDoNotJoinEnd()
{
    needsOwnServer();
    Roomd roomd;
    QVERIFY(roomd.start(0, {QStringLiteral("--join-time"), QStringLiteral("300")}));
    const quint32 room = freshRoom();
    WireClient student;
    QVERIFY(student.open(roomd.socketPath()));
    QCOMPARE(student.join(room, kStudent, RoomPuppet::roomData(room, kStudent, 6)), 0);
    WireClient idle;
    QVERIFY(idle.open(roomd.socketPath()));
    WireMessage notice;
    notice.type = WireMessage::EndRoom;
    notice.numbers = {room};
    notice.blobs = {QByteArray("no notice")};
    const quint32 seq = idle.send(notice);
    QVERIFY(seq && idle.reply(seq, 2000));
    QVERIFY(idle.closedByServer());
    QVERIFY(student.served());
    QByteArray said;
    QTRY_VERIFY((said += roomd.process().readAllStandardError()).contains("did not join within 300 ms"));
}

// A room object connects when it starts and joins when its user gets to the class: the server
// ending the idle connection meanwhile is no lost room, and the join connects again.
void TestRoomHostile::roomObjectJoinsAfterItsIdleConnectionEnded()
{
    needsOwnServer();
    Roomd roomd;
    QVERIFY(roomd.start(0, {QStringLiteral("--join-time"), QStringLiteral("200")}));
    ServerScope scope(roomd.socketPath());
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    QByteArray said;
    QTRY_VERIFY((said += roomd.process().readAllStandardError()).contains("did not join within 200 ms"));
    QVERIFY(teacher.join());
    QVERIFY(teacher.settle());
    QVERIFY(teacher.records("on_disconnect_notify").isEmpty());
    QCOMPARE(teacher.requestIds(MultiSdk::atomic_board_object_ids, 10000), 0);
    QVERIFY(teacher.waitFor("on_atomic_id_notify"));
}

// Kicked, or replaced by its participant's newer connection, a room object holds no seat: the
// server ending its connection after the join time is no lost room to it.
void TestRoomHostile::roomObjectWithoutASeatHearsNoLostRoom()
{
    needsOwnServer();
    Roomd roomd;
    QVERIFY(roomd.start(0, {QStringLiteral("--join-time"), QStringLiteral("300")}));
    ServerScope scope(roomd.socketPath());
    const quint32 room = freshRoom();
    RoomPuppet first(room, kTeacher, 9);
    QVERIFY(first.join());
    RoomPuppet student(room, kStudent, 6);
    QVERIFY(student.join());
    RoomPuppet again(room, kTeacher, 9);
    QVERIFY(again.join());
    QVERIFY(first.waitFor("on_kickout_notify"));
    QCOMPARE(again.setState(MultiSdk::op_set_user_bits, kStudent, MultiSdk::kick), 0);
    QVERIFY(student.waitFor("on_kickout_notify"));
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += roomd.process().readAllStandardError()).count("did not join within 300 ms") == 2,
                             10000);
    QVERIFY(first.settle());
    QVERIFY(student.settle());
    QVERIFY(first.records("on_disconnect_notify").isEmpty());
    QVERIFY(student.records("on_disconnect_notify").isEmpty());
    QCOMPARE(again.requestIds(MultiSdk::atomic_board_object_ids, 1), 0);
    QVERIFY(again.waitFor("on_atomic_id_notify"));
}

// Pictures announced before a join: each connection ends on the frame's header, and the server
// keeps none of the bytes sent after it.
void TestRoomHostile::picturesBeforeAJoinAreNotKept()
{
    needsOwnServer();
    Roomd roomd;
    QVERIFY(roomd.start());
    const qint64 before = roomd.residentKiB();
    QVERIFY(before > 0);
    QByteArray head(5, '\0');
    qToBigEndian(quint32(WireMessage::kMaxMessage), head.data());
    head[4] = char(WireMessage::Frame);
    const QByteArray body(256 * 1024, 'p');
    constexpr int kConnections = 100;
    std::vector<std::unique_ptr<WireClient>> clients;
    for (int i = 0; i < kConnections; ++i) {
        clients.push_back(std::make_unique<WireClient>());
        QVERIFY(clients.back()->open(roomd.socketPath()));
        QVERIFY(clients.back()->write(head));
        // As much of the picture as the socket takes without waiting.
        ::send(clients.back()->fd(), body.constData(), size_t(body.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    for (int i = 0; i < kConnections; ++i)
        QVERIFY2(clients[size_t(i)]->closedByServer(), qPrintable(QString::number(i)));
    const qint64 after = roomd.residentKiB();
    qInfo("roomd resident memory: %lld KiB before, %lld KiB after %d pictures announced before a join", before,
          after, kConnections);
    // Kept, the pictures would be 400 MiB; a few buffers of a join's size are all there may be.
    if (!kSanitized)
        QVERIFY2(after - before < 16 * 1024, qPrintable(QStringLiteral("%1 KiB more").arg(after - before)));
    QCOMPARE(roomd.process().state(), QProcess::Running);
    WireClient teacher;
    QVERIFY(teacher.open(roomd.socketPath()));
    const quint32 room = freshRoom();
    QCOMPARE(teacher.join(room, kTeacher, RoomPuppet::roomData(room, kTeacher, 9)), 0);
}

// Out of descriptors, accepting fails: the server keeps its socket and serves again once
// descriptors are free.
void TestRoomHostile::failedAcceptKeepsTheSocket()
{
    needsOwnServer();
    if (kSanitized)
        QSKIP("the sanitizers' checks fail in a process out of descriptors");
    Roomd roomd;
    QVERIFY(roomd.start(32));
    std::vector<std::unique_ptr<WireClient>> clients;
    bool starved = false;
    for (int i = 0; i < 40 && !starved; ++i) {
        clients.push_back(std::make_unique<WireClient>());
        QVERIFY(clients.back()->open(roomd.socketPath()));
        starved = !clients.back()->servedBeforeJoin(1000);
    }
    QVERIFY(starved);
    QVERIFY(QFile::exists(roomd.socketPath()));
    QCOMPARE(roomd.process().state(), QProcess::Running);
    // Room for the waiting one: it is served without connecting again.
    std::unique_ptr<WireClient> waiting = std::move(clients.back());
    clients.clear();
    QVERIFY(waiting->reply(1, 10000)); // its join, sent while it waited
    QByteArray said;
    QTRY_VERIFY((said += roomd.process().readAllStandardError()).contains("accept failed"));
    ServerScope scope(roomd.socketPath());
    RoomPuppet teacher(freshRoom(), kTeacher, 9);
    QVERIFY(teacher.join());
}

QTEST_GUILESS_MAIN(TestRoomHostile)
#include "tst_roomhostile.moc"
