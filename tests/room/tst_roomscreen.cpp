// The room's screen channel, between puppets: who may hold it, what the others hear of a share,
// and which pictures of the shared screen reach them.
#include "roompuppet.h"
#include "zoneframefeed.h"

#include <QtTest>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

constexpr quint32 kTeacher = 100;
constexpr quint32 kStudent = 200;
constexpr quint32 kThird = 300;
// The picture id of the shared screen. The tests pass it to request_screen_share() and feed(), and
// it comes back as the first argument of the channel records, which is where isScreen() looks for
// it.
constexpr int kScreen = 1;

quint32 freshRoom()
{
    // Counts up across the tests and the rows of whoMayShare(), so the first room is 8101 and a
    // share or user left behind in one room cannot show up in the next.
    static quint32 next = 8100;
    return ++next;
}

// Counts the pictures of each id that reach a remote filter.
class PictureCounter : public MultiSdk::IRemoteVideoFilter
{
public:
    // Stores the sender and the picture id and ignores the pixels. The lock lets this run on a
    // thread other than the one that counts, and the notification wakes a waitFor() in progress.
    void on_remote_video(uint32_t uid, uint8_t picId, const MultiSdk::VideoFrame &) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_seen.push_back({uid, picId});
        m_added.notify_all();
    }
    // A snapshot that does not wait. A result of 0 means something only once a picture fed later
    // has arrived or the puppets have settled.
    int count(int picId) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        int n = 0;
        for (const auto &s : m_seen)
            n += s.second == picId ? 1 : 0;
        return n;
    }
    // Waits up to five seconds until at least n pictures with this id have been seen since the
    // counter was made, and returns false on timeout. More than n also satisfies it, so an exact
    // number needs count() afterwards.
    bool waitFor(int picId, int n)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        // The predicate runs with m_lock held. It counts for itself because count() would lock the
        // same non-recursive mutex a second time.
        return m_added.wait_for(guard, std::chrono::seconds(5), [&] {
            int k = 0;
            for (const auto &s : m_seen)
                k += s.second == picId ? 1 : 0;
            return k >= n;
        });
    }

private:
    // Mutable so that the const count() can take it. It guards m_seen, which the filter callback
    // writes and the test reads.
    mutable std::mutex m_lock;
    std::condition_variable m_added;
    std::vector<std::pair<quint32, int>> m_seen;
};

// Feeds one small picture as this participant's own. The result is 0 even when the picture reaches
// nobody, as before a capture starts, so delivery has to be checked at the receiver's filter.
int feed(RoomPuppet &p, int picId)
{
    const int w = 8, h = 4;
    // The chroma planes are halved both ways: 8 x 4 gives 32 bytes of y and 4 x 2 = 8 bytes each
    // of u and v, with strides 8, 4 and 4. The frame holds bare pointers, so these vectors must
    // live until the call returns.
    std::vector<uint8_t> y(size_t(w * h), 60), u(size_t(w * h / 4), 128), v(size_t(w * h / 4), 128);
    MultiSdk::VideoFrame f;
    f.y = y.data();
    f.u = u.data();
    f.v = v.data();
    f.width = w;
    f.height = h;
    f.stride_y = w;
    f.stride_u = w / 2;
    f.stride_v = w / 2;
    return zedur::feed_local_camera(p.frame(), static_cast<unsigned char>(picId), f);
}

// A record without arguments yields 0 here, which is the camera's picture id, so it is not taken
// for the screen's.
bool isScreen(const RoomRecord &r) { return r.args.value(0) == kScreen; }

// Every joiner also gets its camera channel (picture 0); these tests are about the screen's.
QList<RoomRecord> screenRecords(const RoomPuppet &p, const char *name)
{
    // Takes what has been recorded so far and does not wait. Tests that expect an empty list
    // mostly settle the puppets first, so that a stray record has had time to come in.
    QList<RoomRecord> out;
    for (const RoomRecord &r : p.records(QLatin1String(name)))
        if (isScreen(r))
            out.append(r);
    return out;
}

} // namespace

class TestRoomScreen : public QObject
{
    Q_OBJECT

private slots:
    // These tests feed the shared screen's pictures themselves.
    void initTestCase() { zedur::set_screen_capture_enabled(false); }
    void shareRoundTrip();
    void whoMayShare_data();
    void whoMayShare();
    void losingTheAuthorisationEndsTheShare();
    void sharerLeavingEndsTheShare();
    void lateJoinerSeesTheShare();
};

// Walks one share through its order: the request opens the channel for the sharer, the capture
// announces it to the others, the stop withdraws it, and then somebody else can ask for it.
void TestRoomScreen::shareRoundTrip()
{
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9, QStringLiteral("t"));
    RoomPuppet student(room, kStudent, 6, QStringLiteral("s"));
    QVERIFY(teacher.join());
    QVERIFY(student.join());
    PictureCounter seen;
    QCOMPARE(student.frame()->add_remote_video_filter(&seen), 0);

    QCOMPARE(teacher.frame()->request_screen_share(kScreen), 0);
    const auto opened = teacher.waitFor(QStringLiteral("on_vch_start_record"), isScreen);
    QVERIFY(opened);
    // The holder's own record carries the picture id and 0. The others' on_vch_start_play carries
    // the picture id and the sharer, here {1, 100}.
    QCOMPARE(opened->args, (QList<qint64>{kScreen, 0}));
    // The channel alone announces nothing, and its pictures go nowhere yet.
    QCOMPARE(feed(teacher, kScreen), 0);
    // Both sides settle before the check, or an on_vch_start_play still on its way would go
    // unnoticed.
    QVERIFY(teacher.settle() && student.settle());
    QVERIFY(screenRecords(student, "on_vch_start_play").isEmpty());

    QCOMPARE(teacher.frame()->start_screen_capture(10, 20, 1024, 768), 0);
    const auto playing = student.waitFor(QStringLiteral("on_vch_start_play"), isScreen);
    QVERIFY(playing);
    QCOMPARE(playing->args, (QList<qint64>{kScreen, kTeacher}));
    QVERIFY(screenRecords(teacher, "on_vch_start_play").isEmpty());
    QCOMPARE(teacher.frame()->start_camera_video(0, 0, 320, 240, 4, 3), 0);
    QCOMPARE(feed(teacher, kScreen), 0);
    QCOMPARE(feed(teacher, 0), 0);
    // Two screen pictures were fed, one before the capture and one after. Waiting for the second
    // and then finding a count of 1 shows that the first was dropped and not held back until the
    // capture began; otherwise the count would be 2.
    QVERIFY(seen.waitFor(kScreen, 1));
    QVERIFY(seen.waitFor(0, 1));
    QCOMPARE(seen.count(kScreen), 1);

    QCOMPARE(teacher.frame()->stop_screen_share(), 0);
    const auto stopped = student.waitFor(QStringLiteral("on_vch_stop_play"), isScreen);
    QVERIFY(stopped);
    QCOMPARE(stopped->args, (QList<qint64>{kScreen, kTeacher}));
    // The stop has already ended the share. Tearing the channel down on top of it must succeed and
    // must not send a second on_vch_stop_play, hence the size of 1 below.
    QCOMPARE(teacher.frame()->vch_teardown_3(1), 0);
    QVERIFY(teacher.settle() && student.settle());
    QCOMPARE(screenRecords(student, "on_vch_stop_play").size(), 1);
    QVERIFY(teacher.records(QStringLiteral("on_error")).isEmpty());

    // Given back, the channel is free for the next sharer.
    RoomPuppet assistant(room, kThird, 12, QStringLiteral("a"));
    QVERIFY(assistant.join());
    QCOMPARE(assistant.frame()->request_screen_share(kScreen), 0);
    QVERIFY(assistant.waitFor(QStringLiteral("on_vch_start_record"), isScreen));
    // The filter was registered by address, so it has to be taken out before the counter goes out
    // of scope.
    student.frame()->remove_remote_video_filter(&seen);
}

void TestRoomScreen::whoMayShare_data()
{
    // The rows vary one condition at a time: the asker's identity, its authorisation, the picture
    // asked for and whether the teacher already holds the channel.
    QTest::addColumn<int>("identity");
    QTest::addColumn<bool>("authorised");
    QTest::addColumn<int>("picId");
    QTest::addColumn<bool>("heldByTeacher");
    QTest::addColumn<int>("error"); // 0: the channel opens
    QTest::newRow("assistant") << 12 << false << kScreen << false << 0;
    QTest::newRow("authorised student") << 6 << true << kScreen << false << 0;
    QTest::newRow("student") << 6 << false << kScreen << false << 900;
    QTest::newRow("observer") << 3 << false << kScreen << false << 900;
    QTest::newRow("not the screen's picture") << 12 << false << 0 << false << 901;
    // Differs from the first row only in that the teacher has the channel, so the refusal can come
    // from nothing else.
    QTest::newRow("held by another") << 12 << false << kScreen << true << 900;
}

void TestRoomScreen::whoMayShare()
{
    QFETCH(int, identity);
    QFETCH(bool, authorised);
    QFETCH(int, picId);
    QFETCH(bool, heldByTeacher);
    QFETCH(int, error);
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9, QStringLiteral("t"));
    RoomPuppet asker(room, kStudent, identity, QStringLiteral("s"));
    RoomPuppet watcher(room, kThird, 6, QStringLiteral("w"));
    QVERIFY(teacher.join() && asker.join() && watcher.join());
    if (authorised) {
        QCOMPARE(teacher.setState(MultiSdk::op_set_user_bits, kStudent, MultiSdk::auth), 0);
        // The asker has heard of its new bit before it asks. Without the wait the row could depend
        // on which of the two operations arrives first.
        QVERIFY(asker.waitFor(QStringLiteral("on_user_auth_state_change")));
    }
    if (heldByTeacher) {
        QCOMPARE(teacher.frame()->request_screen_share(kScreen), 0);
        QVERIFY(teacher.waitFor(QStringLiteral("on_vch_start_record"), isScreen));
    }
    PictureCounter seen;
    QCOMPARE(watcher.frame()->add_remote_video_filter(&seen), 0);

    // The call returns 0 in the refused rows too. The refusal comes later as an on_error record
    // whose first argument is the code, 900 or 901.
    QCOMPARE(asker.frame()->request_screen_share(picId), 0);
    // A capture without the channel is refused too, and announces nothing.
    QCOMPARE(asker.frame()->start_screen_capture(0, 0, 640, 480), 0);
    QCOMPARE(feed(asker, kScreen), 0);
    QVERIFY(asker.settle() && watcher.settle() && teacher.settle());
    const QList<RoomRecord> errors = asker.records(QStringLiteral("on_error"));
    if (error == 0) {
        QCOMPARE(screenRecords(asker, "on_vch_start_record").size(), 1);
        QVERIFY(errors.isEmpty());
        QVERIFY(watcher.waitFor(QStringLiteral("on_vch_start_play"), isScreen));
        QVERIFY(seen.waitFor(kScreen, 1));
    } else {
        QVERIFY(screenRecords(asker, "on_vch_start_record").isEmpty());
        QVERIFY(!errors.isEmpty());
        // The first error belongs to the channel request. The refused capture may add another
        // behind it, which is why the number of errors is not compared.
        QCOMPARE(errors.first().args.value(0), qint64(error));
        // This holds in the row with the teacher as holder as well: the teacher has asked for the
        // channel but started no capture, so the watcher has heard of no share at all.
        QVERIFY(screenRecords(watcher, "on_vch_start_play").isEmpty());
        QCOMPARE(seen.count(kScreen), 0);
    }
    watcher.frame()->remove_remote_video_filter(&seen);
}

// The authorisation is needed for as long as the share runs and not just for the request: clearing
// the bit takes the channel from the student and ends the share for the teacher.
void TestRoomScreen::losingTheAuthorisationEndsTheShare()
{
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9, QStringLiteral("t"));
    RoomPuppet student(room, kStudent, 6, QStringLiteral("s"));
    QVERIFY(teacher.join() && student.join());
    QCOMPARE(teacher.setState(MultiSdk::op_set_user_bits, kStudent, MultiSdk::auth), 0);
    QVERIFY(student.waitFor(QStringLiteral("on_user_auth_state_change")));
    QCOMPARE(student.frame()->request_screen_share(kScreen), 0);
    QVERIFY(student.waitFor(QStringLiteral("on_vch_start_record"), isScreen));
    QCOMPARE(student.frame()->start_screen_capture(0, 0, 320, 240), 0);
    QVERIFY(teacher.waitFor(QStringLiteral("on_vch_start_play"), isScreen));

    // Another bit changes nothing; the authorisation's end takes the channel.
    QCOMPARE(teacher.setState(MultiSdk::op_set_user_bits, kStudent, MultiSdk::pen), 0);
    // Once the pen change is back, the operation has gone through, so a channel lost because of it
    // would have had its chance to show in the next check.
    QVERIFY(student.waitFor(QStringLiteral("on_user_pen_state_change")));
    QVERIFY(screenRecords(student, "on_vch_stop_record").isEmpty());
    QCOMPARE(teacher.setState(MultiSdk::op_clear_user_bits, kStudent, MultiSdk::auth), 0);
    const auto closed = student.waitFor(QStringLiteral("on_vch_stop_record"), isScreen);
    QVERIFY(closed);
    QCOMPARE(closed->args, (QList<qint64>{kScreen}));
    QVERIFY(teacher.waitFor(QStringLiteral("on_vch_stop_play"), isScreen));
    PictureCounter seen;
    QCOMPARE(teacher.frame()->add_remote_video_filter(&seen), 0);
    QCOMPARE(student.frame()->start_camera_video(0, 0, 320, 240, 4, 3), 0);
    QCOMPARE(feed(student, kScreen), 0);
    // The camera picture is fed after the screen's. When it has come through, the screen picture
    // before it has had its turn, and a count of 0 shows it was dropped.
    QCOMPARE(feed(student, 0), 0);
    QVERIFY(seen.waitFor(0, 1));
    QCOMPARE(seen.count(kScreen), 0);
    // The client's own stop and teardown after that are harmless.
    QCOMPARE(student.frame()->stop_screen_share(), 0);
    QCOMPARE(student.frame()->vch_teardown_3(1), 0);
    QVERIFY(student.settle() && teacher.settle());
    QVERIFY(student.records(QStringLiteral("on_error")).isEmpty());
    // Still the one record from the lost authorisation. The student's late stop and teardown are
    // accepted but announce nothing more to the teacher.
    QCOMPARE(screenRecords(teacher, "on_vch_stop_play").size(), 1);
    teacher.frame()->remove_remote_video_filter(&seen);
}

void TestRoomScreen::sharerLeavingEndsTheShare()
{
    const quint32 room = freshRoom();
    RoomPuppet student(room, kStudent, 6, QStringLiteral("s"));
    QVERIFY(student.join());
    {
        RoomPuppet teacher(room, kTeacher, 9, QStringLiteral("t"));
        QVERIFY(teacher.join());
        QCOMPARE(teacher.frame()->request_screen_share(kScreen), 0);
        QVERIFY(teacher.waitFor(QStringLiteral("on_vch_start_record"), isScreen));
        QCOMPARE(teacher.frame()->start_screen_capture(0, 0, 320, 240), 0);
        QVERIFY(student.waitFor(QStringLiteral("on_vch_start_play"), isScreen));
        // The teacher leaves with the capture running, without stop_screen_share() or a teardown,
        // so the on_vch_stop_play below can only come from the leaving itself.
        QCOMPARE(teacher.leave(), 0);
    }
    const auto stopped = student.waitFor(QStringLiteral("on_vch_stop_play"), isScreen);
    QVERIFY(stopped);
    QCOMPARE(stopped->args, (QList<qint64>{kScreen, kTeacher}));
    // Stopped before the user went.
    QVERIFY(stopped->seq < student.waitFor(QStringLiteral("on_del_user"))->seq);
}

void TestRoomScreen::lateJoinerSeesTheShare()
{
    const quint32 room = freshRoom();
    RoomPuppet teacher(room, kTeacher, 9, QStringLiteral("t"));
    QVERIFY(teacher.join());
    QCOMPARE(teacher.frame()->request_screen_share(kScreen), 0);
    QVERIFY(teacher.waitFor(QStringLiteral("on_vch_start_record"), isScreen));
    QCOMPARE(teacher.frame()->start_screen_capture(0, 0, 320, 240), 0);
    // The share is in place before the student exists. What the student then gets is the room's
    // account of a running share and not the announcement made when the capture began.
    QVERIFY(teacher.settle());
    RoomPuppet student(room, kStudent, 6, QStringLiteral("s"));
    QVERIFY(student.join());
    const auto playing = student.waitFor(QStringLiteral("on_vch_start_play"), isScreen);
    QVERIFY(playing);
    QCOMPARE(playing->args, (QList<qint64>{kScreen, kTeacher}));
}

// No window is involved here, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestRoomScreen)
#include "tst_roomscreen.moc"
