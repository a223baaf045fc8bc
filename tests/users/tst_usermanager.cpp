#include "classroomfixture.h"
#include "guispy.h"
#include "classroomwindow.h"
#include "logcapture.h"
#include "pcoursemanager.h"
#include "pkteammap.h"
#include "pstagemanager.h"
#include "pusermanager.h"
#include "roomkeys.h"
#include "roompuppet.h"
#include "synctypeconvert.h"
#include "testservice.h"
#include "userfixture.h"
#include "zoneframefeed.h"
#include "zoneframewrapper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimerEvent>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace userfixture;

namespace {
const uint kMic = MultiSdk::mic, kStage = MultiSdk::stage, kChat = MultiSdk::chat, kKick = MultiSdk::kick,
           kHead = MultiSdk::big_head, kPen = MultiSdk::pen;
const int kStudent = 6, kTeacher = 9, kAssistant = 12;
const quint32 kLocal = 100;

TestService::Reply ok(const QJsonObject &data)
{
    return TestService::Reply::json(QJsonDocument(QJsonObject{{"code", 0}, {"msg", "done"}, {"data", data}}).toJson());
}

// What the video callbacks of one user saw; written on the room object's thread.
struct FrameLog
{
    std::mutex lock;
    int count = 0;
    int lastPicId = -1;
    int lastWidth = 0;
    std::thread::id thread;

    PUser::VideoCallback callback()
    {
        return [this](uint8_t pic_id, const MultiSdk::VideoFrame &frame) {
            std::lock_guard<std::mutex> guard(lock);
            ++count;
            lastPicId = pic_id;
            lastWidth = frame.width;
            thread = std::this_thread::get_id();
        };
    }
    int seen()
    {
        std::lock_guard<std::mutex> guard(lock);
        return count;
    }
};

// A small I420 picture that owns its planes.
struct Picture
{
    std::vector<unsigned char> y = std::vector<unsigned char>(4 * 2, 0x40);
    std::vector<unsigned char> u = std::vector<unsigned char>(2, 0x80);
    std::vector<unsigned char> v = std::vector<unsigned char>(2, 0x80);
    MultiSdk::VideoFrame frame(int width = 4)
    {
        MultiSdk::VideoFrame f;
        f.y = y.data();
        f.u = u.data();
        f.v = v.data();
        f.width = width;
        f.height = 2;
        f.stride_y = 4;
        f.stride_u = 2;
        f.stride_v = 2;
        return f;
    }
};
} // namespace

// The participant list against the room stand-in: the launcher opens the class as the local
// participant, the others are puppets of the same room.
class TestUserManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    // Run before the room object exists.
    void levelPollWithoutRoomObject();
    void repeatedReportsWithoutRoomObject();
    void joinLeaveAndRejoin();
    void roomFlagsStayLocal();
    void teacherSendsStates();
    void bigHeadTakenAway_data();
    void bigHeadTakenAway();
    void framesReachUsers();
    void levelPoll();
    void rotationSwitch();
    void praiseQuota();
    void praiseByAssistantAndForUserWhoLeft();
    void studentNeverPraises();

private:
    MultiSdk::IZoneFrame *frame() const { return KX::ZoneFrameWrapper::instance()->GetZoneFrame(); }
    // The launcher opens the class of that type as the local user of that identity and group;
    // with micOpen the room's microphones are open before (a teacher puppet, uid 250, opens them).
    bool open(int identity, quint32 group = 0, int courseType = 1, bool micOpen = false);
    RoomPuppet *puppet(quint32 uid, int identity, quint32 group = 0);
    // A praise for uid from a teacher or assistant in the room, as their clients send it; back
    // once the room wrapper has passed it on.
    bool praise(RoomPuppet *from, quint32 uid);
    void settle() { m_room.settle(); }
    void tick();
    uint roomBits(RoomPuppet *who, quint32 uid) const;

    classroomfixture::Classroom m_room;
    bool m_started = false;
    quint32 m_roomId = 7000;
};

void TestUserManager::init()
{
    if (qstrncmp(QTest::currentTestFunction(), "levelPollWithout", 16) == 0
        || qstrncmp(QTest::currentTestFunction(), "repeatedReports", 15) == 0) {
        setCourse(1, 7, true, false);
        return;
    }
    if (!m_started) {
        QVERIFY(m_room.start());
        m_started = true;
    }
    m_room.begin(kLocal);
    m_room.course.id = QStringLiteral("c-users");
    m_room.course.room = ++m_roomId;
    m_room.course.config = QJsonObject{{"stage_count", 7}};
}

void TestUserManager::cleanup()
{
    if (m_started)
        m_room.end();
    PUserManager::getInstance()->uninitialize();
    PCourseManager::getInstance()->uninitialize();
    KX::PKTeamMap::instance().clear();
}

bool TestUserManager::open(int identity, quint32 group, int courseType, bool micOpen)
{
    m_room.course.courseType = courseType;
    m_room.course.groupId = int(group);
    m_room.course.groupName = QStringLiteral("group%1").arg(group);
    if (micOpen) {
        RoomPuppet *opener = m_room.addPuppet(250, kTeacher);
        if (!opener || opener->setState(MultiSdk::op_set_room_flags, 0, MultiSdk::room_mic_open) != 0
            || !opener->settle())
            return false;
    }
    if (!m_room.openLive(identity))
        return false;
    return PUserManager::getInstance()->getLocalUser()->getUid() == kLocal
        && PCourseManager::getInstance()->isRoomMicOpen() == micOpen;
}

RoomPuppet *TestUserManager::puppet(quint32 uid, int identity, quint32 group)
{
    RoomPuppet *p = m_room.addPuppet(uid, identity, QString(), group);
    if (!p || !QTest::qWaitFor([&] { return m_room.knows(uid); }))
        return nullptr;
    settle();
    return p;
}

bool TestUserManager::praise(RoomPuppet *from, quint32 uid)
{
    // Waited for as the window hears it: a marker of the fixture's would be a praise itself.
    GuiSpy praised(KX::ZoneFrameWrapper::instance(), &KX::ZoneFrameWrapper::signal_on_user_praised);
    KX::PraiseCmd cmd;
    cmd.uid = qint32(uid);
    if (from->sendCtrl(0, 0, KX::ConvertSyncCmdToJson(&cmd)) != 0)
        return false;
    return QTest::qWaitFor([&] {
        return std::any_of(praised.begin(), praised.end(),
                           [uid](const QVariantList &call) { return call.value(0).toUInt() == uid; });
    });
}

void TestUserManager::tick()
{
    QTimerEvent event(PUserManager::getInstance()->levelTimerId());
    QCoreApplication::sendEvent(PUserManager::getInstance(), &event);
}

uint TestUserManager::roomBits(RoomPuppet *who, quint32 uid) const
{
    MultiSdk::UserInfo info;
    return who->frame()->get_user(uid, &info) == 0 ? info.state_bits : 0xFFFFFFFFu;
}

void TestUserManager::levelPollWithoutRoomObject()
{
    QVERIFY(!frame());
    PUserManager *users = PUserManager::getInstance();
    users->on_local_user_add(record(kLocal, kTeacher));
    users->on_remote_user_add(record(300, kStudent, kStage));
    const auto student = users->getUser(300);
    student->setVolume(7);
    QSignalSpy changes(users, &PUserManager::sigDataChanged);
    tick();
    // With a room object the closed microphone would read 0.
    QCOMPARE(student->getVolume(), 7);
    QVERIFY(changes.isEmpty());
}

// The room never reports a listed participant twice (a rejoin leaves first, a reconnect starts
// the list over), so the manager's own guard against it is tested alone, without a room.
void TestUserManager::repeatedReportsWithoutRoomObject()
{
    QVERIFY(!frame());
    PUserManager *users = PUserManager::getInstance();
    users->on_local_user_add(record(kLocal, kTeacher));
    users->on_remote_user_add(record(300, kStudent));
    QSignalSpy adds(users, &PUserManager::sigUserAdd);

    // A second report of a listed uid updates the object in place.
    const QSharedPointer<PUser> listed = users->getUser(300);
    QSignalSpy changes(listed.data(), &PUser::sigDataChanged);
    MultiSdk::UserInfo again = listed->getUserInfo();
    again.nick_name = "renamed";
    users->on_remote_user_add(again);
    QCOMPARE(changeBits(changes), QList<uint>{0x7FF});
    QCOMPARE(listed->getUserInfo().nick_name, std::string("renamed"));
    QCOMPARE(users->getUser(300), listed);
    QVERIFY(adds.isEmpty());
    QCOMPARE(users->getUserList().size(), 2);

    // A second report of the local user leaves key 0 with the first object, still listed.
    FrameLog localLog, secondLocalLog, remoteLog;
    users->getLocalUser()->registerVideoCB(localLog.callback());
    listed->registerVideoCB(remoteLog.callback());
    users->on_local_user_add(users->getLocalUser()->getUserInfo());
    QVERIFY(users->getLocalUser() != users->getUser(kLocal));
    users->getLocalUser()->registerVideoCB(secondLocalLog.callback());
    Picture picture;
    users->on_local_video(3, picture.frame());
    QCOMPARE(localLog.seen(), 1);
    QCOMPARE(localLog.lastPicId, 3);
    QCOMPARE(secondLocalLog.seen(), 0);

    // A frame for a uid without a route is dropped.
    users->on_remote_video(999, 1, picture.frame());
    QCOMPARE(remoteLog.seen() + localLog.seen(), 1);
}

void TestUserManager::joinLeaveAndRejoin()
{
    PUserManager *users = PUserManager::getInstance();
    QSignalSpy adds(users, &PUserManager::sigUserAdd);
    QSignalSpy localAdds(users, &PUserManager::sigLocalUserAdded);
    QSignalSpy dels(users, &PUserManager::sigUserDel);
    QVERIFY(open(kStudent, 1, 3));
    RoomPuppet *teacher = puppet(200, kTeacher);
    RoomPuppet *student = puppet(300, kStudent, 1);
    QVERIFY(teacher && student);
    QCOMPARE(localAdds.size(), 1);
    QCOMPARE(adds.size(), 3);
    QCOMPARE(adds.last().first().value<QSharedPointer<PUser>>()->getUid(), 300u);
    QCOMPARE(users->getRelativeStudentCount(), 2);

    QCOMPARE(teacher->setState(MultiSdk::op_set_user_bits, 300, kStage), 0);
    settle();
    const QSharedPointer<PUser> first = users->getUser(300);
    QTRY_VERIFY(first->isOnStage());
    QVERIFY(first->isVisible());
    QVERIFY(praise(teacher, 300));
    QVERIFY(praise(teacher, 300));
    QCOMPARE(first->getPraiseCount(), 2);
    // The teacher's contest puts him in the blue team: its meta, then his seven-byte record.
    KX::PKMetaSyncCmd contest;
    contest.groups = {KX::PKGroupScore{0, 0}, KX::PKGroupScore{1, 0}};
    contest.user_info_length = 7;
    QCOMPARE(teacher->kvSet(KX::RoomKey::kPKMetaKey, KX::ConvertSyncCmdToJson(&contest)), 0);
    QCOMPARE(teacher->kvSet(KX::RoomKey::pkPackageKey(0), QByteArray("\x2c\x01\x00\x00\x01\x00\x00", 7)), 0);
    QTRY_COMPARE(first->getPKTeam(), 1);

    // Shown while listed, but judged after leaving the list: the group rule no longer finds him.
    QCOMPARE(student->leave(), 0);
    QTRY_COMPARE(dels.size(), 1);
    QCOMPARE(dels.last().at(0).toUInt(), 300u);
    QCOMPARE(dels.last().at(1).toBool(), false);
    QVERIFY(!users->getUser(300));
    QCOMPARE(first->getUserInfo().state_bits, kKick);
    QCOMPARE(users->getRelativeStudentCount(), 1);

    QVERIFY(student->join());
    QTRY_VERIFY(users->getUser(300));
    const QSharedPointer<PUser> second = users->getUser(300);
    QVERIFY(second != first);
    QCOMPARE(adds.size(), 4);
    QCOMPARE(second->getPraiseCount(), 2);
    QCOMPARE(second->getPKTeam(), 1);
    QCOMPARE(users->getUserList().size(), 3);

    // Leaving the room (the window closes): users hear of it directly, the list says nothing.
    QSignalSpy managerChanges(users, &PUserManager::sigDataChanged);
    QSignalSpy counts(users, &PUserManager::sigStudentCountChanged);
    QSignalSpy secondChanges(second.data(), &PUser::sigDataChanged);
    adds.clear();
    localAdds.clear();
    dels.clear();
    classroomfixture::closeOpenWindow();
    QVERIFY(!KX::ClassroomWindow::currentWindow());
    QCOMPARE(changeBits(secondChanges), QList<uint>{0x10100});
    QVERIFY(managerChanges.isEmpty() && counts.isEmpty() && adds.isEmpty() && localAdds.isEmpty() && dels.isEmpty());
    QVERIFY(users->getUserList().isEmpty());
    QCOMPARE(users->getLocalUser()->getUid(), 0u);
    QVERIFY(!users->isLocalStudent() && !users->isLocalTeacher() && !users->isLocalClassMember());
    QCOMPARE(users->getRelativeStudentCount(), 0);
}

void TestUserManager::roomFlagsStayLocal()
{
    PUserManager *users = PUserManager::getInstance();
    QVERIFY(open(kStudent));
    RoomPuppet *teacher = puppet(200, kTeacher);
    QVERIFY(teacher);
    LogCapture log;
    GuiSpy errors(KX::ZoneFrameWrapper::instance(), &KX::ZoneFrameWrapper::signal_on_error);
    QSignalSpy changes(users, &PUserManager::sigDataChanged);
    QCOMPARE(teacher->setState(MultiSdk::op_set_user_bits, kLocal, kStage | kPen), 0);
    QVERIFY(m_room.passedThrough(teacher));
    QCOMPARE(users->getLocalUser()->getUserInfo().state_bits, kStage | kPen);
    QVERIFY(users->isLocalPenEnabled());
    QCOMPARE(changeBits(changes), (QList<uint>{0x102, 0x140}));
    // Nothing went back: no send, so no refusal for a student either.
    QVERIFY(!log.contains(QStringLiteral("uid=100,flags=")));
    QVERIFY(errors.isEmpty());
    QCOMPARE(teacher->records(QStringLiteral("on_user_stage_state_change")).size(), 1);
}

void TestUserManager::teacherSendsStates()
{
    PUserManager *users = PUserManager::getInstance();
    QVERIFY(open(kTeacher, 0, 1, true));
    RoomPuppet *a = puppet(300, kStudent);
    RoomPuppet *b = puppet(301, kStudent);
    QVERIFY(a && b);
    const auto userA = users->getUser(300);
    const auto userB = users->getUser(301);

    // On stage with the room microphones open: stage and microphone reach the puppet.
    userA->setStates({MultiSdk::stage}, true, true);
    QCOMPARE(userA->getUserInfo().state_bits, kStage | kMic);
    QVERIFY(userA->getLastMicState());
    QVERIFY(a->waitFor(QStringLiteral("on_user_stage_state_change"),
                       [](const RoomRecord &r) { return r.args == QList<qint64>{300, 1}; }));
    QVERIFY(a->waitFor(QStringLiteral("on_user_mic_state_change"),
                       [](const RoomRecord &r) { return r.args == QList<qint64>{300, 1}; }));

    // On stage outside a group course: only sent; the room's answer sets the flags.
    userB->setOnStage(true, true);
    QCOMPARE(userB->getUserInfo().state_bits, 0u);
    QVERIFY(b->waitFor(QStringLiteral("on_user_stage_state_change")));
    settle();
    QCOMPARE(userB->getUserInfo().state_bits, kStage | kMic);

    // Chat alone is announced by the state bit only.
    userB->setStates({MultiSdk::chat}, true, true);
    QVERIFY(b->waitFor(QStringLiteral("on_user_chat_state_change")));
    settle();
    QSignalSpy chatChanges(userB.data(), &PUser::sigDataChanged);
    userB->setStates({MultiSdk::chat}, false, true);
    QCOMPARE(changeBits(chatChanges), QList<uint>{0x100});
    QVERIFY(b->waitFor(QStringLiteral("on_user_chat_state_change"),
                       [](const RoomRecord &r) { return r.args == QList<qint64>{301, 0}; }));
    settle();
    QCOMPARE(roomBits(b, 301) & kChat, 0u);

    // A kick always counts and is always sent.
    LogCapture log;
    QSignalSpy kickChanges(userA.data(), &PUser::sigDataChanged);
    userA->setStates({MultiSdk::kick}, false, true);
    QVERIFY(log.contains(QStringLiteral("uid=300,flags=c1(8),on=false")));
    userA->setStates({MultiSdk::kick}, true, true);
    QCOMPARE(changeBits(kickChanges), (QList<uint>{0x108, 0x108}));
    QVERIFY(a->waitFor(QStringLiteral("on_kickout_notify")));
    settle();
    QVERIFY(!users->getUser(300));
}

void TestUserManager::bigHeadTakenAway_data()
{
    QTest::addColumn<bool>("micBefore");
    QTest::addColumn<uint>("after");
    QTest::addColumn<bool>("secondMessage");

    // The microphone was open before the big head: it stays open, by a second message.
    QTest::newRow("microphone was open") << true << kMic << true;
    // It was closed: the room opened it since, and the clear list closes it again.
    QTest::newRow("microphone was closed") << false << kStage << false;
}

void TestUserManager::bigHeadTakenAway()
{
    QFETCH(bool, micBefore);
    QFETCH(uint, after);
    QFETCH(bool, secondMessage);
    PUserManager *users = PUserManager::getInstance();
    QVERIFY(open(kTeacher, 0, 1, micBefore));
    RoomPuppet *other = puppet(200, kTeacher);
    RoomPuppet *student = puppet(300, kStudent);
    QVERIFY(other && student);
    const auto user = users->getUser(300);
    user->setStates({MultiSdk::stage}, true, true);
    user->setStates({MultiSdk::big_head}, true, true);
    QVERIFY(user->getBigHeadFlag());
    QCOMPARE(user->getBigPos().position(), 0);
    settle();
    if (!micBefore) {
        QCOMPARE(other->setState(MultiSdk::op_set_user_bits, 300, kMic), 0);
        QVERIFY(m_room.passedThrough(other));
    }
    QCOMPARE(user->getUserInfo().state_bits, kStage | kMic | kHead);
    QCOMPARE(user->getLastMicState(), micBefore);

    LogCapture log;
    // With the microphone open before, the stage goes too; with it closed, the big head alone.
    user->setStates({micBefore ? MultiSdk::stage : MultiSdk::big_head}, false, true);
    QCOMPARE(user->getUserInfo().state_bits, after);
    QCOMPARE(user->getBigPos().position(), -1);
    QVERIFY(!user->getBigHeadFlag());
    QCOMPARE(log.contains(QStringLiteral("need_open_mic=true")), secondMessage);
    QVERIFY(student->waitFor(QStringLiteral("on_user_head_state_change"),
                             [](const RoomRecord &r) { return r.args == QList<qint64>{300, 0}; }));
    settle();
    QCOMPARE(roomBits(student, 300), after);
}

void TestUserManager::framesReachUsers()
{
    PUserManager *users = PUserManager::getInstance();
    QVERIFY(open(kTeacher));
    RoomPuppet *student = puppet(300, kStudent);
    QVERIFY(student);
    FrameLog remoteLog, localLog, oldLog;
    const auto first = users->getUser(300);
    const QUuid oldId = first->registerVideoCB(oldLog.callback());
    users->getLocalUser()->registerVideoCB(localLog.callback());
    Picture picture;

    QCOMPARE(student->frame()->start_camera_video(0, 0, 4, 2, 16, 9), 0);
    QCOMPARE(zedur::feed_local_camera(student->frame(), 0, picture.frame()), 0);
    QTRY_COMPARE(oldLog.seen(), 1);
    QCOMPARE(oldLog.lastPicId, 0);
    QCOMPARE(oldLog.lastWidth, 4);
    QVERIFY(oldLog.thread != std::this_thread::get_id());

    // The local camera is routed under key 0, although the local uid is not 0.
    QCOMPARE(zedur::feed_local_camera(frame(), 2, picture.frame(3)), 0);
    QTRY_COMPARE(localLog.seen(), 1);
    QCOMPARE(localLog.lastPicId, 2);
    QCOMPARE(localLog.lastWidth, 3);
    QVERIFY(localLog.thread != std::this_thread::get_id());
    QCOMPARE(oldLog.seen(), 1);

    // After a rejoin only the new object gets frames; an unregistered callback gets none.
    QCOMPARE(student->leave(), 0);
    QVERIFY(student->join());
    QTRY_VERIFY(users->getUser(300) && users->getUser(300) != first);
    const auto second = users->getUser(300);
    second->registerVideoCB(remoteLog.callback());
    const QUuid extra = second->registerVideoCB([](uint8_t, const MultiSdk::VideoFrame &) { QFAIL("unregistered"); });
    second->unregisterVideoCB(extra);
    first->unregisterVideoCB(oldId);
    first->registerVideoCB(oldLog.callback());
    QCOMPARE(student->frame()->start_camera_video(0, 0, 4, 2, 16, 9), 0);
    QCOMPARE(zedur::feed_local_camera(student->frame(), 0, picture.frame()), 0);
    QTRY_COMPARE(remoteLog.seen(), 1);
    settle();
    QCOMPARE(oldLog.seen(), 1);
}

void TestUserManager::levelPoll()
{
    PUserManager *users = PUserManager::getInstance();
    QVERIFY(open(kTeacher));
    RoomPuppet *student = puppet(300, kStudent);
    QVERIFY(student);
    const auto user = users->getUser(300);
    const auto local = users->getLocalUser();
    // The manager's own 200 ms poll may run while the room settles, so the level change is
    // counted from before the levels are set: it comes once, whichever poll sees it.
    QSignalSpy changes(user.data(), &PUser::sigDataChanged);
    QCOMPARE(zedur::set_local_mic_level(student->frame(), 300), 0);
    QCOMPARE(zedur::set_local_mic_level(frame(), 120), 0);
    user->setStates({MultiSdk::mic}, true, true);
    local->setStates({MultiSdk::mic}, true, true);
    settle();
    tick();
    tick();
    QCOMPARE(user->getVolume(), 300);
    QCOMPARE(local->getVolume(), 120);
    QCOMPARE(changeBits(changes).count(0x4000u), 1);

    // A closed microphone reads 0 whatever the room's level.
    changes.clear();
    user->setStates({MultiSdk::mic}, false, true);
    settle();
    tick();
    tick();
    QCOMPARE(user->getVolume(), 0);
    QCOMPARE(changeBits(changes).count(0x4000u), 1);
}

void TestUserManager::rotationSwitch()
{
    PUserManager *users = PUserManager::getInstance();
    PStageManager *stage = PStageManager::getInstance();
    QVERIFY(open(kTeacher, 0, 3));
    RoomPuppet *student = puppet(300, kStudent, 1);
    QVERIFY(student);
    users->getUser(300)->setStates({MultiSdk::stage, MultiSdk::group_stage}, true, false);
    QVERIFY(!users->getUser(300)->isVisible());
    QSignalSpy changes(users, &PUserManager::sigDataChanged);
    stage->setRotating(true, true);
    // Every user looks at its visibility again: a teacher now sees the group-stage students.
    QCOMPARE(changeBits(changes), (QList<uint>{0x100, 0x100}));
    QVERIFY(users->getUser(300)->isVisible());
    QVERIFY(student->waitFor(QStringLiteral("on_kv_op_notify"),
                             [](const RoomRecord &r) { return r.args.value(1) == 0x06000000; }));
    stage->setRotating(true, true);
    QCOMPARE(changes.size(), 2);
    // Leaving the room (the window closes) stops rotation without a word.
    QSignalSpy switched(stage, &PStageManager::sigRotatingChanged);
    classroomfixture::closeOpenWindow();
    QVERIFY(!stage->isRotating());
    QVERIFY(switched.isEmpty());
}

void TestUserManager::praiseQuota()
{
    // On joining the quota is untouched; the list is asked for again later, as after a reconnect.
    m_room.service().setReply("/course/praise/info", ok({{"total_cnt", 3}, {"praise_list", QJsonArray{}}}));
    m_room.service().setReply("/course/praise/give", ok({}));
    PUserManager *users = PUserManager::getInstance();
    QVERIFY(open(kTeacher));
    RoomPuppet *a = puppet(300, kStudent);
    RoomPuppet *b = puppet(301, kStudent);
    QVERIFY(a && b);
    QTRY_COMPARE(users->getPraiseTotalCount(), 3);
    m_room.service().setReply("/course/praise/info",
                              ok({{"total_cnt", 3},
                                  {"given_cnt", 2},
                                  {"praise_list", QJsonArray{QJsonObject{{"uid", 300}, {"praise_cnt", 1}},
                                                             QJsonObject{{"uid", 301}, {"praise_cnt", 1}}}}}));
    const auto userA = users->getUser(300);
    QSignalSpy changes(userA.data(), &PUser::sigDataChanged);
    users->requestPraise();
    QTRY_COMPARE(userA->getPraiseCount(), 1);
    QCOMPARE(changeBits(changes), QList<uint>{0x800});
    QVERIFY(users->canPraise());

    QSignalSpy finished(PCourseManager::getInstance(), &PCourseManager::sigRequestFinished);
    QVERIFY(users->praiseUser(300));
    QCOMPARE(userA->getPraiseCount(), 2);
    QCOMPARE(changeBits(changes).last(), 0x1000u);
    // One praise at a time, even within the quota.
    QVERIFY(!users->praiseUser(301));
    QVERIFY(b->waitFor(QStringLiteral("on_ctrl_message")));
    QTRY_COMPARE(m_room.service().requests("/course/praise/give").size(), 1);
    QTRY_VERIFY(!finished.isEmpty());
    const QJsonObject body = QJsonDocument::fromJson(m_room.service().requests("/course/praise/give").first().body).object();
    QCOMPARE(body.value("uid").toInt(), 300);
    QCOMPARE(body.value("course_id").toString(), QStringLiteral("c-users"));
    // The quota is used up.
    QVERIFY(!users->canPraise());
    QVERIFY(!users->praiseUser(301));
    QCOMPARE(m_room.service().requests("/course/praise/give").size(), 1);
}

void TestUserManager::praiseByAssistantAndForUserWhoLeft()
{
    m_room.service().setReply("/course/praise/info", ok({{"total_cnt", 3}, {"praise_list", QJsonArray{}}}));
    m_room.service().setReply("/course/praise/give", ok({}));
    PUserManager *users = PUserManager::getInstance();
    QVERIFY(open(kTeacher));
    RoomPuppet *assistant = puppet(200, kAssistant);
    RoomPuppet *student = puppet(300, kStudent);
    QVERIFY(assistant && student);
    QTRY_COMPARE(users->getPraiseTotalCount(), 3);

    QVERIFY(praise(assistant, 300));
    // The room refuses a student's praise: it is not counted by the time his later hand-up is.
    KX::PraiseCmd cmd;
    cmd.uid = 300;
    QCOMPARE(student->sendCtrl(0, 0, KX::ConvertSyncCmdToJson(&cmd)), 0);
    QVERIFY(m_room.passedThrough(student));
    QCOMPARE(users->getUser(300)->getPraiseCount(), 1);

    // Praises for a user who has left are counted too.
    QCOMPARE(student->leave(), 0);
    QTRY_VERIFY(!users->getUser(300));
    QVERIFY(praise(assistant, 300));
    QVERIFY(users->canPraise());
    QSignalSpy finished(PCourseManager::getInstance(), &PCourseManager::sigRequestFinished);
    QVERIFY(users->praiseUser(300));
    QVERIFY(!users->canPraise());
    // Other course requests of the window may finish in between: the give is counted at the
    // service, its answer by the finish that follows it.
    QTRY_COMPARE(m_room.service().requests("/course/praise/give").size(), 1);
    QTRY_VERIFY(!finished.isEmpty());
    QVERIFY(student->join());
    QTRY_VERIFY(users->getUser(300));
    QCOMPARE(users->getUser(300)->getPraiseCount(), 3);
}

void TestUserManager::studentNeverPraises()
{
    m_room.service().setReply("/course/praise/info", ok({{"total_cnt", 30}, {"praise_list", QJsonArray{}}}));
    PUserManager *users = PUserManager::getInstance();
    QVERIFY(open(kStudent));
    QVERIFY(puppet(300, kStudent));
    QTRY_COMPARE(users->getPraiseTotalCount(), 30);
    QVERIFY(!users->canPraise());
    QVERIFY(!users->praiseUser(300));
    QCOMPARE(users->getUser(300)->getPraiseCount(), 0);
    QVERIFY(m_room.service().requests("/course/praise/give").isEmpty());
}

QTEST_MAIN(TestUserManager)
#include "tst_usermanager.moc"
