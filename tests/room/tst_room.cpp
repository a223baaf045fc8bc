/*
 * Exercises a classroom room from its participants' side: joining and refusal, relay of messages,
 * stored keys and drawing records, state bits, id grants, statistics, video frames and mic levels.
 * A test takes a new room number, seats participants in it, sends through one of them and reads
 * what the others' sinks recorded. A return value of 0 from a send only says it was accepted
 * locally; the room's verdict comes later, as a callback to the receivers or as on_error to the
 * sender. That is why a test waits for a callback it expects, but settles a participant before
 * claiming that something did not arrive.
 */
#include "roomendnotice.h"
#include "roompuppet.h"
#include "roomrecords.h"
#include "zoneframefeed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// These are the uids of the three seats the tests use. The uid does not fix the role: identity is
// a separate argument, and some tests seat an assistant or an observer under one of these numbers.
constexpr quint32 kTeacher = 100;
constexpr quint32 kStudent = 200;
constexpr quint32 kThird = 300;

// The counter is static and incremented before it is returned, so the first room is 5001 and no
// number repeats within a run. Rooms keep keys and drawing records, so a reused number could bring
// one test's state into the next one's counts.
quint32 freshRoom()
{
    static quint32 next = 5000;
    return ++next;
}

// QJsonObject keeps its keys sorted and the output is compact, so equal arguments give equal
// bytes. The tests rely on this when they build a message a second time and compare it with the
// received data.
QByteArray cmd(int type, const QJsonObject &data = {})
{
    return QJsonDocument(QJsonObject{{"ver", 1}, {"type", type}, {"to_uid", 0}, {"data", data}})
        .toJson(QJsonDocument::Compact);
}

// A board object record (a text) created by creator.
QByteArray boardRecord(quint32 creator, int objectId = 5)
{
    // creator_id is the member the room holds against the sender: the rows in refusals_data show a
    // student's record refused when it names somebody else or lacks the member. The cast to qint64
    // is needed because QJsonValue has no constructor for an unsigned 32-bit number.
    const QJsonObject detail{{"object_type", 1}, {"z", 1}, {"page", 0}, {"object_id", objectId},
                             {"creator_id", qint64(creator)}, {"value", "hi"}};
    return cmd(5, QJsonObject{{"cw_id", 1}, {"cw_cmd_type", 1}, {"cw_zorder", 0}, {"cw_sync_type", 0}, {"detail", detail}});
}

// Builds the 12-byte record that erases one unit. Bytes 4 to 11 hold a little-endian 64-bit id
// with the author in the low half and the unit in the high half: author 200 and unit 7 give C8 00
// 00 00 07 00 00 00. The room reads the author from here to decide whether the sender may erase.
QByteArray eraseRecord(quint32 author, qint32 unit = 7)
{
    QByteArray r(12, '\0');
    r[0] = 12;
    r[1] = 1;
    // The unit passes through quint32 first, because widening a negative qint32 directly would
    // fill the upper bits by sign extension before the shift.
    const quint64 uniqueId = (quint64(quint32(unit)) << 32) | author;
    qToLittleEndian(uniqueId, r.data() + 4);
    return r;
}

// Collects the pictures a frame hands to its local or remote filter, so one class serves both ends
// of the video test. Pictures arrive while the test thread sleeps in waitCount, so seen is only
// touched under lock. A catcher must be taken off its frame before it is destroyed.
class FrameCatcher : public MultiSdk::ILocalVideoFilter, public MultiSdk::IRemoteVideoFilter
{
public:
    // A local picture comes without a uid, so it is stored under 0, which is not a uid anyone can
    // join with.
    void on_local_video(uint8_t picId, const MultiSdk::VideoFrame &f) override { keep(0, picId, f, true); }
    void on_remote_video(uint32_t uid, uint8_t picId, const MultiSdk::VideoFrame &f) override { keep(uid, picId, f, false); }

    std::mutex lock;
    std::condition_variable added;
    // The luma plane is held as a copy of its own, so it can still be compared after the sender
    // has reused or changed its buffer. It includes the padding at the end of each row.
    struct Seen
    {
        quint32 uid;
        int picId;
        bool local;
        QByteArray y;
        int width, height;
    };
    std::vector<Seen> seen;

    // Waits up to five seconds for at least n pictures and returns false if they do not come. The
    // condition is tested before sleeping, so pictures that came earlier count too. More than n
    // also passes, so a test that needs an exact number compares seen.size() itself.
    bool waitCount(size_t n)
    {
        std::unique_lock<std::mutex> guard(lock);
        return added.wait_for(guard, std::chrono::seconds(5), [&] { return seen.size() >= n; });
    }

private:
    void keep(quint32 uid, int picId, const MultiSdk::VideoFrame &f, bool local)
    {
        // The lock is held through the notify, so a waiter that wakes finds the new entry already
        // complete.
        std::lock_guard<std::mutex> guard(lock);
        seen.push_back({uid, picId, local, QByteArray(reinterpret_cast<const char *>(f.y), f.stride_y * f.height),
                        f.width, f.height});
        added.notify_all();
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. No state is kept in the class: a test creates
// its own participants, so tests can be reordered or run singly.
class TestRoom : public QObject
{
    Q_OBJECT

private slots:
    void lateJoinerGetsUsersKeysAndStoredGraphs();
    void rejoinFullStateHoldsOwnKeys();
    void joinRefusals_data();
    void joinRefusals();
    void chatFromTheRoomData_data();
    void chatFromTheRoomData();
    void ctrlToEveryoneAndToOne();
    void chatCarriesSenderGroup();
    void messageLengthLimit();
    void graphRelayAndReplayPerSender();
    void stateBitsReachEveryone();
    void localRecordFollowsTheRoom_data();
    void localRecordFollowsTheRoom();
    void roomFlagsAreModeBits();
    void kickRemoves();
    void classEndsForTheWholeRoom();
    void atomicIdsArePrivateAndDisjoint();
    void statisticsReportTheLink();
    void refusals_data();
    void refusals();
    void callbacksOffTestThreadInOrder();
    void videoFramesAndMicLevels();
    void noDevices();
};

// Fills a room before the second participant arrives, then checks what that participant is given:
// the users present, the latest value of each key, the stored drawing records, and the end marker
// that closes each of the two transfers.
void TestRoom::lateJoinerGetsUsersKeysAndStoredGraphs()
{
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9, QStringLiteral("老师"), 3);
    QVERIFY(teacher.join());
    QCOMPARE(teacher.records("on_kv_sync_notify").size(), 1); // only the end marker of an empty room
    QCOMPARE(teacher.kvSet(0x01000001, cmd(4)), 0);
    QCOMPARE(teacher.kvSet(0x01000001, cmd(4, {{"cw_id", 1}})), 0); // replaces the first
    // The length is given explicitly because the value starts with a zero byte; read as a C string
    // it would be empty.
    QCOMPARE(teacher.kvSet(0x0A000002, QByteArray("\x00\x01\xff", 3)), 0);
    QCOMPARE(teacher.sendGraph(1, segment('a')), 0);
    QCOMPARE(teacher.sendGraph(0, segment('p')), 0); // pointer: relayed only

    RoomPuppet student(room, kStudent, 6, QStringLiteral("学生"), 4);
    QVERIFY(student.join());
    QVERIFY(student.settle());

    const QList<RoomRecord> all = student.records();
    QCOMPARE(all.first().name, QStringLiteral("on_connect_notify"));
    // The arguments start with the join result, then the identity, the participant's own state
    // bits and the room's mode bits. Later tests read positions 0, 2 and 3 of the same callback.
    QCOMPARE(all.first().args, (QList<qint64>{0, 6, 0, 0, 0}));
    const QList<RoomRecord> added = student.records("on_add_user");
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.first().user.uid, kTeacher);
    QCOMPARE(int(added.first().user.identity), 9);
    QCOMPARE(QString::fromStdString(added.first().user.nick_name), QStringLiteral("老师"));
    QCOMPARE(added.first().user.group_id, 3u);

    const QList<RoomRecord> kv = student.records("on_kv_sync_notify");
    // Three sets on two keys leave two entries, and the end marker makes three. Argument 0 tells
    // an entry from the marker, and argument 1 is the key.
    QCOMPARE(kv.size(), 3);
    QCOMPARE(kv.at(0).args.value(1), 0x01000001);
    QCOMPARE(kv.at(0).data, cmd(4, {{"cw_id", 1}}));
    QCOMPARE(kv.at(1).args.value(1), 0x0A000002);
    QCOMPARE(kv.at(1).data, QByteArray("\x00\x01\xff", 3)); // opaque bytes
    QVERIFY(isEnd(kv.at(2)));

    const QList<RoomRecord> graph = student.records("on_graph_sync_data");
    // Two records were sent but only the one sent with 1 was stored, so the list is segment 'a'
    // and the end marker.
    QCOMPARE(graph.size(), 2);
    QCOMPARE(graph.at(0).args.value(1), qint64(kTeacher));
    QCOMPARE(graph.at(0).data, segment('a'));
    QVERIFY(isEnd(graph.at(1)));
    QVERIFY(kv.last().seq < graph.last().seq); // the graph replay comes last

    QVERIFY(teacher.waitFor("on_add_user", [](const RoomRecord &r) { return r.user.uid == kStudent; }));
    // The local user is known by the time the connect result arrives.
    MultiSdk::UserInfo self;
    QCOMPARE(student.frame()->get_local_user(&self), 0);
    QCOMPARE(self.uid, kStudent);
    QCOMPARE(student.frame()->get_room_id(), room);
    std::map<unsigned, MultiSdk::UserInfo> remote;
    QCOMPARE(student.frame()->get_remote_users(&remote), 0);
    QCOMPARE(int(remote.size()), 1);
    QVERIFY(remote.count(kTeacher));
}

// A participant's own keys and drawings stay in the room when it leaves and are part of the full
// state it gets on return. Live relay differs: there a sender never hears its own sets back. The
// teacher stays seated throughout.
void TestRoom::rejoinFullStateHoldsOwnKeys()
{
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    RoomPuppet student(room, kStudent, 6);
    QVERIFY(teacher.join());
    QVERIFY(student.join());
    QCOMPARE(student.kvSet(0x64000003, boardRecord(kStudent, 3)), 0);
    QCOMPARE(student.sendGraph(1, segment('s')), 0);
    // Makes sure the room has taken the student's key before the student goes.
    QVERIFY(teacher.waitFor("on_kv_op_notify"));

    QCOMPARE(student.leave(), 0);
    QVERIFY(teacher.waitFor("on_del_user", [](const RoomRecord &r) { return r.user.uid == kStudent; }));
    MultiSdk::UserInfo info;
    // Leaving empties the seat at once: there is no local user any more, and a second leave has
    // nothing to leave and returns -1.
    QCOMPARE(student.frame()->get_local_user(&info), -1);
    QCOMPARE(student.leave(), -1);

    // Drops what the first join delivered, so the counts below cover the second join alone.
    student.clear();
    QVERIFY(student.join());
    QVERIFY(student.settle());
    const QList<RoomRecord> kv = student.records("on_kv_sync_notify");
    QCOMPARE(kv.size(), 2);
    QCOMPARE(kv.first().args.value(1), 0x64000003);
    QCOMPARE(kv.first().data, boardRecord(kStudent, 3));
    const QList<RoomRecord> graph = student.records("on_graph_sync_data");
    QCOMPARE(graph.size(), 2);
    QCOMPARE(graph.first().args.value(1), qint64(kStudent));
    QVERIFY(teacher.waitFor("on_add_user", [](const RoomRecord &r) { return r.user.uid == kStudent; }));
}

// The first four rows carry room data that is no valid ticket and expect 900. The last two carry a
// ticket made by RoomPuppet::roomData and break only the uid or the room number, so 901 can come
// from nothing else.
void TestRoom::joinRefusals_data()
{
    QTest::addColumn<QByteArray>("roomData"); // "%ROOM%" and "%UID%" become the test room and uid
    QTest::addColumn<quint32>("uid");
    QTest::addColumn<bool>("roomZero");
    QTest::addColumn<int>("result");
    QTest::newRow("identity said by the joiner") << QByteArray("{\"identity\":9}") << kStudent << false << 900;
    QTest::newRow("no identity") << QByteArray("{}") << kStudent << false << 900;
    QTest::newRow("not json") << QByteArray("identity=9") << kStudent << false << 900;
    QTest::newRow("array") << QByteArray("[9]") << kStudent << false << 900;
    QTest::newRow("uid 0") << QByteArray("%TICKET%") << 0u << false << 901;
    QTest::newRow("room 0") << QByteArray("%TICKET%") << kStudent << true << 901;
}

// Works on a bare frame instead of a puppet so that any room data, uid and room number can be
// handed over. The teacher is seated first as a witness: a refused join must leave no trace for
// those already in the room.
void TestRoom::joinRefusals()
{
    QFETCH(QByteArray, roomData);
    QFETCH(quint32, uid);
    QFETCH(bool, roomZero);
    QFETCH(int, result);
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    QVERIFY(teacher.join());

    RoomRecordingSink sink;
    MultiSdk::IZoneFrame *frame = MultiSdk::create_zone_frame();
    QVERIFY(frame);
    QCOMPARE(frame->init(&sink, nullptr, nullptr, 1, nullptr, std::string()), 0);
    MultiSdk::JoinParameters params;
    params.uid = uid;
    params.room_id = roomZero ? 0 : room;
    // Only the exact text %TICKET% is replaced, and by a whole ticket for the real room. In the
    // "room 0" row the ticket therefore still names that room while the join parameters say 0.
    params.room_data = (roomData == "%TICKET%" ? RoomPuppet::roomData(room, uid, 6) : roomData).toStdString();
    // join_room returns 0 even for a join that will be refused, since the room's answer comes
    // through on_connect_notify.
    QCOMPARE(frame->join_room(&params), 0);
    const auto connect = sink.waitFor("on_connect_notify");
    QVERIFY(connect);
    QCOMPARE(connect->args.value(0), qint64(result));
    // Lets callbacks already queued reach the sink first; without this a stray one could arrive
    // after the count.
    QVERIFY(zedur::drain_callbacks(frame));
    QCOMPARE(sink.records().size(), 1); // nothing but the result
    MultiSdk::UserInfo info;
    // A refused participant has no seat: it has no local user, and its sends fail locally with -1
    // instead of going to the room.
    QCOMPARE(frame->get_local_user(&info), -1);
    QCOMPARE(frame->kv_set(1, reinterpret_cast<const unsigned char *>("x"), 1), -1);
    // The sink is a local object the frame calls into, so the frame is shut down and destroyed
    // before the function returns.
    frame->uninit();
    MultiSdk::destroy_zone_frame(frame);

    // The one already there is untouched.
    QVERIFY(teacher.settle());
    QVERIFY(teacher.records("on_add_user").isEmpty());
    QVERIFY(teacher.records("on_del_user").isEmpty());
    QCOMPARE(teacher.frame()->get_local_user(&info), 0);
}

// The course's service may let a participant chat from the start; nothing else of the state
// comes from the room data.
void TestRoom::chatFromTheRoomData_data()
{
    // The third row adds a state_bits member that the join must ignore without failing: the result
    // is still 0 and the bits stay 0.
    QTest::addColumn<bool>("chat");
    QTest::addColumn<QString>("extra"); // a further key of the ticket, under its signature
    QTest::addColumn<quint32>("bits");
    QTest::newRow("no chat") << false << QString() << 0u;
    QTest::newRow("chat") << true << QString() << quint32(MultiSdk::chat);
    QTest::newRow("other bits asked for") << false << QStringLiteral("state_bits") << 0u;
}

void TestRoom::chatFromTheRoomData()
{
    QFETCH(bool, chat);
    QFETCH(QString, extra);
    QFETCH(quint32, bits);
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    QVERIFY(teacher.join());

    RoomRecordingSink sink;
    MultiSdk::IZoneFrame *frame = MultiSdk::create_zone_frame();
    QVERIFY(frame);
    QCOMPARE(frame->init(&sink, nullptr, nullptr, 1, nullptr, std::string()), 0);
    MultiSdk::JoinParameters params;
    params.uid = kStudent;
    params.room_id = room;
    // The ticket is parsed so that a further member can be put into it. With no extra member it is
    // only written out again.
    QJsonObject data = QJsonDocument::fromJson(RoomPuppet::roomData(room, kStudent, 6, chat)).object();
    if (!extra.isEmpty())
        data.insert(extra, 255);
    params.room_data = QJsonDocument(data).toJson(QJsonDocument::Compact).toStdString();
    QCOMPARE(frame->join_room(&params), 0);
    const auto connect = sink.waitFor("on_connect_notify");
    QVERIFY(connect);
    QCOMPARE(connect->args.value(0), qint64(0));
    // Argument 2 of the connect result is the state the room gave the new seat, which the teacher
    // must then see in on_add_user as well.
    QCOMPARE(connect->args.value(2), qint64(bits));
    // The others see the same state.
    QVERIFY(teacher.waitFor("on_add_user", [&](const RoomRecord &r) { return r.user.uid == kStudent; }));
    const auto added = teacher.records("on_add_user");
    QCOMPARE(added.last().user.state_bits, bits);
    // Leaves and drains before uninit, so the callbacks of the leave run while the sink still
    // exists.
    frame->leave_room();
    QVERIFY(zedur::drain_callbacks(frame));
    frame->uninit();
    MultiSdk::destroy_zone_frame(frame);
}

// Destination 0 reaches everyone but the sender, and a uid reaches that participant alone. The
// third participant is there to show the difference: it must hold the first message and not the
// second.
void TestRoom::ctrlToEveryoneAndToOne()
{
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    RoomPuppet student(room, kStudent, 6);
    RoomPuppet third(room, kThird, 6);
    QVERIFY(teacher.join());
    QVERIFY(student.join());
    QVERIFY(third.join());

    const QByteArray praise = cmd(7, {{"uid", int(kStudent)}});
    QCOMPARE(teacher.sendCtrl(0, 0x0100, praise), 0);
    for (RoomPuppet *p : {&student, &third}) {
        const auto got = p->waitFor("on_ctrl_message");
        QVERIFY(got);
        // The arguments are sender, destination, priority and length in bytes. The priority sent
        // as 0x0100 arrives as 0x00, and 0x0201 further down arrives as 0x01.
        QCOMPARE(got->args, (QList<qint64>{kTeacher, 0, 0x00, praise.size()})); // pri is the low byte
        QCOMPARE(got->data, praise);
    }

    const QByteArray echo = cmd(8, {{"uid", int(kStudent)}});
    QCOMPARE(teacher.sendCtrl(kStudent, 0x0201, echo), 0);
    // The student already holds the first message, so the wait matches on the content to pick out
    // the second.
    const auto one = student.waitFor("on_ctrl_message", [&](const RoomRecord &r) { return r.data == echo; });
    QVERIFY(one);
    QCOMPARE(one->args.value(1), qint64(kStudent));
    QCOMPARE(one->args.value(2), 0x01);

    // To someone who is not in the room: nobody gets it, the room says why.
    QCOMPARE(teacher.sendCtrl(999, 1, echo), 0);
    QVERIFY(teacher.waitFor("on_error"));
    QCOMPARE(teacher.records("on_error").first().args.value(0), 901);

    // Both are settled before absence is checked, otherwise a message still on its way would go
    // unnoticed.
    QVERIFY(teacher.settle());
    QVERIFY(third.settle());
    QVERIFY(teacher.records("on_ctrl_message").isEmpty()); // no echo
    QCOMPARE(third.records("on_ctrl_message").size(), 1);
}

// The last argument of on_chat_message is the sender's group. Here 7 is both the group the student
// joined with and the one passed to sendChat.
void TestRoom::chatCarriesSenderGroup()
{
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    RoomPuppet student(room, kStudent, 6, QString(), 7);
    QVERIFY(teacher.join());
    QVERIFY(student.join());
    const QByteArray text = cmd(1, {{"uid", int(kStudent)}, {"msg", "你好"}});
    QCOMPARE(student.sendChat(0, 0, text, 7), 0);
    const auto got = teacher.waitFor("on_chat_message");
    QVERIFY(got);
    // The length counts UTF-8 bytes of the whole JSON text, not characters, so it is taken from
    // the byte array.
    QCOMPARE(got->args, (QList<qint64>{kStudent, 0, 0, text.size(), 7}));
    QCOMPARE(got->data, text);
    QVERIFY(student.settle());
    QVERIFY(student.records("on_chat_message").isEmpty());
}

// 65535 bytes is the longest message that goes through, and one byte more is refused. That refusal
// is made by the sender's own frame, which returns -1, so the room never sees the message. Sending
// before joining fails the same way.
void TestRoom::messageLengthLimit()
{
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    RoomPuppet student(room, kStudent, 6);
    QCOMPARE(teacher.sendCtrl(0, 0, "x"), -1); // not joined
    QVERIFY(teacher.join());
    QVERIFY(student.join());

    const QByteArray longest(65535, 'a');
    QCOMPARE(teacher.sendCtrl(0, 0, longest), 0);
    const auto got = student.waitFor("on_ctrl_message");
    QVERIFY(got);
    QCOMPARE(got->args.value(3), 65535);
    QCOMPARE(got->data, longest);

    QCOMPARE(teacher.sendCtrl(0, 0, QByteArray(65536, 'a')), -1);
    QCOMPARE(teacher.sendChat(0, 0, QByteArray(70000, 'a'), 0), -1);
    // The student still has just the one message, so no part of the oversized ones went out.
    QVERIFY(student.settle());
    QCOMPARE(student.records("on_ctrl_message").size(), 1);
    QVERIFY(student.records("on_chat_message").isEmpty());
}

// The first argument of sendGraph decides storage: 1 relays and stores a record, 0 relays it only.
// Two senders alternate so the replay can be checked for both order and authorship.
void TestRoom::graphRelayAndReplayPerSender()
{
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    RoomPuppet student(room, kStudent, 6);
    QVERIFY(teacher.join());
    QVERIFY(student.join());
    QCOMPARE(teacher.sendGraph(1, segment('1')), 0);
    QCOMPARE(student.sendGraph(1, segment('2')), 0);
    QCOMPARE(teacher.sendGraph(0, segment('p')), 0);
    QCOMPARE(teacher.sendGraph(1, segment('3')), 0);
    QCOMPARE(student.sendGraph(1, eraseRecord(kStudent)), 0);

    // Segment '3' is the last thing the teacher sends, so once it is here the student has all
    // three of the teacher's records: '1', 'p' and '3'.
    QVERIFY(student.waitFor("on_graph_data", [](const RoomRecord &r) { return r.data == segment('3'); }));
    QVERIFY(student.settle()); // its own records would be there by now: none are
    const QList<RoomRecord> relayed = student.records("on_graph_data");
    QCOMPARE(relayed.size(), 3);
    QCOMPARE(relayed.at(1).data, segment('p'));
    QCOMPARE(relayed.at(1).args.value(0), qint64(kTeacher));
    // The erase record is the only one of 12 bytes; segments have 30. It is also the student's
    // last, so '2' must be the first the teacher got.
    QVERIFY(teacher.waitFor("on_graph_data", [](const RoomRecord &r) { return r.data.size() == 12; }));
    QCOMPARE(teacher.records("on_graph_data").first().args.value(0), qint64(kStudent));

    RoomPuppet late(room, kThird, 3);
    QVERIFY(late.join());
    // Pairs each stored record with its sender and leaves out the end marker.
    QList<QPair<qint64, QByteArray>> replay;
    for (const RoomRecord &r : late.records("on_graph_sync_data")) {
        if (!isEnd(r))
            replay.append({r.args.value(1), r.data});
    }
    // The replay keeps the order in which the room took the records, across senders. The pointer
    // record 'p' is missing, and the erase is replayed as a record of its own rather than being
    // applied to the earlier ones.
    const QList<QPair<qint64, QByteArray>> expected{{kTeacher, segment('1')},
                                                    {kStudent, segment('2')},
                                                    {kTeacher, segment('3')},
                                                    {kStudent, eraseRecord(kStudent)}};
    QCOMPARE(replay, expected);
    QCOMPARE(student.sendGraph(1, QByteArray()), -1);
}

// setState takes an operation, a uid and bits: 3 sets the bits and 4 clears them. The test follows
// one microphone bit through everything it triggers for its owner and for the others, then sets
// and clears it for everyone.
void TestRoom::stateBitsReachEveryone()
{
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    RoomPuppet student(room, kStudent, 6);
    QVERIFY(teacher.join());
    QVERIFY(student.join());

    QCOMPARE(teacher.setState(3, kStudent, MultiSdk::mic | MultiSdk::pen), 0);
    // The one who makes the change is told as well, unlike with messages, keys and drawings, which
    // are not echoed.
    for (RoomPuppet *p : {&teacher, &student}) {
        QVERIFY(p->waitFor("on_user_mic_state_change", [](const RoomRecord &r) {
            return r.args == QList<qint64>{kStudent, 1};
        }));
        QVERIFY(p->waitFor("on_user_pen_state_change"));
    }
    MultiSdk::UserInfo info;
    QCOMPARE(teacher.frame()->get_user(kStudent, &info), 0);
    QCOMPARE(info.state_bits, unsigned(MultiSdk::mic | MultiSdk::pen));
    // The microphone's owner is told to open it, the others to hear it; everyone learns who holds one.
    QVERIFY(student.waitFor("on_open_local_mic_notify"));
    QVERIFY(teacher.waitFor("on_open_remote_mic_notify", [](const RoomRecord &r) { return r.args.value(0) == kStudent; }));
    for (RoomPuppet *p : {&teacher, &student}) {
        QVERIFY(p->waitFor("on_mic_queue_notify", [](const RoomRecord &r) { return r.args == QList<qint64>{kStudent}; }));
        QVERIFY(p->records("on_open_local_mic_notify").size() == (p == &student ? 1 : 0));
    }

    // uid 0: every user, the teacher too.
    QCOMPARE(teacher.setState(3, 0, MultiSdk::mic), 0);
    // The student held the microphone already, so the wait is for the teacher's change, which only
    // the call for everyone can cause.
    QVERIFY(student.waitFor("on_user_mic_state_change", [](const RoomRecord &r) {
        return r.args == QList<qint64>{kTeacher, 1};
    }));
    // Clears only the microphone, for everyone. The student's pen, set in the first call, must
    // survive, as the read of the local user below confirms.
    QCOMPARE(teacher.setState(4, 0, MultiSdk::mic), 0);
    for (RoomPuppet *p : {&teacher, &student}) {
        QVERIFY(p->waitFor("on_user_mic_state_change", [](const RoomRecord &r) {
            return r.args == QList<qint64>{kStudent, 0};
        }));
        QVERIFY(p->waitFor("on_user_mic_state_change", [](const RoomRecord &r) {
            return r.args == QList<qint64>{kTeacher, 0};
        }));
    }
    QCOMPARE(student.frame()->get_local_user(&info), 0);
    QCOMPARE(info.state_bits, unsigned(MultiSdk::pen));
    QVERIFY(student.waitFor("on_close_local_mic_notify"));
    QVERIFY(teacher.waitFor("on_close_local_mic_notify"));
    QVERIFY(teacher.waitFor("on_close_remote_mic_notify", [](const RoomRecord &r) { return r.args.value(0) == kStudent; }));
    // With the last microphone closed the queue is announced once more, this time empty, so a
    // listener learns that nobody holds one.
    QVERIFY(student.waitFor("on_mic_queue_notify", [](const RoomRecord &r) { return r.args.isEmpty(); }));

    // Every flag has its own callback.
    teacher.clear();
    // One call with five bits must raise five separate callbacks, one for each name in the list.
    QCOMPARE(teacher.setState(3, kStudent, 2 | 4 | 16 | 32 | 128), 0);
    for (const char *name : {"on_user_stage_state_change", "on_user_chat_state_change", "on_user_auth_state_change",
                             "on_user_head_state_change", "on_user_group_state_changed"})
        QVERIFY2(teacher.waitFor(name), name);

    // An unknown user or operation changes nothing.
    QCOMPARE(teacher.setState(3, 999, MultiSdk::mic), 0);
    QCOMPARE(teacher.setState(7, kStudent, MultiSdk::mic), 0);
    QVERIFY(teacher.settle());
    QCOMPARE(teacher.records("on_error").size(), 2);
    QCOMPARE(teacher.records("on_error").first().args.value(0), 901);
}

// Operations 5 and 6 set and clear flags of the room itself, and the assistant's identity, 12, is
// enough to use them.
void TestRoom::roomFlagsAreModeBits()
{
    const quint32 room = freshRoom();
    RoomPuppet assistant(room, kTeacher, 12);
    RoomPuppet student(room, kStudent, 6);
    QVERIFY(assistant.join());
    QVERIFY(student.join());
    QCOMPARE(assistant.setState(5, 0, MultiSdk::room_answer_sheet | MultiSdk::room_chat_ban), 0);
    for (RoomPuppet *p : {&assistant, &student}) {
        const auto got = p->waitFor("on_room_state_notify");
        QVERIFY(got);
        // The flags appear in the mode bits eight places higher: the two set here, 4 and 1, are
        // reported as 0x500. Clearing the chat ban takes away 0x100 and leaves 0x400.
        QCOMPARE(got->args, (QList<qint64>{room, 0x500, 0}));
    }
    QCOMPARE(assistant.setState(6, 0, MultiSdk::room_chat_ban), 0);
    QVERIFY(student.waitFor("on_room_state_notify", [](const RoomRecord &r) { return r.args.value(1) == 0x400; }));

    RoomPuppet late(room, kThird, 6);
    QVERIFY(late.join());
    // A late joiner gets the current mode with its connect result, not through
    // on_room_state_notify, which must stay silent for it until the mode changes.
    QCOMPARE(late.records("on_connect_notify").first().args.value(3), 0x400);

    // Only flags 1, 2 and 4 exist.
    QCOMPARE(assistant.setState(5, 0, 8), 0);
    QVERIFY(assistant.waitFor("on_error"));
    // The late joiner came after the last valid change, so any mode notice it holds could only
    // come from the refused flag.
    QVERIFY(late.settle());
    QVERIFY(late.records("on_room_state_notify").isEmpty());
}

void TestRoom::localRecordFollowsTheRoom_data()
{
    QTest::addColumn<unsigned>("bit");
    QTest::addColumn<QString>("callback");
    // The casts matter: Qt Test compares the type of each cell with its column, and an enum value
    // is not an unsigned int.
    QTest::newRow("pen") << unsigned(MultiSdk::pen) << QStringLiteral("on_user_pen_state_change");
    QTest::newRow("auth") << unsigned(MultiSdk::auth) << QStringLiteral("on_user_auth_state_change");
    QTest::newRow("stage") << unsigned(MultiSdk::stage) << QStringLiteral("on_user_stage_state_change");
    QTest::newRow("mic") << unsigned(MultiSdk::mic) << QStringLiteral("on_user_mic_state_change");
}

// The board reads the local participant's own record once a stroke: read again and again, it is
// the room's latest as soon as the room's word of a change has come, and a new seat's after a
// leave and a join.
void TestRoom::localRecordFollowsTheRoom()
{
    QFETCH(unsigned, bit);
    QFETCH(QString, callback);
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    RoomPuppet student(room, kStudent, 6, QStringLiteral("Lin"));
    QVERIFY(teacher.join());
    QVERIFY(student.join());
    MultiSdk::UserInfo info;
    QCOMPARE(student.frame()->get_local_user(&info), 0);
    // The bits are compared with the seat's starting state instead of 0. The check that the bit is
    // not in it ensures that setting and clearing it are both real changes.
    const unsigned base = info.state_bits;
    QCOMPARE(base & bit, 0u);
    const auto aboutStudent = [](const RoomRecord &r) { return r.args.value(0) == qint64(kStudent); };
    // The record is read after every change over several rounds, because a copy kept from the
    // first read would look right once and be stale from then on.
    for (int round = 0; round < 3; ++round) {
        for (const bool set : {true, false}) {
            // Without this, waitFor could be satisfied by the callback of an earlier round, and
            // the read would come before the change.
            student.clear();
            QCOMPARE(teacher.setState(set ? 3 : 4, kStudent, bit), 0);
            QVERIFY(student.waitFor(callback, aboutStudent));
            // Nothing is settled between the callback and this read: the record must already be
            // current when the callback is delivered.
            QCOMPARE(student.frame()->get_local_user(&info), 0);
            QCOMPARE(info.state_bits, set ? (base | bit) : base);
            QCOMPARE(info.uid, kStudent);
            QCOMPARE(QString::fromStdString(info.nick_name), QStringLiteral("Lin"));
        }
    }
    // Another participant's change is not the student's.
    student.clear();
    QCOMPARE(teacher.setState(3, kTeacher, bit), 0);
    // Waiting for the teacher's change to reach the student makes the next read meaningful, as the
    // student's frame has by then processed it.
    QVERIFY(student.waitFor(callback, [](const RoomRecord &r) { return r.args.value(0) == qint64(kTeacher); }));
    QCOMPARE(student.frame()->get_local_user(&info), 0);
    QCOMPARE(info.state_bits, base);

    // The student takes the bit, leaves and comes back: the new seat starts without it.
    QCOMPARE(teacher.setState(3, kStudent, bit), 0);
    QVERIFY(student.waitFor(callback, aboutStudent));
    QCOMPARE(student.frame()->get_local_user(&info), 0);
    QCOMPARE(info.state_bits, base | bit);
    QCOMPARE(student.leave(), 0);
    QCOMPARE(student.frame()->get_local_user(&info), -1);
    student.clear();
    QVERIFY(student.join());
    // The rejoined seat must show its own fresh record, neither the one with the bit set nor the
    // missing one seen after leaving.
    QCOMPARE(student.frame()->get_local_user(&info), 0);
    QCOMPARE(info.state_bits, base);
}

// A kick is a state bit set with operation 3, but its effect is removal. The one removed gets the
// state change and then the kick notice, and the others only see the user go.
void TestRoom::kickRemoves()
{
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    RoomPuppet student(room, kStudent, 6);
    QVERIFY(teacher.join());
    QVERIFY(student.join());
    QCOMPARE(teacher.setState(3, kStudent, MultiSdk::kick), 0);

    const auto kicked = student.waitFor("on_kickout_notify");
    QVERIFY(kicked);
    QCOMPARE(kicked->args.value(0), qint64(kStudent));
    const auto state = student.waitFor("on_user_kick_state_change");
    QVERIFY(state);
    // The order is part of the contract: the state change has to come before the notice that ends
    // the stay.
    QVERIFY(state->seq < kicked->seq);
    QVERIFY(teacher.waitFor("on_del_user", [](const RoomRecord &r) { return r.user.uid == kStudent; }));
    QVERIFY(teacher.records("on_kickout_notify").isEmpty());

    MultiSdk::UserInfo info;
    // Afterwards the student is gone from both sides, its own frame and the teacher's, and its
    // sends fail locally.
    QCOMPARE(student.frame()->get_local_user(&info), -1);
    QCOMPARE(teacher.frame()->get_user(kStudent, &info), -1);
    QCOMPARE(student.sendCtrl(0, 0, cmd(3)), -1);
    // A kicked participant may come back in.
    student.clear();
    // The records were cleared just before, so the wait for a kick notice below can only be met by
    // the second kick.
    QVERIFY(student.join());

    // Kicking everyone leaves the one who asks.
    QCOMPARE(teacher.setState(3, 0, MultiSdk::kick), 0);
    QVERIFY(student.waitFor("on_kickout_notify"));
    QVERIFY(teacher.settle());
    QVERIFY(teacher.records("on_kickout_notify").isEmpty());
    QCOMPARE(teacher.frame()->get_local_user(&info), 0);
    // The bits are still 0, so the kick for everyone did not even mark the one who sent it.
    QCOMPARE(info.state_bits, 0u);
}

// The service's end notice, to this process's rooms or to roomd alike: everybody still in the
// room is told once, by the same callback; a participant who left, or one of another room, is not.
void TestRoom::classEndsForTheWholeRoom()
{
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    RoomPuppet student(room, kStudent, 6);
    RoomPuppet left(room, kThird, 6);
    // Uses the same uid as the one who left but sits in another room, so a notice delivered by uid
    // instead of by room would show up here.
    RoomPuppet elsewhere(freshRoom(), kThird, 6);
    for (RoomPuppet *p : {&teacher, &student, &left, &elsewhere})
        QVERIFY(p->join());
    QCOMPARE(left.leave(), 0);
    // The same bytes are presented twice. The first time ends the class, and the second is
    // answered with Replayed.
    const QByteArray notice = RoomPuppet::endNotice(room);
    int told = 0;
    QCOMPARE(RoomPuppet::endRoom(room, notice, &told), 0);
    // Four participants joined, but one left and one sits elsewhere, so the notice reaches two.
    QCOMPARE(told, 2);
    QCOMPARE(RoomPuppet::endRoom(room, notice, &told), int(zedur::RoomEndNotice::Replayed));
    for (RoomPuppet *p : {&teacher, &student, &left, &elsewhere})
        QVERIFY(p->settle());
    for (RoomPuppet *p : {&teacher, &student}) {
        // Exactly one, counted after the second notice: the replay must not tell the room again.
        QCOMPARE(p->records("on_class_over").size(), 1);
        QVERIFY(p->records("on_error").isEmpty());
    }
    QVERIFY(left.records("on_class_over").isEmpty());
    QVERIFY(elsewhere.records("on_class_over").isEmpty());
}

// requestIds names a counter, 0 or 1, and how many ids are wanted. The answer goes only to the one
// who asked and holds the counter, the first id and the last id. Blocks handed to different
// participants never overlap.
void TestRoom::atomicIdsArePrivateAndDisjoint()
{
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    RoomPuppet student(room, kStudent, 6);
    QVERIFY(teacher.join());
    QVERIFY(student.join());

    QCOMPARE(teacher.requestIds(0, 10000), 0);
    QCOMPARE(student.requestIds(0, 200), 0);
    const auto a = teacher.waitFor("on_atomic_id_notify");
    const auto b = student.waitFor("on_atomic_id_notify");
    QVERIFY(a && b);
    // The teacher asked first for 10000 ids and gets 1 to 10000; the student's 200 follow as 10001
    // to 10200. The expected numbers depend on the room taking the requests in the order of the
    // calls.
    QCOMPARE(a->args, (QList<qint64>{0, 1, 10000}));
    QCOMPARE(b->args, (QList<qint64>{0, 10001, 10200}));

    QCOMPARE(student.requestIds(1, 1), 0);
    QCOMPARE(teacher.requestIds(1, 1), 0);
    QVERIFY(student.waitFor("on_atomic_id_notify", [](const RoomRecord &r) { return r.args.value(0) == 1; }));
    QVERIFY(teacher.waitFor("on_atomic_id_notify", [](const RoomRecord &r) { return r.args.value(0) == 1; }));
    // Counter 1 runs independently of counter 0 and starts at 1 again: the student asks first and
    // gets 1, then the teacher gets 2.
    QCOMPARE(student.records("on_atomic_id_notify").last().args, (QList<qint64>{1, 1, 1}));
    QCOMPARE(teacher.records("on_atomic_id_notify").last().args, (QList<qint64>{1, 2, 2}));

    // The block may end at 65535 and no further.
    QCOMPARE(teacher.requestIds(0, 65535 - 10200), 0);
    QVERIFY(teacher.waitFor("on_atomic_id_notify", [](const RoomRecord &r) { return r.args.value(2) == 65535; }));
    QCOMPARE(student.requestIds(0, 1), 0);
    const auto exhausted = student.waitFor("on_error");
    QVERIFY(exhausted);
    QCOMPARE(exhausted->args.value(0), 900);

    QVERIFY(teacher.settle());
    QVERIFY(student.settle());
    QCOMPARE(teacher.records("on_atomic_id_notify").size(), 3);
    QCOMPARE(student.records("on_atomic_id_notify").size(), 2);
    // Every grant moves the room's counters, and everyone hears where they stand: the next
    // object id, the next z-order. A refusal moves nothing.
    for (RoomPuppet *p : {&teacher, &student}) {
        const QList<RoomRecord> counters = p->records("on_room_counter_notify");
        // Five grants were made: 10000, 200, one each from counter 1, and the final 55335. After
        // the first the counters stand at 10001 and 1, and after the last at 65536 and 3. A sixth
        // notice would mean the refused request had been counted.
        QCOMPARE(counters.size(), 5);
        QCOMPARE(counters.first().args, (QList<qint64>{10001, 1}));
        QCOMPARE(counters.last().args, (QList<qint64>{65536, 3}));
    }
}

// A report covers the traffic since the report before it, so the test controls when reports are
// made and checks the counts against what it sent in between.
void TestRoom::statisticsReportTheLink()
{
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    RoomPuppet student(room, kStudent, 6);
    QVERIFY(teacher.join());
    QVERIFY(student.join());
    // Reports only when asked: a report of the clock's own would split the counts.
    QVERIFY(zedur::set_statistics_interval(teacher.frame(), 0));
    // Asks for one report and returns it parsed. The sink is cleared first so the wait cannot pick
    // up an older report. An empty object means that no report could be requested or none arrived.
    const auto report = [&]() -> QJsonObject {
        teacher.sink().clear();
        if (!zedur::report_statistics(teacher.frame()))
            return {};
        const auto r = teacher.waitFor("on_state_info");
        return r ? QJsonDocument::fromJson(r->data).object() : QJsonObject();
    };
    (void)report(); // from here on a report covers what this test sent
    // Four control messages and the teacher's one drawing record make the five counted as "onum".
    // The student's record is the one counted as "pen recv".
    for (int i = 0; i < 4; ++i)
        QCOMPARE(teacher.sendCtrl(0, 0, cmd(7, {{"uid", qint64(kStudent)}})), 0);
    QCOMPARE(teacher.sendGraph(0, segment('a')), 0);
    QCOMPARE(student.sendGraph(0, segment('b')), 0);
    QVERIFY(teacher.waitFor("on_graph_data"));
    // Both sides are settled before the report is taken, so everything sent above is in the
    // counts; the settling itself does not add to "onum".
    QVERIFY(student.settle());
    QVERIFY(teacher.settle());
    QJsonObject info = report();
    QVERIFY(!info.isEmpty());
    for (const char *member : {"out", "in", "onum", "inum", "rtt", "loss", "conn state", "pen recv", "pen send"})
        QVERIFY2(info.contains(QLatin1String(member)), member);
    QCOMPARE(info.value("onum").toInt(), 5);
    QCOMPARE(info.value("pen send").toInt(), 1);
    QCOMPARE(info.value("pen recv").toInt(), 1);
    QVERIFY(info.value("out").toDouble() > 0);
    QCOMPARE(info.value("loss").toInt(), 0);
    QCOMPARE(info.value("conn state").toInt(), 1);
    QVERIFY(info.value("rtt").toInt() >= 0);
    QVERIFY(teacher.waitFor("on_vch_state"));
    // The state report has just arrived and yet the list is empty: records() without a name leaves
    // statistics callbacks out, so they do not disturb tests that look at all records.
    QVERIFY(teacher.records().isEmpty()); // statistics are not counted as the room's traffic

    // Another network's figures in place of the loopback's.
    QVERIFY(zedur::set_link_condition(teacher.frame(), 120, 25));
    info = report();
    QCOMPARE(info.value("rtt").toInt(), 120);
    QCOMPARE(info.value("loss").toInt(), 25);
    // Passing -1 for both figures goes back to the measured ones, so the loss is 0 again.
    QVERIFY(zedur::set_link_condition(teacher.frame(), -1, -1));
    QCOMPARE(report().value("loss").toInt(), 0);

    // Out of the room there is no link to report on.
    QCOMPARE(student.leave(), 0);
    student.sink().clear();
    // The request itself still succeeds outside a room; it is the report that does not come.
    QVERIFY(zedur::report_statistics(student.frame()));
    QVERIFY(student.settle());
    QVERIFY(student.records("on_state_info").isEmpty());
}

// A row is one attempt by an actor: its identity, the channel to use, a key for the kv channels,
// the bytes to send, and whether the room lets it through. By the row names, 3 is an observer, 6 a
// student, 9 a teacher and 12 an assistant.
void TestRoom::refusals_data()
{
    QTest::addColumn<int>("identity");
    QTest::addColumn<QString>("channel");
    QTest::addColumn<quint32>("key");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("allowed");

    const auto body = [](int type, QJsonObject data = {}) { return cmd(type, data); };
    // The actor sits at kStudent whatever its identity, so s is its own uid and t somebody else's,
    // even in the rows where the actor is a teacher.
    const int s = int(kStudent);
    const int t = int(kTeacher);

    QTest::newRow("state from student") << 6 << "state" << 0u << QByteArray() << false;
    QTest::newRow("state from observer") << 3 << "state" << 0u << QByteArray() << false;
    QTest::newRow("state from assistant") << 12 << "state" << 0u << QByteArray() << true;

    // A message of type 1 has to carry its sender's own uid as a number. A missing uid is as bad
    // as a wrong one, and being a teacher does not lift the rule.
    QTest::newRow("chat 1 own") << 6 << "chat" << 0u << body(1, {{"uid", s}, {"msg", "a"}}) << true;
    QTest::newRow("chat 1 other uid") << 6 << "chat" << 0u << body(1, {{"uid", t}, {"msg", "a"}}) << false;
    QTest::newRow("chat 1 no uid") << 6 << "chat" << 0u << body(1, {{"msg", "a"}}) << false;
    QTest::newRow("ctrl 1 other uid, teacher") << 9 << "ctrl" << 0u << body(1, {{"uid", t}}) << false;
    QTest::newRow("ctrl 2 own") << 6 << "ctrl" << 0u << body(2, {{"uid", s}}) << true;
    QTest::newRow("ctrl 2 other uid") << 6 << "ctrl" << 0u << body(2, {{"uid", t}}) << false;
    QTest::newRow("ctrl 2 uid as text") << 6 << "ctrl" << 0u << body(2, {{"uid", QString::number(s)}}) << false;
    QTest::newRow("ctrl 43 other uid") << 6 << "ctrl" << 0u << body(43, {{"uid", t}, {"state", 1}}) << false;
    // Type 22 has two meanings, told apart by its student member: with 1 a student answers for
    // itself, with 0 a start is made, which is left to the teacher.
    QTest::newRow("ctrl 22 press") << 6 << "ctrl" << 0u << body(22, {{"uid", s}, {"student", 1}}) << true;
    QTest::newRow("ctrl 22 start by student") << 6 << "ctrl" << 0u << body(22, {{"uid", s}, {"student", 0}})
                                              << false;
    // 256 cut down to one byte would be 0, the value that means a start, so the room has to judge
    // the whole number.
    QTest::newRow("ctrl 22 student 256") << 6 << "ctrl" << 0u << body(22, {{"uid", s}, {"student", 256}}) << false;
    QTest::newRow("ctrl 22 press for other") << 6 << "ctrl" << 0u << body(22, {{"uid", t}, {"student", 1}}) << false;
    for (int type : {7, 8, 13, 20, 21, 23, 24, 46})
        QTest::newRow(qPrintable(QStringLiteral("ctrl %1 from student").arg(type)))
            << 6 << "ctrl" << 0u << body(type, {{"uid", s}}) << false;
    QTest::newRow("ctrl 7 from assistant") << 12 << "ctrl" << 0u << body(7, {{"uid", t}}) << true;
    // From a student, type 12 passes with the number 1 only; another number, or the same digit as
    // text, is refused.
    QTest::newRow("ctrl 12 committed") << 6 << "ctrl" << 0u << body(12, {{"type", 1}}) << true;
    QTest::newRow("ctrl 12 other state") << 6 << "ctrl" << 0u << body(12, {{"type", 2}}) << false;
    QTest::newRow("ctrl 12 state as text") << 6 << "ctrl" << 0u << body(12, {{"type", "1"}}) << false;
    QTest::newRow("ctrl 30 from student") << 6 << "ctrl" << 0u << body(30) << false;
    QTest::newRow("ctrl 30 from teacher") << 9 << "ctrl" << 0u << body(30) << true;
    QTest::newRow("ctrl 22 start by teacher, any uid") << 9 << "ctrl" << 0u << body(22, {{"uid", s}, {"student", 0}})
                                                       << true;
    // Written by hand because the JSON writer would turn 7.0 into 7. The room must take it for
    // type 7 and refuse it like the plain form.
    QTest::newRow("ctrl 7.0 from student") << 6 << "ctrl" << 0u << QByteArray("{\"type\":7.0,\"data\":{}}") << false;
    // Bytes that are not JSON have no type for a rule to apply to, so they are relayed as they
    // are.
    QTest::newRow("ctrl not json") << 6 << "ctrl" << 0u << QByteArray("\x01\x02", 2) << true;

    // The kind is the top byte of the key, so the loop covers keys 0x05000000 to 0x0A000000. The
    // row names print it in decimal, so the last one reads 10.
    for (quint32 kind = 0x05; kind <= 0x0A; ++kind) {
        QTest::newRow(qPrintable(QStringLiteral("kv set kind %1").arg(kind)))
            << 6 << "kv_set" << (kind << 24) << cmd(10) << false;
        QTest::newRow(qPrintable(QStringLiteral("kv delete kind %1").arg(kind)))
            << 6 << "kv_delete" << (kind << 24) << QByteArray() << false;
    }
    QTest::newRow("kv set kind 6 teacher") << 9 << "kv_set" << 0x06000000u << cmd(10) << true;
    // Courseware keys are the teacher's, the assistant's and the board holder's.
    QTest::newRow("kv set kind 0 student") << 6 << "kv_set" << 0x00000001u << cmd(5) << false;
    QTest::newRow("kv set kind 0 assistant") << 12 << "kv_set" << 0x00000001u << cmd(5) << true;
    // For object keys the creator named in the record must be the student who sends it.
    // Overwriting or deleting is then judged by who made the object already stored, so a record
    // naming the sender does not help against the teacher's key.
    QTest::newRow("kv object own") << 6 << "kv_set" << 0x64000009u << boardRecord(kStudent, 9) << true;
    QTest::newRow("kv object names other") << 6 << "kv_set" << 0x64000009u << boardRecord(kTeacher, 9) << false;
    QTest::newRow("kv object no creator") << 6 << "kv_set" << 0x64000009u << cmd(5) << false;
    // 0x64000005 holds the teacher's object in every row.
    QTest::newRow("kv object overwrite other") << 6 << "kv_set" << 0x64000005u << boardRecord(kStudent) << false;
    QTest::newRow("kv object delete other") << 6 << "kv_delete" << 0x64000005u << QByteArray() << false;
    QTest::newRow("kv object delete other, assistant") << 12 << "kv_delete" << 0x64000005u << QByteArray() << true;
    // Deleting a key that holds nothing is allowed, and the others are still notified of it.
    QTest::newRow("kv object delete free key") << 6 << "kv_delete" << 0x64000010u << QByteArray() << true;

    // A student may erase only what carries its own uid as the author, while the teacher may erase
    // anyone's. The record one byte short is refused although its author bytes are complete.
    QTest::newRow("erase own") << 6 << "graph" << 0u << eraseRecord(kStudent) << true;
    QTest::newRow("erase other") << 6 << "graph" << 0u << eraseRecord(kTeacher) << false;
    QTest::newRow("erase short") << 6 << "graph" << 0u << eraseRecord(kStudent).left(11) << false;
    QTest::newRow("erase other, teacher") << 9 << "graph" << 0u << eraseRecord(kStudent) << true;
    QTest::newRow("segment") << 6 << "graph" << 0u << segment('x') << true;
}

// Makes the one attempt the row describes, then looks at it from three places: the error the actor
// got, the callback the teacher got, and the state a participant joining afterwards receives.
void TestRoom::refusals()
{
    QFETCH(int, identity);
    QFETCH(QString, channel);
    QFETCH(quint32, key);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, allowed);

    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    RoomPuppet actor(room, kStudent, identity);
    QVERIFY(teacher.join());
    // Stored before the actor joins, so the rows that overwrite or delete another's object have
    // something to hit, and the actor meets it as part of the full state.
    QCOMPARE(teacher.kvSet(0x64000005, boardRecord(kTeacher)), 0);
    QVERIFY(actor.join());

    // Stays at -2 if a row names a channel that none of the branches knows, so a mistyped row
    // fails at the comparison with 0 below instead of passing unnoticed.
    int result = -2;
    QString expected;
    if (channel == "state") {
        result = actor.setState(3, kTeacher, MultiSdk::mic);
        expected = "on_user_mic_state_change";
    } else if (channel == "ctrl") {
        result = actor.sendCtrl(0, 0, bytes);
        expected = "on_ctrl_message";
    } else if (channel == "chat") {
        result = actor.sendChat(0, 0, bytes, 0);
        expected = "on_chat_message";
    } else if (channel == "kv_set") {
        result = actor.kvSet(key, bytes);
        expected = "on_kv_op_notify";
    } else if (channel == "kv_delete") {
        result = actor.kvDelete(key);
        expected = "on_kv_op_notify";
    } else if (channel == "graph") {
        result = actor.sendGraph(1, bytes);
        expected = "on_graph_data";
    }
    // Refused attempts return 0 too, because the verdict is the room's and comes later.
    QCOMPARE(result, 0);

    // The actor is settled first: then the room has dealt with the attempt, and settling the
    // teacher brings in whatever was passed on.
    QVERIFY(actor.settle());
    QVERIFY(teacher.settle());
    // Settled: the room answered everything before those markers.
    QCOMPARE(actor.records("on_error").size(), allowed ? 0 : 1);
    if (!allowed)
        QCOMPARE(actor.records("on_error").first().args.value(0), 900);
    // The teacher's own kvSet is not echoed to it, so a callback counted here can only come from
    // the actor.
    QCOMPARE(teacher.records(expected).size(), allowed ? 1 : 0);

    // A refusal changes nothing: a late joiner sees the room as it was.
    RoomPuppet late(room, kThird, 6);
    QVERIFY(late.join());
    // A map makes the comparison independent of the order in which the keys arrive.
    QMap<qint64, QByteArray> kv;
    for (const RoomRecord &r : late.records("on_kv_sync_notify")) {
        if (!isEnd(r))
            kv.insert(r.args.value(1), r.data);
    }
    // One is taken off for the end marker, which is sent even when nothing is stored.
    const int graphs = late.records("on_graph_sync_data").size() - 1;
    MultiSdk::UserInfo info;
    QCOMPARE(late.frame()->get_user(kTeacher, &info), 0);
    // After a refusal the late joiner must see exactly the teacher's object, no drawings and no
    // state bits. After an allowed attempt only the part that its channel touches is checked.
    if (!allowed) {
        QCOMPARE(kv, (QMap<qint64, QByteArray>{{0x64000005, boardRecord(kTeacher)}}));
        QCOMPARE(graphs, 0);
        QCOMPARE(info.state_bits, 0u);
    } else if (channel == "kv_set") {
        QCOMPARE(kv.value(key), bytes);
    } else if (channel == "kv_delete") {
        QVERIFY(!kv.contains(key));
    } else if (channel == "graph") {
        QCOMPARE(graphs, 1);
    } else if (channel == "state") {
        QCOMPARE(info.state_bits, unsigned(MultiSdk::mic));
    }
}

// Sends 200 numbered messages, alternating between two channels, and checks that they arrive as
// one sequence on a single thread that is not the test's.
void TestRoom::callbacksOffTestThreadInOrder()
{
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    RoomPuppet student(room, kStudent, 6);
    QVERIFY(teacher.join());
    QVERIFY(student.join());

    // Queries from inside a callback are answered (no lock is held while the sink runs).
    std::atomic<int> nestedOk{0};
    MultiSdk::IZoneFrame *frame = student.frame();
    student.sink().onRecord = [&](const RoomRecord &r) {
        MultiSdk::UserInfo info;
        if (r.name == QLatin1String("on_ctrl_message") && frame->get_user(quint32(r.args.value(0)), &info) == 0
            && info.uid == kTeacher)
            ++nestedOk;
    };
    constexpr int kCount = 200;
    // Even numbers go out as key sets and odd ones as control messages, 100 of each. All sets hit
    // the same key, yet each is relayed, so none may be merged with the next.
    for (int i = 0; i < kCount; ++i) {
        if (i % 2)
            QCOMPARE(teacher.sendCtrl(0, 0, QByteArray::number(i)), 0);
        else
            QCOMPARE(teacher.kvSet(0x00000001, QByteArray::number(i)), 0);
    }
    // The last number, 199, is odd and so a control message. Once it has arrived, an ordered
    // delivery has brought everything before it.
    QVERIFY(student.waitFor("on_ctrl_message", [&](const RoomRecord &r) {
        return r.data == QByteArray::number(kCount - 1);
    }));
    QVERIFY(student.settle());
    // The handler refers to local variables, so it is taken off once the messages are through.
    student.sink().onRecord = nullptr;

    int next = 0;
    const std::thread::id worker = student.records().first().thread;
    QVERIFY(worker != std::this_thread::get_id());
    // Every record must come from the same thread, but only the two numbered kinds take part in
    // the sequence.
    for (const RoomRecord &r : student.records()) {
        QVERIFY(r.thread == worker);
        if (r.name == QLatin1String("on_ctrl_message") || r.name == QLatin1String("on_kv_op_notify")) {
            QCOMPARE(r.data, QByteArray::number(next));
            ++next;
        }
    }
    QCOMPARE(next, kCount);
    // The nested query runs for control messages only, hence half of the count.
    QCOMPARE(nestedOk.load(), kCount / 2);
    // Each room object has its own thread.
    QVERIFY(teacher.records().first().thread != worker);
    // The sender's own sets never come back to it.
    QVERIFY(teacher.settle());
    QVERIFY(teacher.records("on_kv_op_notify").isEmpty());
    QVERIFY(teacher.records("on_ctrl_message").isEmpty());
}

// Follows camera pictures from the teacher's frame to its own filter and to the student's. The
// local filter sees every accepted picture, the remote one only those sent while the camera is
// started.
void TestRoom::videoFramesAndMicLevels()
{
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9);
    RoomPuppet student(room, kStudent, 6);
    FrameCatcher local;
    FrameCatcher remote;
    QCOMPARE(teacher.frame()->set_local_video_filter(&local), 0);
    QCOMPARE(student.frame()->add_remote_video_filter(&remote), 0);

    // Sized for a 5 by 3 picture with padded rows: luma is 3 rows of 6 bytes, and chroma, at half
    // size rounded up, is 2 rows of 4.
    std::vector<unsigned char> y(6 * 3, 0x51), u(4 * 2, 0x80), v(4 * 2, 0x90);
    MultiSdk::VideoFrame picture;
    picture.y = y.data();
    picture.u = u.data();
    picture.v = v.data();
    picture.width = 5;
    picture.height = 3;
    picture.stride_y = 6;
    picture.stride_u = 4;
    picture.stride_v = 4;
    picture.reserved = 77;

    // Before joining only the local camera check sees it.
    QCOMPARE(zedur::feed_local_camera(teacher.frame(), 2, picture), 0);
    QVERIFY(local.waitCount(1));
    QVERIFY(teacher.join());
    QVERIFY(student.join());
    // Only the pictures of a camera that sends reach the others.
    QCOMPARE(zedur::feed_local_camera(teacher.frame(), 0, picture), 0);
    // The local filter's second picture. That this one did not travel shows later, when the
    // student's filter holds exactly one.
    QVERIFY(local.waitCount(2));
    QCOMPARE(teacher.frame()->start_camera_video(0, 0, 5, 3, 16, 9), 0);
    // Assigning the same number of bytes keeps the vector's storage, so picture.y still points at
    // it. The new value also tells the next picture from the earlier ones.
    y.assign(y.size(), 0x52); // the room took its own copy
    QCOMPARE(zedur::feed_local_camera(teacher.frame(), 0, picture), 0);
    QVERIFY(remote.waitCount(1));
    QVERIFY(local.waitCount(3));
    {
        std::lock_guard<std::mutex> guard(remote.lock);
        QCOMPARE(remote.seen.size(), size_t(1));
        QCOMPARE(remote.seen[0].uid, kTeacher);
        QCOMPARE(remote.seen[0].picId, 0);
        QCOMPARE(remote.seen[0].width, 5);
        // 18 bytes are 3 rows of 6, so the padding and the stride came through unchanged.
        QCOMPARE(remote.seen[0].y, QByteArray(18, 0x52));
    }
    QCOMPARE(student.frame()->remove_remote_video_filter(&remote), 0);
    // A filter that is no longer registered cannot be removed again.
    QCOMPARE(student.frame()->remove_remote_video_filter(&remote), -1);
    // The camera is still started, so the only thing that keeps this picture from the catcher is
    // the removal above.
    QCOMPARE(zedur::feed_local_camera(teacher.frame(), 0, picture), 0);
    QVERIFY(student.settle());
    {
        std::lock_guard<std::mutex> guard(remote.lock);
        QCOMPARE(remote.seen.size(), size_t(1));
    }
    MultiSdk::VideoFrame broken = picture;
    // A row of 2 bytes cannot hold 5 pixels, so the picture is refused when it is fed.
    broken.stride_y = 2;
    QCOMPARE(zedur::feed_local_camera(teacher.frame(), 0, broken), -1);

    // The level set on the student's frame can be read there as its own and on the teacher's frame
    // under the student's uid. An unknown uid reads as 0.
    QCOMPARE(zedur::set_local_mic_level(student.frame(), 1234), 0);
    QCOMPARE(student.frame()->get_mic_level(), quint16(1234));
    QCOMPARE(teacher.frame()->get_user_mic_level(kStudent), quint16(1234));
    QCOMPARE(teacher.frame()->get_user_mic_level(999), quint16(0));
    // The catchers were declared after the puppets and so are destroyed before them; the frame
    // must not keep a pointer to this one.
    teacher.frame()->set_local_video_filter(nullptr);
}

// In this setup no audio or video hardware is offered: counts are 0, and whatever would need a
// device returns -1 rather than blocking or pretending to work.
void TestRoom::noDevices()
{
    RoomPuppet p(freshRoom(), kTeacher, 9);
    MultiSdk::IZoneFrame *f = p.frame();
    char name[128] = {};
    QCOMPARE(f->get_mic_count(), 0);
    QCOMPARE(f->get_camera_count(), 0);
    QCOMPARE(f->get_mic_name(0, name), -1);
    QCOMPARE(f->select_camera("cam", 3), -1);
    QCOMPARE(f->get_current_mic(), -1);
    QCOMPARE(f->open_local_mic(), -1);
    QCOMPARE(f->start_mic_test(1), -1);
    QCOMPARE(f->pre_open_camera(), -1);
    QVERIFY(!f->open_replay_file(nullptr));
    // A second init is refused; join without init is refused.
    RoomRecordingSink other;
    // The puppet's frame was initialised when the puppet was made, so this is the second init.
    QCOMPARE(f->init(&other, nullptr, nullptr, 1, nullptr, std::string()), -1);
    MultiSdk::IZoneFrame *bare = MultiSdk::create_zone_frame();
    MultiSdk::JoinParameters params;
    params.uid = 1;
    params.room_id = 1;
    // The parameters form a valid join, ticket included, so the missing init is the only reason
    // left to refuse it. Here join_room itself returns -1, as there is no sink to send a result
    // to.
    params.room_data = RoomPuppet::roomData(1, 1, 9).toStdString();
    QCOMPARE(bare->join_room(&params), -1);
    MultiSdk::destroy_zone_frame(bare);
}

// The guiless main creates a QCoreApplication, so these tests run without a display. The moc file
// is included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestRoom)
#include "tst_room.moc"
