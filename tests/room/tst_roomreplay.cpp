/*
 * Exercises recording a live room to a file and playing that file back through a reader, and
 * checks the callbacks the viewer receives. Recordings come either from puppets acting out a short
 * class or from a timeline built in memory and encoded to disk, which gives exact times to test
 * against. Each playback runs through a RoomPuppet whose frame opens the file; its callbacks
 * arrive on another thread and are kept as numbered records. The tests therefore wait for a record
 * or drain the callbacks before they look, and use the sequence numbers to tell what came before
 * an answer from what came after.
 */
#include "replayfile.h"
#include "roompuppet.h"
#include "roomrecords.h"
#include "zoneframefeed.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <optional>

namespace {

constexpr quint32 kTeacher = 100;
constexpr quint32 kStudent = 200;
// The one who watches. This id takes part in no recorded class or hand-made timeline, so user
// records seen during playback concern the teacher or the student.
constexpr quint32 kViewer = 88888888;
constexpr quint32 kMetaKey = 0x0100000A;

// Gives a new room number on each call, 7001 first. The counter is shared by the test functions of
// one run, so a room or recording left by one cannot mix with the next.
quint32 freshRoom()
{
    static quint32 next = 7000;
    return ++next;
}

// Builds a message body as compact JSON. QJsonObject keeps its keys sorted, so the same arguments
// give the same bytes, and a test can compare played-back data with a second call to this
// function.
QByteArray cmd(int type, const QJsonObject &data = {})
{
    return QJsonDocument(QJsonObject{{"ver", 1}, {"type", type}, {"to_uid", 0}, {"data", data}})
        .toJson(QJsonDocument::Compact);
}

// Fills the open request for a viewer outside any room, hence room 0. Both the replay flag and the
// path are needed: recordingControls clears the flag and gets no reader for a readable file.
MultiSdk::ReplayParameters replayParams(const QString &path)
{
    MultiSdk::ReplayParameters p;
    // The cast assigns only the join part of the record. The replay fields are not touched by it
    // and are set one by one below.
    static_cast<MultiSdk::JoinParameters &>(p) = RoomPuppet::joinParameters(0, kViewer, 3, QStringLiteral("v"), 0);
    p.uid = kViewer;
    p.replay = 1;
    p.replay_file_path = QFile::encodeName(path).toStdString();
    return p;
}

// Finds the first record with this name that also passes match, or any with the name when match is
// empty. Gives -1 when there is none, which makes a chain of "less than" checks fail instead of
// passing over a missing record.
int indexOf(const QList<RoomRecord> &all, const QString &name, const std::function<bool(const RoomRecord &)> &match = {})
{
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).name == name && (!match || match(all.at(i))))
            return i;
    }
    return -1;
}

// A timeline made by hand, for the timing cases.
zedur::ReplayTimeline handMade(quint32 durationMs)
{
    // One teacher is present from the start and one chat falls at half the duration: a length of
    // 3500 puts it at 1750, a length of 10000 at 5000. The tests rely on that midpoint.
    zedur::ReplayTimeline t;
    t.startTs = 1700000000;
    t.durationMs = durationMs;
    MultiSdk::UserInfo teacher;
    teacher.uid = kTeacher;
    teacher.identity = 9;
    t.users.push_back(teacher);
    zedur::ReplayEntry chat;
    chat.timeMs = durationMs / 2;
    chat.event.kind = zedur::RoomEvent::Chat;
    chat.event.a = kTeacher;
    chat.event.data = cmd(1, {{"msg", "half"}});
    t.events.push_back(chat);
    return t;
}

// Encodes the timeline into hand.rec in dir and gives its path, or an empty string when opening or
// writing fails. The file is closed as f goes out of scope, so its bytes are on disk before the
// caller opens it.
QString writeHandMade(const QTemporaryDir &dir, const zedur::ReplayTimeline &t)
{
    const QString path = dir.filePath(QStringLiteral("hand.rec"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(zedur::encodeReplay(t)) < 0)
        return QString();
    return path;
}

} // namespace

// Qt Test runs the private slots in the order declared. None depends on another: each makes its
// own temporary folder and its own puppets.
class TestRoomReplay : public QObject
{
    Q_OBJECT

private slots:
    void recordedClassPlaysBackInOrder();
    void seekGivesTheStateAtThePosition();
    void positionsPauseAndSpeed();
    void heldClockAndRefusedSeek();
    // Not a test by itself: Qt Test calls it for the rows, then runs the slot of the same name
    // without the suffix once per row.
    void unreadableFilesGiveNoReader_data();
    void unreadableFilesGiveNoReader();
    void recordingControls();
};

void TestRoomReplay::recordedClassPlaysBackInOrder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9, QStringLiteral("老师"));
    QVERIFY(teacher.join());
    QCOMPARE(teacher.kvSet(0x02000000, cmd(6, {{"max_id", 10}})), 0); // before the recording: initial state
    QVERIFY(zedur::start_room_recording(room));
    // Taken just after the start, in whole seconds, so the recorded start time may differ by a
    // rounding step; the check further down allows two seconds either way.
    const qint64 startedAbout = QDateTime::currentSecsSinceEpoch();

    RoomPuppet student(room, kStudent, 6);
    QVERIFY(student.join());
    QCOMPARE(teacher.kvSet(kMetaKey, cmd(4, {{"cw_id", 10}})), 0); // alone or not, the room records it
    QCOMPARE(teacher.sendGraph(1, segment('a')), 0);
    QCOMPARE(teacher.sendGraph(0, segment('p')), 0);
    QCOMPARE(teacher.sendChat(0, 1, cmd(1, {{"uid", qint64(kTeacher)}, {"msg", "hello"}}), 0), 0);
    QCOMPARE(teacher.sendCtrl(0, 1, cmd(2, {{"uid", qint64(kTeacher)}})), 0);
    QCOMPARE(teacher.sendCtrl(kStudent, 1, cmd(2, {{"uid", qint64(kTeacher)}})), 0); // to one: not recorded
    QCOMPARE(student.leave(), 0);
    // The leave has to reach the room before the recording stops, or the file would lack the event
    // that the order check ends on.
    QVERIFY(teacher.waitFor("on_del_user"));
    const QString path = dir.filePath(QStringLiteral("c1.rec"));
    QVERIFY(zedur::stop_room_recording(room, QFile::encodeName(path).toStdString()));
    // The first stop ended the recording, so a second one for the same room has nothing to write
    // and fails.
    QVERIFY(!zedur::stop_room_recording(room, QFile::encodeName(path).toStdString()));

    RoomPuppet viewer(0, kViewer, 3);
    MultiSdk::ReplayParameters params = replayParams(path);
    MultiSdk::IReplayReader *reader = viewer.frame()->open_replay_file(&params);
    QVERIFY(reader);
    // Playback runs in real time here, so this waits out the length of the recorded class. After
    // this notice the list of records holds the whole run and can be checked at rest.
    QVERIFY(viewer.waitFor("on_rep_finished_notify", {}, 20000));
    QCOMPARE(reader->state(), int(MultiSdk::IReplayReader::state_finished));

    const QList<RoomRecord> all = viewer.records();
    QVERIFY(!all.isEmpty());
    // Every callback must come on one and the same thread, and that thread is not the test's.
    const std::thread::id worker = all.first().thread;
    QVERIFY(worker != std::this_thread::get_id());
    for (const RoomRecord &r : all)
        QVERIFY(r.thread == worker);

    // Reading progress counts per mille: it has to end on 1000, and the notice that the file is
    // read follows it.
    const QList<RoomRecord> reading = viewer.records("on_rep_reading");
    QCOMPARE(reading.last().args.value(0), 1000);
    const auto read = viewer.waitFor("on_rep_read_notify");
    QVERIFY(read);
    // The two values are the duration in milliseconds and the start time in seconds since the
    // epoch.
    QVERIFY(read->args.value(0) >= 0);
    QVERIFY(qAbs(read->args.value(1) - startedAbout) <= 2);
    QVERIFY(read->seq > reading.last().seq);

    // The start state: the teacher and the key set before the recording.
    const int firstAdd = indexOf(all, "on_add_user");
    QCOMPARE(all.at(firstAdd).user.uid, kTeacher);
    // Looking the entry up by index also needs it to exist. With kvEntry at 0 or above, each later
    // index in the chain must be positive, so an event that was not played, at -1, breaks the
    // chain.
    const int kvEntry = indexOf(all, "on_kv_sync_notify");
    QCOMPARE(all.at(kvEntry).args.value(1), 0x02000000);

    // Then the class as it went, in its order; the message to one participant is not there.
    const int joined = indexOf(all, "on_add_user", [](const RoomRecord &r) { return r.user.uid == kStudent; });
    const int kv = indexOf(all, "on_kv_op_notify", [](const RoomRecord &r) { return r.args.value(1) == kMetaKey; });
    const int kept = indexOf(all, "on_graph_data", [](const RoomRecord &r) { return r.data == segment('a'); });
    const int pointer = indexOf(all, "on_graph_data", [](const RoomRecord &r) { return r.data == segment('p'); });
    const int chat = indexOf(all, "on_chat_message");
    const int ctrl = indexOf(all, "on_ctrl_message");
    const int left = indexOf(all, "on_del_user", [](const RoomRecord &r) { return r.user.uid == kStudent; });
    const int finished = indexOf(all, "on_rep_finished_notify");
    QVERIFY(kvEntry < joined);
    QVERIFY(joined < kv && kv < kept && kept < pointer && pointer < chat && chat < ctrl && ctrl < left
            && left < finished);
    QCOMPARE(all.at(kv).data, cmd(4, {{"cw_id", 10}}));
    QCOMPARE(all.at(chat).args.value(0), qint64(kTeacher));
    QCOMPARE(all.at(chat).data, cmd(1, {{"uid", qint64(kTeacher)}, {"msg", "hello"}}));
    // Two control messages were sent while recording; the one addressed to the student alone must
    // not show up as a second record.
    QCOMPARE(viewer.records("on_ctrl_message").size(), 1);
    // Nothing of a live join: the viewer is in no room.
    QCOMPARE(viewer.records("on_connect_notify").size(), 0);
    QCOMPARE(viewer.frame()->leave_room(), 0);
}

// Seeks forward, back after the end, and past the end in a 4000 ms timeline, and checks that each
// time the viewer gets the users, keys and graphs as they stand at that position rather than the
// events leading up to it.
void TestRoomReplay::seekGivesTheStateAtThePosition()
{
    QTemporaryDir dir;
    zedur::ReplayTimeline t = handMade(4000);
    zedur::ReplayEntry set;
    set.timeMs = 1000;
    set.event.kind = zedur::RoomEvent::KvOp;
    set.event.a = MultiSdk::kv_op_set;
    set.event.b = kMetaKey;
    set.event.data = cmd(4);
    zedur::ReplayEntry graphKept = set;
    // The copy keeps the time of 1000, while a fresh event drops the key operation's fields so
    // that none of them leaks into the graph record.
    graphKept.event = zedur::RoomEvent();
    graphKept.event.kind = zedur::RoomEvent::Graph;
    graphKept.event.a = kTeacher;
    graphKept.event.b = 1;
    graphKept.event.data = segment('k');
    // Differs from the kept record in b, 0 instead of 1, and in its data. That value decides
    // whether a graph is part of the state after a seek.
    zedur::ReplayEntry graphPassing = graphKept;
    graphPassing.event.b = 0;
    graphPassing.event.data = segment('p');
    zedur::ReplayEntry joined;
    joined.timeMs = 1500;
    joined.event.kind = zedur::RoomEvent::AddUser;
    joined.event.user.uid = kStudent;
    joined.event.user.identity = 6;
    zedur::ReplayEntry micOn = joined;
    micOn.event = zedur::RoomEvent();
    micOn.event.kind = zedur::RoomEvent::UserState;
    micOn.event.a = kStudent;
    micOn.event.b = MultiSdk::mic;
    micOn.event.c = 1;
    zedur::ReplayEntry removed = set;
    removed.timeMs = 3000;
    removed.event.a = MultiSdk::kv_op_delete;
    removed.event.data.clear();
    // Listed in time order: three at 1000, two at 1500, the chat at 2000, the delete at 3000. The
    // new list is built in full before it replaces the old one, so reading the chat out of
    // t.events here is sound.
    t.events = {set, graphKept, graphPassing, joined, micOn, t.events.front(), removed};
    const QString path = writeHandMade(dir, t);
    QVERIFY(!path.isEmpty());

    RoomPuppet viewer(0, kViewer, 3);
    MultiSdk::ReplayParameters params = replayParams(path);
    MultiSdk::IReplayReader *reader = viewer.frame()->open_replay_file(&params);
    QVERIFY(reader);
    QVERIFY(viewer.waitFor("on_rep_read_notify"));

    // The answer first, then the end of the state that follows it (the start's own state may
    // still be on its way when the seek is asked).
    // Gives the answer, none when the seek was refused or its state never ended.
    const auto seekTo = [&](quint32 ms) -> std::optional<RoomRecord> {
        viewer.clear();
        if (reader->seek(ms) != 0)
            return std::nullopt;
        const auto answer = viewer.waitFor("on_rep_seek_notify");
        if (!answer)
            return std::nullopt;
        // Only an end marker after the answer counts. One from the start state could arrive after
        // the clear and would end the wait before the sought state is there.
        const int at = answer->seq;
        if (!viewer.waitFor("on_graph_sync_data",
                            [at](const RoomRecord &r) { return r.seq > at && r.args.value(0) == MultiSdk::sync_end; }))
            return std::nullopt;
        return answer;
    };
    // Playback goes on until the seek is taken: what counts comes from its answer on.
    const auto answer = seekTo(2000);
    QVERIFY(answer);
    QCOMPARE(answer->args.value(0), 0);
    const int from = answer->seq;
    // The seek's progress comes before its answer, from its start to its end (per mille).
    QList<qint64> seeking;
    for (const RoomRecord &r : viewer.records(QStringLiteral("on_rep_seeking"))) {
        QVERIFY(r.seq < from);
        seeking << r.args.value(0);
    }
    QCOMPARE(seeking, (QList<qint64>{0, 1000}));
    // Picks the records that came after the answer. Those between the clear and the answer may
    // belong to the start state or to playback still running, and would spoil the counts.
    const auto after = [&](const char *name) {
        QList<RoomRecord> out;
        for (const RoomRecord &r : viewer.records(QString::fromLatin1(name)))
            if (r.seq > from)
                out << r;
        return out;
    };
    QList<RoomRecord> users = after("on_add_user");
    // The join and the microphone change, both at 1500, are folded together: the student is added
    // once, with the bit already set, next to the teacher from the start.
    QCOMPARE(users.size(), 2);
    QCOMPARE(users.at(1).user.uid, kStudent);
    QCOMPARE(users.at(1).user.state_bits, quint32(MultiSdk::mic));
    // One entry for the key set at 1000 and one end marker. These are counted as soon as the graph
    // end has come, so the keys must be sent before the graphs end.
    QList<RoomRecord> kv = after("on_kv_sync_notify");
    QCOMPARE(kv.size(), 2);
    QCOMPARE(kv.first().args.value(1), qint64(kMetaKey));
    QList<RoomRecord> graphs = after("on_graph_sync_data");
    QCOMPARE(graphs.size(), 2); // the kept record and the end; the passing one is gone
    QCOMPARE(graphs.first().data, segment('k'));
    // From there the reader plays on: the chat at 2000 is already in the past, the delete is not.
    QVERIFY(viewer.waitFor("on_kv_op_notify", [](const RoomRecord &r) { return r.args.value(0) == 2; }, 20000));
    QVERIFY(viewer.waitFor("on_rep_finished_notify", {}, 20000));
    QCOMPARE(viewer.records("on_chat_message").size(), 0);

    // A seek after the end leaves the end; before the first change the key is not there.
    QVERIFY(seekTo(500));
    QCOMPARE(reader->state() == MultiSdk::IReplayReader::state_playing
                 || reader->state() == MultiSdk::IReplayReader::state_finished,
             true);
    // The lone record is the end marker, as the key is set only at 1000; the lone user is the
    // teacher, as the student joins at 1500. No filter by answer is needed because playback had
    // finished before this seek.
    QCOMPARE(viewer.records("on_kv_sync_notify").size(), 1);
    QCOMPARE(viewer.records("on_add_user").size(), 1);
    // Past the duration is the end.
    QVERIFY(seekTo(99999));
    QVERIFY(viewer.records("on_kv_sync_notify").size() == 1);
    QVERIFY(viewer.waitFor("on_rep_playing", [](const RoomRecord &r) { return r.args.value(0) == 4000; }));
}

void TestRoomReplay::positionsPauseAndSpeed()
{
    QTemporaryDir dir;
    const QString path = writeHandMade(dir, handMade(3500));
    RoomPuppet viewer(0, kViewer, 3);
    MultiSdk::ReplayParameters params = replayParams(path);
    MultiSdk::IReplayReader *reader = viewer.frame()->open_replay_file(&params);
    QVERIFY(reader);
    const auto read = viewer.waitFor("on_rep_read_notify");
    QVERIFY(read);
    QCOMPARE(read->args, (QList<qint64>{3500, 1700000000}));

    // Speeds must be finite, above 0 and at most 16: 16.5 is turned down here, while 16.0 is
    // accepted below.
    for (float bad : {0.0f, -1.0f, 16.5f, std::nanf(""), INFINITY})
        QCOMPARE(reader->set_speed(bad), -1);
    // Waits until positions are being reported, so that the pause meets a reader that is playing.
    // Pausing twice, resuming twice and pausing after the end are all refused with -1.
    QVERIFY(viewer.waitFor("on_rep_playing"));
    QCOMPARE(reader->pause(), 0);
    QCOMPARE(reader->state(), int(MultiSdk::IReplayReader::state_paused));
    QCOMPARE(reader->pause(), -1);
    QCOMPARE(reader->set_speed(16.0f), 0); // taken while paused, used on resume
    QCOMPARE(reader->resume(), 0);
    QCOMPARE(reader->resume(), -1);
    QCOMPARE(reader->state(), int(MultiSdk::IReplayReader::state_playing));
    QVERIFY(viewer.waitFor("on_rep_finished_notify", {}, 20000));
    QCOMPARE(reader->pause(), -1);

    // One notice a second of the recording and one at its end, rising.
    QList<qint64> positions;
    for (const RoomRecord &r : viewer.records("on_rep_playing"))
        positions << r.args.value(0);
    QCOMPARE(positions.last(), 3500);
    for (int i = 1; i < positions.size(); ++i)
        QVERIFY(positions.at(i) > positions.at(i - 1));
    // Whole seconds are compared, not exact positions: at speed 16 the clock moves in coarse
    // steps, and a notice at 1016, say, still stands for second 1.
    for (int s = 1; s <= 3; ++s)
        QVERIFY(std::any_of(positions.begin(), positions.end(), [s](qint64 p) { return p / 1000 == s; }));
    QCOMPARE(viewer.records("on_chat_message").size(), 1);
    QVERIFY(viewer.records("on_chat_message").first().seq < viewer.records("on_rep_finished_notify").first().seq);
}

void TestRoomReplay::heldClockAndRefusedSeek()
{
    QTemporaryDir dir;
    const QString path = writeHandMade(dir, handMade(10000));
    RoomPuppet viewer(0, kViewer, 3);
    // Both controls act on an open reader, so they fail before the file is opened.
    QVERIFY(!zedur::hold_replay_clock(viewer.frame(), true));
    QVERIFY(!zedur::refuse_next_seek(viewer.frame(), 7));
    MultiSdk::ReplayParameters params = replayParams(path);
    MultiSdk::IReplayReader *reader = viewer.frame()->open_replay_file(&params);
    QVERIFY(reader);
    QVERIFY(viewer.waitFor("on_rep_read_notify"));
    // The clock can be advanced by hand only while it is held; running freely, it refuses the
    // step.
    QVERIFY(!zedur::advance_replay_clock(viewer.frame(), 1000));

    // Held, the clock moves by the test's steps alone: from a seek to 0, one notice per step.
    QVERIFY(zedur::hold_replay_clock(viewer.frame(), true));
    viewer.clear();
    QCOMPARE(reader->seek(0), 0);
    const auto atZero = viewer.waitFor("on_rep_seek_notify");
    QVERIFY(atZero);
    // The start's own notices may come before the answer; the seek's notice at 0 comes after it.
    QVERIFY(viewer.waitFor("on_rep_playing", [&atZero](const RoomRecord &r) {
        return r.seq > atZero->seq && r.args.value(0) == 0;
    }));
    // Lets callbacks still on their way arrive before the clear, so that the lists below hold
    // nothing but what the steps cause.
    QVERIFY(zedur::drain_callbacks(viewer.frame()));
    viewer.clear();
    const auto positions = [&viewer] {
        QList<qint64> out;
        for (const RoomRecord &r : viewer.records("on_rep_playing"))
            out << r.args.value(0);
        return out;
    };
    // A step of 2500 gives one notice at 2500 and none at 1000 or 2000. The chat at 5000 comes
    // with the second step, as an event due exactly at the new position is played.
    QVERIFY(zedur::advance_replay_clock(viewer.frame(), 2500));
    QVERIFY(zedur::drain_callbacks(viewer.frame()));
    QCOMPARE(positions(), QList<qint64>{2500});
    QVERIFY(viewer.records("on_chat_message").isEmpty());
    QVERIFY(zedur::advance_replay_clock(viewer.frame(), 2500));
    QVERIFY(zedur::drain_callbacks(viewer.frame()));
    QCOMPARE(positions(), (QList<qint64>{2500, 5000}));
    QCOMPARE(viewer.records("on_chat_message").size(), 1);

    // A refused seek is answered with its result alone, and the reader plays on where it was.
    QVERIFY(!zedur::refuse_next_seek(viewer.frame(), 0));
    QVERIFY(zedur::refuse_next_seek(viewer.frame(), 7));
    viewer.clear();
    // The call itself still gives 0, since the request is accepted; the refusal arrives later in
    // the notice.
    QCOMPARE(reader->seek(9000), 0);
    const auto answer = viewer.waitFor("on_rep_seek_notify");
    QVERIFY(answer);
    QCOMPARE(answer->args.value(0), 7);
    QVERIFY(zedur::advance_replay_clock(viewer.frame(), 1000));
    QVERIFY(zedur::drain_callbacks(viewer.frame()));
    // 5000 plus the step of 1000. Had the seek to 9000 gone through, the position would be 10000.
    QCOMPARE(positions(), QList<qint64>{6000});
    QVERIFY(viewer.records("on_kv_sync_notify").isEmpty());
    QVERIFY(viewer.records("on_rep_seeking").isEmpty());
    // Only that one seek: the next is taken.
    QCOMPARE(reader->seek(9000), 0);
    // The records were not cleared since the refusal, so the match on 0 is needed to skip the
    // answer that carried 7.
    const auto taken = viewer.waitFor("on_rep_seek_notify", [](const RoomRecord &r) { return r.args.value(0) == 0; });
    QVERIFY(taken);

    // Released, it runs on by itself to the end.
    QVERIFY(zedur::hold_replay_clock(viewer.frame(), false));
    QVERIFY(viewer.waitFor("on_rep_finished_notify", {}, 10000));
}

void TestRoomReplay::unreadableFilesGiveNoReader_data()
{
    QTest::addColumn<QByteArray>("bytes"); // written to the file; "<none>" for no file, "<dir>" for a folder
    // The valid bytes that most rows damage in one place, so that a refusal is due to that one
    // change.
    const QByteArray good = zedur::encodeReplay(handMade(1000));
    QTest::newRow("no file") << QByteArray("<none>");
    QTest::newRow("a folder") << QByteArray("<dir>");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("other magic") << QByteArray("ZREX").append(good.mid(4));
    // Bytes 4 to 7 hold the version. The explicit length of 4 is needed because the literal
    // contains zero bytes, at which a plain conversion would stop.
    QTest::newRow("other version") << good.left(4).append(QByteArray("\0\0\0\2", 4)).append(good.mid(8));
    QTest::newRow("cut short") << good.left(good.size() - 1);
    QTest::newRow("trailing bytes") << QByteArray(good).append('x');
    QByteArray hugeCount = good;
    // Claims 4294967295 users where the file holds one, so the reader has to notice that the bytes
    // run out.
    hugeCount.replace(24, 4, QByteArray("\xff\xff\xff\xff", 4)); // the user count
    QTest::newRow("huge count") << hugeCount;
    zedur::ReplayTimeline late = handMade(1000);
    QByteArray lateBytes = zedur::encodeReplay(late);
    // The single event closes the file, so its start is found from the end: 25 bytes of fixed
    // fields, the time first, then the data. The new time, high byte first, is 4096, beyond the
    // duration of 1000.
    const int eventTime = lateBytes.size() - (4 + 1 + 16 + 4 + late.events.front().event.data.size());
    lateBytes.replace(eventTime, 4, QByteArray("\0\0\x10\0", 4)); // after the duration
    QTest::newRow("event after the end") << lateBytes;
}

void TestRoomReplay::unreadableFilesGiveNoReader()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.rec"));
    if (bytes == "<dir>") {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("x.rec")));
    } else if (bytes != "<none>") {
        // Empty bytes still create the file, which is what sets that row apart from the one with
        // no file. The block closes it before the viewer opens it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    RoomPuppet viewer(0, kViewer, 3);
    MultiSdk::ReplayParameters params = replayParams(path);
    // The failure shows at once as a null reader. Draining then makes sure no late callback is
    // missed before the records are found empty.
    QVERIFY(!viewer.frame()->open_replay_file(&params));
    QVERIFY(zedur::drain_callbacks(viewer.frame()));
    QVERIFY(viewer.records().isEmpty());
}

void TestRoomReplay::recordingControls()
{
    QTemporaryDir dir;
    const quint32 room = freshRoom();
    // Nobody has joined this room; a recording can start all the same. A second start for a room
    // already being recorded fails, and so does room 0.
    QVERIFY(zedur::start_room_recording(room));
    QVERIFY(!zedur::start_room_recording(room));
    QVERIFY(!zedur::start_room_recording(0));
    // A folder where the file should be: nothing written, and the recording is over.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.rec")));
    QVERIFY(!zedur::stop_room_recording(room, QFile::encodeName(dir.filePath("taken.rec")).toStdString()));
    // Starting again succeeds only because the failed stop above did end the earlier recording.
    QVERIFY(zedur::start_room_recording(room));
    const QString path = dir.filePath(QStringLiteral("empty.rec"));
    QVERIFY(zedur::stop_room_recording(room, QFile::encodeName(path).toStdString()));
    zedur::ReplayTimeline t;
    // A recording in which nothing happened still gives a valid file, with no users and no events.
    QVERIFY(zedur::readReplayFile(QFile::encodeName(path).toStdString(), &t));
    QVERIFY(t.users.empty() && t.events.empty());

    // The join record without the replay flag opens nothing.
    RoomPuppet viewer(0, kViewer, 3);
    MultiSdk::ReplayParameters params = replayParams(path);
    params.replay = 0;
    QVERIFY(!viewer.frame()->open_replay_file(&params));
}

// Runs under QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestRoomReplay)
#include "tst_roomreplay.moc"
