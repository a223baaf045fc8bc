// A room on a loopback room server that goes away during a class and comes back on the same
// socket: the room objects take their seats again by themselves, hear of it, and get the room's
// full state; when the server stays away they give the connection up.

#include "remoteroomlink.h"
#include "roompuppet.h"
#include "roomrecords.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr quint32 kRoom = 8101;
constexpr quint32 kTeacher = 81001;
constexpr quint32 kStudent = 81002;

QByteArray courseware()
{
    return QJsonDocument(QJsonObject{{"ver", 1}, {"type", 4}, {"to_uid", 0}, {"data", QJsonObject{{"cw_id", 1}}}})
        .toJson(QJsonDocument::Compact);
}

std::function<bool(const RoomRecord &)> withCode(qint64 code)
{
    return [code](const RoomRecord &r) { return r.args.value(0) == code; };
}

std::function<bool(const RoomRecord &)> after(int seq)
{
    return [seq](const RoomRecord &r) { return r.seq > seq; };
}

} // namespace

class TestRoomReconnect : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void comesBackWithTheRoomsState();
    void givesUpWhenTheServerStaysAway();
    void leaveEndsTheReconnection();
    void refusedSeatGoesToTheProgramsRejoin();

private:
    bool startRoomd();
    void killRoomd();
    QString socketPath() const { return m_dir->path() + QStringLiteral("/room.sock"); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QProcess m_roomd;
};

bool TestRoomReconnect::startRoomd()
{
    m_roomd.setProgram(QStringLiteral(ROOMD_PATH));
    m_roomd.setArguments({QStringLiteral("--ticket-key"), m_dir->path() + QStringLiteral("/ticket.key"),
                          QStringLiteral("--socket"), socketPath(), QStringLiteral("--state-dir"),
                          m_dir->path() + QStringLiteral("/state"), QStringLiteral("--exit-with-parent")});
    m_roomd.start();
    if (!m_roomd.waitForStarted(5000))
        return false;
    QByteArray out;
    QElapsedTimer bound;
    bound.start();
    while (!out.contains('\n') && bound.elapsed() < 5000 && m_roomd.state() == QProcess::Running) {
        m_roomd.waitForReadyRead(100);
        out += m_roomd.readAllStandardOutput();
    }
    return out.startsWith("listening ");
}

// As a crash ends it: nothing is saved on the way out.
void TestRoomReconnect::killRoomd()
{
    m_roomd.kill();
    m_roomd.waitForFinished(5000);
    QFile::remove(socketPath());
}

void TestRoomReconnect::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QFile key(m_dir->path() + QStringLiteral("/ticket.key"));
    QVERIFY(key.open(QIODevice::WriteOnly));
    key.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    key.write(RoomPuppet::ticketKey());
    key.close();
    QVERIFY(startRoomd());
    qputenv("TAVRIN_ROOM_SERVER", socketPath().toLocal8Bit());
}

void TestRoomReconnect::cleanup()
{
    qunsetenv("TAVRIN_ROOM_SERVER");
    qunsetenv(zedur::RemoteRoomLink::kReconnectWindowVariable);
    if (m_roomd.state() != QProcess::NotRunning) {
        m_roomd.terminate();
        m_roomd.waitForFinished(3000);
    }
    m_dir.reset();
}

void TestRoomReconnect::comesBackWithTheRoomsState()
{
    RoomPuppet teacher(kRoom, kTeacher, 9);
    RoomPuppet student(kRoom, kStudent, 6);
    QVERIFY(teacher.join());
    QVERIFY(student.join());
    QCOMPARE(teacher.kvSet(0x01000001, courseware()), 0);
    QCOMPARE(teacher.sendGraph(1, segment('a')), 0);
    QVERIFY(student.waitFor(QStringLiteral("on_graph_data")));
    QVERIFY(teacher.settle());
    QVERIFY(student.settle());
    const int teacherBefore = teacher.records().size() - 1;
    const int studentBefore = student.records().size() - 1;

    killRoomd();
    for (RoomPuppet *p : {&teacher, &student})
        QVERIFY(p->waitFor(QStringLiteral("on_reconnect_notify"), withCode(0)));
    QElapsedTimer restart;
    QVERIFY(startRoomd());
    restart.start();

    for (RoomPuppet *p : {&teacher, &student}) {
        const int before = p == &teacher ? teacherBefore : studentBefore;
        const auto back = p->waitFor(QStringLiteral("on_reconnect_notify"),
                                     [before](const RoomRecord &r) { return r.seq > before && r.args.value(0) != 0; },
                                     10000);
        QVERIFY(back);
        QCOMPARE(back->args.value(0), qint64(zedur::RemoteRoomLink::kReconnectedCode));
        // Then the full state, as on any join: the connect result first, both end markers last.
        const auto connect = p->waitFor(QStringLiteral("on_connect_notify"), after(back->seq));
        QVERIFY(connect);
        QCOMPARE(connect->args.value(0), 0);
        const auto graphEnd = p->waitFor(QStringLiteral("on_graph_sync_data"), [&](const RoomRecord &r) {
            return r.seq > connect->seq && isEnd(r);
        });
        QVERIFY(graphEnd);
        QList<RoomRecord> kv, graph;
        for (const RoomRecord &r : p->records(QStringLiteral("on_kv_sync_notify")))
            if (r.seq > connect->seq)
                kv << r;
        for (const RoomRecord &r : p->records(QStringLiteral("on_graph_sync_data")))
            if (r.seq > connect->seq)
                graph << r;
        QCOMPARE(kv.size(), 2);
        QCOMPARE(kv.at(0).args.value(1), 0x01000001);
        QCOMPARE(kv.at(0).data, courseware());
        QVERIFY(isEnd(kv.at(1)));
        QCOMPARE(graph.size(), 2);
        QCOMPARE(graph.at(0).args.value(1), qint64(kTeacher));
        QCOMPARE(graph.at(0).data, segment('a'));
        QVERIFY(p->records(QStringLiteral("on_disconnect_notify")).isEmpty());
    }
    // Each hears of the other again.
    QVERIFY(teacher.waitFor(QStringLiteral("on_add_user"),
                            [&](const RoomRecord &r) { return r.seq > teacherBefore && r.user.uid == kStudent; }));
    QVERIFY(student.waitFor(QStringLiteral("on_add_user"),
                            [&](const RoomRecord &r) { return r.seq > studentBefore && r.user.uid == kTeacher; }));
    qInfo("both back in the room %lld ms after the server started again", restart.elapsed());

    // The class goes on.
    QCOMPARE(teacher.sendGraph(1, segment('b')), 0);
    QVERIFY(student.waitFor(QStringLiteral("on_graph_data"),
                            [](const RoomRecord &r) { return r.data == segment('b'); }));
}

void TestRoomReconnect::givesUpWhenTheServerStaysAway()
{
    qputenv(zedur::RemoteRoomLink::kReconnectWindowVariable, "1200");
    RoomPuppet student(kRoom, kStudent, 6);
    QVERIFY(student.join());
    killRoomd();
    const auto gone = student.waitFor(QStringLiteral("on_disconnect_notify"), {}, 10000);
    QVERIFY(gone);
    // Attempts were announced, after growing delays: 0.5 s, then 1 s, when the window ended.
    const QList<RoomRecord> notices = student.records(QStringLiteral("on_reconnect_notify"));
    QCOMPARE(notices.size(), 2);
    for (const RoomRecord &r : notices) {
        QCOMPARE(r.args.value(0), 0);
        QVERIFY(r.seq < gone->seq);
    }
    // Nothing is sent to a room that is gone, and nothing claims it was.
    QCOMPARE(student.sendCtrl(0, 0, QByteArray(R"({"type":7,"data":{"uid":1}})")), -1);

    // The program's own rejoin finds the server when it is there again.
    QVERIFY(startRoomd());
    QVERIFY(student.join());
}

void TestRoomReconnect::leaveEndsTheReconnection()
{
    RoomPuppet student(kRoom, kStudent, 6);
    QVERIFY(student.join());
    killRoomd();
    QVERIFY(student.waitFor(QStringLiteral("on_reconnect_notify"), withCode(0)));
    student.leave();
    QVERIFY(startRoomd());
    // No seat is taken again after a leave, and the leave is no lost connection.
    RoomPuppet teacher(kRoom, kTeacher, 9);
    QVERIFY(teacher.join());
    QVERIFY(teacher.settle());
    QVERIFY(teacher.records(QStringLiteral("on_add_user")).isEmpty());
    QVERIFY(student.settle());
    QVERIFY(student.records(QStringLiteral("on_disconnect_notify")).isEmpty());
    QCOMPARE(student.records(QStringLiteral("on_reconnect_notify")).size(), 1);
}

// The server comes back signing with another key: the ticket the link joins with is refused, and
// the program hears of a lost connection, so that its own rejoin asks for a new ticket.
void TestRoomReconnect::refusedSeatGoesToTheProgramsRejoin()
{
    RoomPuppet student(kRoom, kStudent, 6);
    QVERIFY(student.join());
    killRoomd();
    QVERIFY(student.waitFor(QStringLiteral("on_reconnect_notify"), withCode(0)));
    QByteArray other = RoomPuppet::ticketKey();
    for (char &c : other)
        c = char(~c);
    QFile key(m_dir->path() + QStringLiteral("/ticket.key"));
    QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    key.write(other);
    key.close();
    QVERIFY(startRoomd());
    const auto gone = student.waitFor(QStringLiteral("on_disconnect_notify"), {}, 15000);
    QVERIFY(gone);
    for (const RoomRecord &r : student.records(QStringLiteral("on_reconnect_notify")))
        QCOMPARE(r.args.value(0), 0);
    // The refused join is no news of its own: the connect result the program sees is its first.
    QCOMPARE(student.records(QStringLiteral("on_connect_notify")).size(), 1);
}

QTEST_MAIN(TestRoomReconnect)
#include "tst_roomreconnect.moc"
