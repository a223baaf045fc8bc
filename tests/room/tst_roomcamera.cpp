// The room's camera channel (picture 0), between puppets: granted on joining, announced to the
// others while it sends, ended for them when its sender stops or leaves.
#include "roompuppet.h"
#include "zoneframefeed.h"

#include <QtTest>

namespace {

constexpr quint32 kTeacher = 110;
constexpr quint32 kStudent = 210;
constexpr quint32 kLate = 310;

quint32 freshRoom()
{
    static quint32 next = 8300;
    return ++next;
}

std::function<bool(const RoomRecord &)> cameraOf(quint32 uid)
{
    return [uid](const RoomRecord &r) { return r.args.value(0) == 0 && r.args.value(1) == qint64(uid); };
}

} // namespace

class TestRoomCamera : public QObject
{
    Q_OBJECT

private slots:
    void joiningGrantsTheChannel()
    {
        RoomPuppet teacher(freshRoom(), kTeacher, 9, QStringLiteral("t"));
        QVERIFY(teacher.join());
        const auto connected = teacher.waitFor(QStringLiteral("on_vch_connect_notify"));
        QVERIFY(connected);
        QCOMPARE(connected->args.value(0), 0);
        const auto granted = teacher.waitFor(QStringLiteral("on_vch_start_record"), ofPicture(0));
        QVERIFY(granted);
        QCOMPARE(granted->args.value(1), 0);
        QVERIFY(granted->seq > connected->seq);
        // It comes after the room's state, so the state is there when the camera starts.
        QVERIFY(granted->seq > teacher.waitFor(QStringLiteral("on_graph_sync_data"))->seq);
    }

    void sendingIsAnnounced()
    {
        const quint32 room = freshRoom();
        RoomPuppet teacher(room, kTeacher, 9, QStringLiteral("t"));
        RoomPuppet student(room, kStudent, 6, QStringLiteral("s"));
        QVERIFY(teacher.join());
        QVERIFY(student.join());
        QCOMPARE(student.frame()->start_camera_video(0, 0, 192, 108, 16, 9), 0);
        QVERIFY(teacher.waitFor(QStringLiteral("on_vch_start_play"), cameraOf(kStudent)));
        // A second start is no second announcement; the sender hears nothing of its own.
        QCOMPARE(student.frame()->start_camera_video(0, 0, 192, 108, 16, 9), 0);
        QVERIFY(student.settle() && teacher.settle());
        QCOMPARE(teacher.records(QStringLiteral("on_vch_start_play")).size(), 1);
        QVERIFY(!student.waitFor(QStringLiteral("on_vch_start_play"), {}, 0));

        // A late joiner hears of the camera that sends.
        RoomPuppet late(room, kLate, 6, QStringLiteral("l"));
        QVERIFY(late.join());
        QVERIFY(late.waitFor(QStringLiteral("on_vch_start_play"), cameraOf(kStudent)));

        QCOMPARE(student.frame()->stop_camera_video(), 0);
        QVERIFY(teacher.waitFor(QStringLiteral("on_vch_stop_play"), cameraOf(kStudent)));
        QVERIFY(late.waitFor(QStringLiteral("on_vch_stop_play"), cameraOf(kStudent)));

        // Leaving while sending ends it for the others.
        QCOMPARE(teacher.frame()->start_camera_video(0, 0, 384, 216, 16, 9), 0);
        QVERIFY(student.waitFor(QStringLiteral("on_vch_start_play"), cameraOf(kTeacher)));
        QCOMPARE(teacher.leave(), 0);
        QVERIFY(student.waitFor(QStringLiteral("on_vch_stop_play"), cameraOf(kTeacher)));
    }

    void callsAreKept()
    {
        RoomPuppet teacher(freshRoom(), kTeacher, 9, QStringLiteral("t"));
        QVERIFY(teacher.join());
        MultiSdk::IZoneFrame *frame = teacher.frame();
        const auto before = zedur::video_calls(frame).size();
        // Without a size nothing is sent.
        QCOMPARE(frame->start_camera_video(0, 0, 0, 108, 16, 9), -1);
        QCOMPARE(frame->start_video_play(7, 0), 0);
        QCOMPARE(frame->stop_video_play(7, 0), 0);
        QCOMPARE(frame->vch_teardown_1(0), 0);
        const std::vector<std::string> calls = zedur::video_calls(frame);
        QCOMPARE(std::vector<std::string>(calls.begin() + long(before), calls.end()),
                 (std::vector<std::string>{"start_camera_video 0,0,0,108,16,9", "start_video_play 7,0",
                                           "stop_video_play 7,0", "vch_teardown_1 0"}));
    }
};

QTEST_MAIN(TestRoomCamera)
#include "tst_roomcamera.moc"
