#include "classroomfixture.h"
#include "classroomwindow.h"
#include "logcapture.h"
#include "pcoursemanager.h"
#include "pkteammap.h"
#include "pstagemanager.h"
#include "pusermanager.h"
#include "roompuppet.h"
#include "testservice.h"
#include "zoneframewrapper.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

#include <memory>
#include <vector>

namespace {
const uint kMic = MultiSdk::mic, kStage = MultiSdk::stage, kChat = MultiSdk::chat, kAuth = MultiSdk::auth,
           kHead = MultiSdk::big_head, kPen = MultiSdk::pen, kGroupStage = MultiSdk::group_stage;
const int kObserver = 3, kStudent = 6, kTeacher = 9, kAssistant = 12;
const quint32 kLocal = 100, kAdmin = 200;
const quint32 kA = 300, kB = 301, kC = 302, kD = 303, kE = 304, kF = 305;
const QByteArray kRotationOn = R"({"data":{"is_on":true,"time":12},"to_uid":0,"type":10,"ver":1})";

// The current course of a case without a class: course type (3 groups) and stage seats, the
// teacher's seat counted.
void currentCourse(int courseType, int stageCount)
{
    PCourseManager *manager = PCourseManager::getInstance();
    manager->uninitialize();
    manager->getCurrentCourse()->updateCourseInfo(
        QJsonObject{{"course_base_info", QJsonObject{{"course_id", "c-stage"}, {"course_type", courseType}}},
                    {"course_config_info", QJsonObject{{"stage_count", stageCount}}}});
    manager->setCurrentCourseId(QStringLiteral("c-stage"));
    manager->setCurrentCourseEnterType(true);
    manager->setRoomMicOpenState(false);
}

QList<uint> uidsOf(const PStageManager::UserList &users)
{
    QList<uint> uids;
    for (const auto &user : users)
        uids << user->getUid();
    return uids;
}

QList<int> codesOf(const QSignalSpy &spy)
{
    QList<int> codes;
    for (const QList<QVariant> &args : spy)
        codes << args.first().toInt();
    return codes;
}
} // namespace

// The stage manager on a client in a room of the room stand-in: the launcher opens the class as
// the local participant, the others are puppets, and a teacher puppet arranges the room's flags.
// Every change the manager makes travels through the room and comes back as flags.
class TestStageManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void membership();
    void repeatedAndUnknownReports();
    void resetKeepsObjectType_data();
    void resetKeepsObjectType();
    void groupReplayShowsLockedOnly();
    void rotateIndexAfterLeave_data();
    void rotateIndexAfterLeave();
    void admission_data();
    void admission();
    void bigHeadAndMissingUsers();
    void noSeatsRefusesBigHead();
    void listCommandsAndAllOff();
    void rotationInTurn();
    void rotationStepLimits_data();
    void rotationStepLimits();
    void rotationFillsSeatsOnJoinAndLeave();
    void endedClassDropsPendingStep();
    void randomRotationKeepsInvariants();
    void groupRotation();
    void groupCourseAdmission();
    void groupRotationFirstStepLocked();
    void rotationStateThroughRoom();

private:
    // The course the next class opens with: course type (3 groups) and stage seats.
    void setCourse(int courseType, int stageCount);
    // The launcher opens the class as the local user of that identity and group; the teacher
    // puppet kAdmin joins after, unless it is there already.
    bool open(int identity, quint32 group = 0);
    RoomPuppet *puppet(quint32 uid, int identity, quint32 group = 0);
    // Students kA, kA + 1, ... in that order of arrival.
    bool students(int count, quint32 group = 0);
    // The teacher puppet sets flags in the room, as another teacher's client would.
    void arrange(quint32 uid, uint bits);
    void clearBits(quint32 uid, uint bits);
    void settle() { m_room.settle(); }
    uint roomBits(quint32 uid) const;
    QList<uint> onStageInRoom() const;

    classroomfixture::Classroom m_room;
    quint32 m_roomId = 9000;
    // The puppets in their order of arrival.
    QList<RoomPuppet *> m_puppets;
    RoomPuppet *m_admin = nullptr;
};

void TestStageManager::initTestCase() { QVERIFY(m_room.start()); }

void TestStageManager::init()
{
    m_room.begin(kLocal);
    m_room.course.id = QStringLiteral("c-stage");
    m_room.course.room = ++m_roomId;
    m_puppets.clear();
    m_admin = nullptr;
    setCourse(1, 3);
    // What rotates outlives a class without groups; each case starts from one seat at a time.
    PStageManager::getInstance()->setLoopObjectType(0);
}

void TestStageManager::cleanup()
{
    m_room.end();
    m_puppets.clear();
    PCourseManager::getInstance()->uninitialize();
    PStageManager::getInstance()->uninitialize();
    KX::PKTeamMap::instance().clear();
}

void TestStageManager::setCourse(int courseType, int stageCount)
{
    m_room.course.courseType = courseType;
    m_room.course.config = QJsonObject{{"stage_count", stageCount}};
}

bool TestStageManager::open(int identity, quint32 group)
{
    m_room.course.groupId = int(group);
    m_room.course.groupName = QStringLiteral("group%1").arg(group);
    if (!m_room.openLive(identity) || PUserManager::getInstance()->getLocalUser()->getUid() != kLocal)
        return false;
    if (!m_admin)
        m_admin = puppet(kAdmin, kTeacher);
    return m_admin != nullptr;
}

RoomPuppet *TestStageManager::puppet(quint32 uid, int identity, quint32 group)
{
    RoomPuppet *p = m_room.addPuppet(uid, identity, QStringLiteral("u%1").arg(uid), group);
    if (!p || !QTest::qWaitFor([&] { return m_room.knows(uid); }))
        return nullptr;
    settle();
    m_puppets << p;
    return p;
}

bool TestStageManager::students(int count, quint32 group)
{
    for (int i = 0; i < count; ++i) {
        if (!puppet(kA + quint32(i), kStudent, group))
            return false;
    }
    return true;
}

// The flags come back through the local window before the next step: the admin's own later
// marker has passed its dispatch.
void TestStageManager::arrange(quint32 uid, uint bits)
{
    QCOMPARE(m_admin->setState(MultiSdk::op_set_user_bits, uid, bits), 0);
    QVERIFY(m_room.passedThrough(m_admin));
    settle();
}

void TestStageManager::clearBits(quint32 uid, uint bits)
{
    QCOMPARE(m_admin->setState(MultiSdk::op_clear_user_bits, uid, bits), 0);
    QVERIFY(m_room.passedThrough(m_admin));
    settle();
}

uint TestStageManager::roomBits(quint32 uid) const
{
    MultiSdk::UserInfo info;
    return m_admin->frame()->get_user(uid, &info) == 0 ? info.state_bits : 0xFFFFFFFFu;
}

QList<uint> TestStageManager::onStageInRoom() const
{
    QList<uint> uids;
    for (quint32 uid = kA; uid <= kF; ++uid) {
        MultiSdk::UserInfo info;
        if (m_admin->frame()->get_user(uid, &info) == 0 && (info.state_bits & kStage))
            uids << uid;
    }
    return uids;
}

void TestStageManager::membership()
{
    PStageManager *stage = PStageManager::getInstance();
    PUserManager *users = PUserManager::getInstance();
    QSignalSpy announced(stage, &PStageManager::sigUsersAdd);
    QVERIFY(open(kTeacher));
    QVERIFY(puppet(250, kObserver));
    QVERIFY(students(2));
    arrange(kB, kStage);

    QCOMPARE(uidsOf(stage->getStudentList()), (QList<uint>{kA, kB}));
    QCOMPARE(uidsOf(stage->getStageUserList()), QList<uint>{kB});
    // Both teachers are announced once, and the observer never.
    QCOMPARE(uidsOf(stage->getAllAddUserList()), (QList<uint>{kLocal, kAdmin, kB}));
    QList<uint> everyAnnounced;
    for (const QList<QVariant> &args : announced)
        everyAnnounced += uidsOf(args.first().value<PStageManager::UserList>());
    QCOMPARE(everyAnnounced, (QList<uint>{kLocal, kAdmin, kB}));

    // Announced users and observers are left out, and the answer may be empty.
    LogCapture log;
    announced.clear();
    stage->doAddList({users->getUser(250), users->getUser(kLocal)});
    QVERIFY(log.contains(QStringLiteral("user is observer:")));
    QVERIFY(log.contains(QStringLiteral("user list not equal")));
    QCOMPARE(announced.size(), 1);
    QVERIFY(announced.first().first().value<PStageManager::UserList>().isEmpty());
    QCOMPARE(uidsOf(stage->getStageUserList()), QList<uint>{kB});

    // Off the stage: out of both lists, still a student.
    clearBits(kB, kStage);
    QVERIFY(stage->getStageUserList().isEmpty());
    QCOMPARE(uidsOf(stage->getAllAddUserList()), (QList<uint>{kLocal, kAdmin}));
    QCOMPARE(stage->getStudentList().size(), 2);
}

// Reports the room never gives (a known student again: a rejoin leaves first; a change for a uid
// nobody lists), handed to the stage manager alone, without a class.
void TestStageManager::repeatedAndUnknownReports()
{
    currentCourse(1, 3);
    PStageManager *stage = PStageManager::getInstance();
    MultiSdk::UserInfo info;
    info.uid = kA;
    info.identity = kStudent;
    info.nick_name = "u300";
    const auto stored = QSharedPointer<PUser>::create(info);
    stage->onUserAdd(stored);
    QCOMPARE(stage->getStudentList().size(), 1);

    // A second object for a known student only updates the stored one.
    info.nick_name = "renamed";
    stage->onUserAdd(QSharedPointer<PUser>::create(info));
    QCOMPARE(stored->getUserInfo().nick_name, std::string("renamed"));
    QCOMPARE(stage->getStudentList().first(), stored);
    QCOMPARE(stage->getStudentList().size(), 1);

    // A report for a uid that no list knows is only logged.
    LogCapture log;
    stage->onUserDataChanged(999, PUser::StageChanged, QVariant());
    QVERIFY(log.contains(QStringLiteral("user is null:uid=999")));
}

void TestStageManager::resetKeepsObjectType_data()
{
    QTest::addColumn<int>("courseType");
    QTest::addColumn<int>("objectType");

    QTest::newRow("course without groups keeps it") << 1 << 1;
    QTest::newRow("group course starts over") << 3 << 0;
}

void TestStageManager::resetKeepsObjectType()
{
    QFETCH(int, courseType);
    QFETCH(int, objectType);
    currentCourse(courseType, 3);
    PStageManager *stage = PStageManager::getInstance();
    stage->setLoopObjectType(1);
    stage->setLoopType(1);
    stage->setLoopTimeType(60);
    stage->setLoopObjectType(7);
    QCOMPARE(stage->getLoopObjectType(), 1);
    stage->uninitialize();
    QCOMPARE(stage->getLoopObjectType(), objectType);
    QCOMPARE(stage->getLoopType(), 0);
    QCOMPARE(stage->getLoopTimeType(), 15);
}

void TestStageManager::groupReplayShowsLockedOnly()
{
    currentCourse(3, 3);
    PCourseManager::getInstance()->setCurrentCourseEnterType(false);
    PStageManager *stage = PStageManager::getInstance();
    MultiSdk::UserInfo info;
    info.identity = kStudent;
    info.state_bits = kStage | kGroupStage;
    info.uid = kA;
    const auto unlocked = QSharedPointer<PUser>::create(info);
    info.uid = kB;
    info.state_bits |= kHead;
    const auto locked = QSharedPointer<PUser>::create(info);
    QSignalSpy announced(stage, &PStageManager::sigUsersAdd);
    stage->doAddList({unlocked, locked});
    QCOMPARE(announced.size(), 1);
    QCOMPARE(uidsOf(announced.first().first().value<PStageManager::UserList>()), QList<uint>{kB});
    QCOMPARE(uidsOf(stage->getStageUserList()), QList<uint>{kB});
    QCOMPARE(uidsOf(stage->getAllAddUserList()), QList<uint>{kB});
    stage->uninitialize();
    QVERIFY(stage->getStageUserList().isEmpty() && stage->getAllAddUserList().isEmpty());
}

void TestStageManager::rotateIndexAfterLeave_data()
{
    QTest::addColumn<quint32>("leaver");
    QTest::addColumn<int>("index");

    QTest::newRow("from the index") << kC << 0;
    QTest::newRow("before the index") << kA << 1;
}

void TestStageManager::rotateIndexAfterLeave()
{
    QFETCH(quint32, leaver);
    QFETCH(int, index);
    setCourse(1, 2);
    PStageManager *stage = PStageManager::getInstance();
    QVERIFY(open(kTeacher));
    QVERIFY(students(3));
    // One seat, in turn: the start puts A on, the next step B, which moves the index to 2.
    stage->setRotating(true, false);
    QTRY_VERIFY((settle(), onStageInRoom() == QList<uint>{kA}));
    QCOMPARE(stage->getRotateIndex(), 1);
    stage->onTimeout();
    QTRY_VERIFY((settle(), onStageInRoom() == QList<uint>{kB}));
    QCOMPARE(stage->getRotateIndex(), 2);
    stage->setRotating(false, false);

    QCOMPARE(m_room.puppet(leaver)->leave(), 0);
    QTRY_VERIFY(!m_room.knows(leaver));
    settle();
    QCOMPARE(stage->getStudentList().size(), 2);
    QCOMPARE(stage->getRotateIndex(), index);
}

void TestStageManager::admission_data()
{
    QTest::addColumn<int>("identity");
    QTest::addColumn<int>("stageCount");
    QTest::addColumn<bool>("rotating");
    QTest::addColumn<QList<uint>>("onStage"); // kA, kB, ... in turn, with these extra flags
    QTest::addColumn<uint>("flag");
    QTest::addColumn<int>("code");
    QTest::addColumn<quint32>("pushedOff"); // 0: nobody

    const QList<uint> none;
    QTest::newRow("student's client") << kStudent << 3 << false << none << kAuth << 2 << 0u;
    QTest::newRow("observer's client") << kObserver << 3 << false << none << kHead << 2 << 0u;
    QTest::newRow("no seats, rotation off") << kTeacher << 1 << false << none << kStage << 5 << 0u;
    QTest::newRow("no seats, rotation on") << kTeacher << 1 << true << none << kStage << 4 << 0u;
    QTest::newRow("locked seats, rotation off") << kTeacher << 3 << false << QList<uint>{kAuth, kPen} << kAuth << 5 << 0u;
    QTest::newRow("locked seats, rotation on") << kTeacher << 3 << true << QList<uint>{kAuth, kPen} << kAuth << 4 << 0u;
    QTest::newRow("rotation on takes the unlocked off")
        << kTeacher << 3 << true << QList<uint>{kAuth, 0} << kStage << 0 << kB;
    QTest::newRow("teacher's big head on a full stage")
        << kTeacher << 3 << false << QList<uint>{0, 0} << kHead << 0 << kA;
    QTest::newRow("assistant's big head on a full stage")
        << kAssistant << 3 << false << QList<uint>{0, 0} << kHead << 3 << 0u;
    QTest::newRow("teacher puts on a full stage") << kTeacher << 3 << false << QList<uint>{0, 0} << kStage << 3 << 0u;
    QTest::newRow("free seat") << kAssistant << 3 << false << QList<uint>{0} << kMic << 0 << 0u;
    QTest::newRow("chat never checks") << kTeacher << 1 << false << none << kChat << 0 << 0u;
}

void TestStageManager::admission()
{
    QFETCH(int, identity);
    QFETCH(int, stageCount);
    QFETCH(bool, rotating);
    QFETCH(QList<uint>, onStage);
    QFETCH(uint, flag);
    QFETCH(int, code);
    QFETCH(quint32, pushedOff);
    setCourse(1, stageCount);
    PStageManager *stage = PStageManager::getInstance();
    QVERIFY(open(identity));
    QVERIFY(students(onStage.size() + 1));
    for (int i = 0; i < onStage.size(); ++i)
        arrange(kA + quint32(i), kStage | onStage.at(i));
    const quint32 target = kA + quint32(onStage.size());
    stage->setRotating(rotating, false);
    settle();
    QCOMPARE(uidsOf(stage->getStageUserList()).size(), onStage.size());

    QSignalSpy errors(stage, &PStageManager::sigRotateErrorHappend);
    const auto flagged = MultiSdk::UserStateFlag(flag);
    QCOMPARE(stage->setState(target, flagged, true), code);
    QCOMPARE(codesOf(errors), code ? QList<int>{code} : QList<int>{});
    settle();
    const uint bits = roomBits(target);
    if (code) {
        QCOMPARE(bits, 0u);
    } else {
        QVERIFY(bits & flag);
        // Everything but chat and kick also seats the student.
        QCOMPARE(bool(bits & kStage), flag != kChat);
        if (flag == kHead)
            QVERIFY(bits & kMic);
    }
    if (pushedOff)
        QCOMPARE(roomBits(pushedOff) & kStage, 0u);
    const int seated = onStage.size() - (pushedOff ? 1 : 0) + ((code == 0 && flag != kChat) ? 1 : 0);
    QCOMPARE(onStageInRoom().size(), seated);
}

void TestStageManager::bigHeadAndMissingUsers()
{
    setCourse(1, 3);
    PStageManager *stage = PStageManager::getInstance();
    QVERIFY(open(kTeacher));
    QVERIFY(students(2));
    arrange(kA, kStage | kHead | kMic);
    RoomPuppet *a = m_puppets.at(1);
    a->clear();

    // The same big head again: true, and nothing reaches the room.
    QVERIFY(stage->setUserHeadState(kA, true));
    settle();
    QVERIFY(a->records(QStringLiteral("on_user_head_state_change")).isEmpty());

    // A user who is not there gives 1, emits nothing and is no success.
    QSignalSpy errors(stage, &PStageManager::sigRotateErrorHappend);
    QCOMPARE(stage->setState(999u, MultiSdk::stage, true), 1);
    QCOMPARE(stage->getAddStageInfo(999, MultiSdk::stage).error, 1);
    QVERIFY(!stage->setUserStage(999, true));
    QVERIFY(!stage->setUserHeadState(999, true));
    QVERIFY(errors.isEmpty());
    LogCapture log;
    stage->setUserAuthorizeState(999, true);
    QVERIFY(log.contains(QStringLiteral("user is not found:id=999,set=true")));
    // Authorising needs the stage; taking it away does not.
    stage->setUserAuthorizeState(kB, true);
    QVERIFY(log.contains(QStringLiteral("user is not on stage,ignore this operator:id=301,set=true")));
    settle();
    QCOMPARE(roomBits(kB), 0u);

    // Two seats and one locked already: a second big head fits, a third lock does not.
    QVERIFY(stage->setUserHeadState(kB, true));
    settle();
    QCOMPARE(roomBits(kB) & (kHead | kStage), kHead | kStage);
    QVERIFY(!stage->canLockMore(999));
    QVERIFY(stage->canLockMore(kA));
}

void TestStageManager::noSeatsRefusesBigHead()
{
    // No seats at all: the lock count refuses a student's big head before any admission.
    setCourse(1, 1);
    PStageManager *stage = PStageManager::getInstance();
    QVERIFY(open(kTeacher));
    QVERIFY(students(2));
    QSignalSpy errors(stage, &PStageManager::sigRotateErrorHappend);
    QVERIFY(!stage->setUserHeadState(kB, true));
    QCOMPARE(codesOf(errors), QList<int>{5});
    stage->setRotating(true, false);
    QVERIFY(!stage->setUserHeadState(kB, true));
    QCOMPARE(codesOf(errors), (QList<int>{5, 4}));
    settle();
    QCOMPARE(roomBits(kB), 0u);
}

void TestStageManager::listCommandsAndAllOff()
{
    setCourse(1, 4);
    PUserManager *users = PUserManager::getInstance();
    PStageManager *stage = PStageManager::getInstance();
    QVERIFY(open(kTeacher));
    QVERIFY(students(3));

    // uid 0 is every microphone of the room, switched by the room wrapper without the stage rules.
    users->setUserMicState(0, true);
    settle();
    QCOMPARE(roomBits(kA), kMic);
    QCOMPARE(roomBits(kC), kMic);
    users->setUserMicState(0, false);
    settle();
    QCOMPARE(roomBits(kA), 0u);

    // The list's setters pass the stage rules: a pen seats the student, chat does not.
    users->setUserPenState(kA, true);
    users->setUserChatState(kB, true);
    users->setUserMicState(kC, true);
    settle();
    QCOMPARE(roomBits(kA), kPen | kStage);
    QCOMPARE(roomBits(kB), kChat);
    QCOMPARE(roomBits(kC), kMic | kStage);
    users->setUserAuthState(kB, true);
    users->setUserState(kB, MultiSdk::chat, false);
    settle();
    QCOMPARE(roomBits(kB), kAuth | kStage);
    QCOMPARE(uidsOf(stage->getStageUserList()), (QList<uint>{kA, kC, kB}));

    // Everybody off: the event is filed and every student leaves the stage with his locks.
    stage->setAllUsersOffStage();
    settle();
    QVERIFY(onStageInRoom().isEmpty());
    QCOMPARE(roomBits(kA), 0u);
    QCOMPARE(roomBits(kB), 0u);
    QVERIFY(stage->getStageUserList().isEmpty());
    // Controls file their own events, in any order.
    const auto filed = [this](int id) {
        for (const TestService::Request &request : m_room.service().requests("/event/report")) {
            if (QJsonDocument::fromJson(request.body).object().value("event_id").toInt() == id)
                return true;
        }
        return false;
    };
    QTRY_VERIFY(filed(10042));
    QVERIFY(filed(10041));

    // A kick needs no seat either.
    users->kickUser(kC);
    QVERIFY(m_puppets.at(3)->waitFor(QStringLiteral("on_kickout_notify")));
    settle();
    QVERIFY(!users->getUser(kC));
}

void TestStageManager::rotationInTurn()
{
    PStageManager *stage = PStageManager::getInstance();
    QVERIFY(open(kTeacher));
    QVERIFY(students(5));
    arrange(kA, kStage);
    arrange(kB, kStage);
    RoomPuppet *e = m_puppets.back();
    e->clear();

    stage->setRotating(true, true);
    const auto set = e->waitFor(QStringLiteral("on_kv_op_notify"),
                                [](const RoomRecord &r) { return r.args.value(1) == 0x06000000; });
    QVERIFY(set);
    QCOMPARE(set->args.value(0), qint64(MultiSdk::kv_op_set));
    QCOMPARE(set->data, kRotationOn);
    // Both seats are taken: the first step waits one period.
    QVERIFY(stage->delayTimer().isActive());
    QCOMPARE(stage->delayTimer().interval(), 15000);
    QCOMPARE(stage->getRotateIndex(), 0);

    const struct
    {
        QList<uint> onStage;
        int index;
    } steps[] = {{{kB, kC}, 3}, {{kC, kD}, 4}, {{kD, kE}, 0}};
    for (const auto &step : steps) {
        stage->onTimeout();
        QCOMPARE(stage->getRotateIndex(), step.index);
        QTRY_VERIFY((settle(), onStageInRoom() == step.onStage));
        // The student puppets read the same bits from the room.
        MultiSdk::UserInfo info;
        QCOMPARE(e->frame()->get_user(step.onStage.last(), &info), 0);
        QVERIFY(info.state_bits & kStage);
        QCOMPARE(uidsOf(stage->getStageUserList()), step.onStage);
        QVERIFY(stage->rotateTimer().isActive());
    }

    // Only the accepted periods count; a new one starts the cycle again.
    stage->setLoopTimeType(20);
    QCOMPARE(stage->getLoopTimeType(), 15);
    QCOMPARE(stage->getRotateIndex(), 0);
    stage->onTimeout();
    QTRY_VERIFY((settle(), onStageInRoom() == QList<uint>{kA, kE}));
    QCOMPARE(stage->getRotateIndex(), 1);
    stage->setLoopTimeType(30);
    QCOMPARE(stage->getLoopTimeType(), 30);
    QCOMPARE(stage->getRotateIndex(), 0);
    QVERIFY(!stage->rotateTimer().isActive());
    QCOMPARE(stage->delayTimer().interval(), 30000);

    // Off: the timer stops and a late timeout changes nothing.
    stage->setRotating(false, true);
    QVERIFY(e->waitFor(QStringLiteral("on_kv_op_notify"), [](const RoomRecord &r) {
        return r.args.value(0) == MultiSdk::kv_op_delete && r.args.value(1) == 0x06000000;
    }));
    stage->onTimeout();
    settle();
    QCOMPARE(onStageInRoom(), (QList<uint>{kA, kE}));
}

void TestStageManager::rotationStepLimits_data()
{
    QTest::addColumn<int>("objectType");
    QTest::addColumn<int>("stageCount");
    QTest::addColumn<QList<uint>>("onStage"); // kA, kB, ... in turn, with these extra flags
    QTest::addColumn<int>("studentCount");
    QTest::addColumn<QList<uint>>("after");
    QTest::addColumn<QString>("logged");

    QTest::newRow("all seats, one locked: one seat turns")
        << 1 << 3 << QList<uint>{kAuth, 0} << 4 << QList<uint>{kA, kC} << QString();
    QTest::newRow("locked students keep every seat")
        << 1 << 4 << QList<uint>{kAuth, kPen, kHead} << 5 << QList<uint>{kA, kB, kC} << QString();
    // C alone waits for two seats: A, first in turn, is taken off and put back.
    QTest::newRow("fewer waiting than seats") << 1 << 3 << QList<uint>{0, 0} << 3 << QList<uint>{kA, kC} << QString();
    QTest::newRow("nobody waits") << 0 << 4 << QList<uint>{0, 0} << 2 << QList<uint>{kA, kB}
                                  << QStringLiteral("users is no full,ignore this time rotate");
}

void TestStageManager::rotationStepLimits()
{
    QFETCH(int, objectType);
    QFETCH(int, stageCount);
    QFETCH(QList<uint>, onStage);
    QFETCH(int, studentCount);
    QFETCH(QList<uint>, after);
    QFETCH(QString, logged);
    setCourse(1, stageCount);
    PStageManager *stage = PStageManager::getInstance();
    QVERIFY(open(kTeacher));
    QVERIFY(students(studentCount));
    for (int i = 0; i < onStage.size(); ++i)
        arrange(kA + quint32(i), kStage | onStage.at(i));
    stage->setLoopObjectType(objectType);
    stage->setRotating(true, false);
    settle();
    QCOMPARE(onStageInRoom().size(), onStage.size());

    LogCapture log;
    stage->onTimeout();
    QTRY_VERIFY((settle(), onStageInRoom() == after));
    QCOMPARE(uidsOf(stage->getStageUserList()).size(), after.size());
    if (!logged.isEmpty())
        QVERIFY(log.contains(logged));
}

void TestStageManager::rotationFillsSeatsOnJoinAndLeave()
{
    PStageManager *stage = PStageManager::getInstance();
    QVERIFY(open(kTeacher));
    QVERIFY(students(1));
    // Free seats and a waiting student: the first step comes at once.
    stage->setRotating(true, false);
    QTRY_VERIFY((settle(), onStageInRoom() == QList<uint>{kA}));
    QVERIFY(stage->rotateTimer().isActive());

    // A newcomer takes a free seat at once; the next one waits.
    QVERIFY(puppet(kB, kStudent));
    QTRY_VERIFY((settle(), onStageInRoom() == (QList<uint>{kA, kB})));
    QVERIFY(puppet(kC, kStudent));
    settle();
    QCOMPARE(onStageInRoom(), (QList<uint>{kA, kB}));

    // A seated student leaves: the waiting one is put on without waiting for the period.
    QCOMPARE(m_puppets.at(2)->leave(), 0);
    QTRY_VERIFY((settle(), onStageInRoom() == (QList<uint>{kA, kC})));
    QCOMPARE(uidsOf(stage->getStudentList()), (QList<uint>{kA, kC}));
    QVERIFY(stage->rotateTimer().isActive());

    // With rotation off, new settings are only stored: the free seat stays free.
    stage->setRotating(false, false);
    clearBits(kC, kStage);
    stage->setLoopTimeType(30);
    stage->setLoopType(1);
    stage->setLoopObjectType(1);
    settle();
    QCOMPARE(onStageInRoom(), QList<uint>{kA});
    QCOMPARE(stage->getLoopTimeType(), 30);
    QVERIFY(!stage->rotateTimer().isActive());
}

void TestStageManager::endedClassDropsPendingStep()
{
    PStageManager *stage = PStageManager::getInstance();
    QVERIFY(open(kTeacher));
    QVERIFY(students(3));
    arrange(kA, kStage);
    arrange(kB, kStage);
    stage->setRotating(true, false);
    stage->onTimeout();
    // A left the stage at once; C's seat was to follow from the event loop, after the user list
    // started over (as the window starts it over when the class ends or the room reconnects),
    // with the local user still in the room.
    PUserManager::getInstance()->uninitialize();
    bool later = false;
    QTimer::singleShot(0, this, [&later] { later = true; });
    QTRY_VERIFY((settle(), later));
    settle();
    QCOMPARE(roomBits(kC), 0u);
}

void TestStageManager::randomRotationKeepsInvariants()
{
    setCourse(1, 4);
    PStageManager *stage = PStageManager::getInstance();
    QVERIFY(open(kTeacher));
    QVERIFY(students(6));
    arrange(kA, kStage | kAuth);
    arrange(kB, kStage);
    arrange(kC, kStage);
    stage->setLoopType(1);
    stage->setLoopObjectType(1);
    QCOMPARE(stage->getLoopType(), 1);
    stage->setRotating(true, false);

    for (int i = 0; i < 4; ++i) {
        const QList<uint> before = onStageInRoom();
        QSet<uint> waiting{kA, kB, kC, kD, kE, kF};
        for (uint uid : before)
            waiting.remove(uid);
        stage->onTimeout();
        // Both unlocked seats turn over: two waiting students come on, the locked one stays.
        const auto turned = [&] {
            settle();
            const QList<uint> now = onStageInRoom();
            if (now.size() != 3 || stage->getStageUserList().size() != 3)
                return false;
            for (uint uid : now) {
                if (uid != kA && before.contains(uid))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(turned());
        const QList<uint> now = onStageInRoom();
        QVERIFY2(now.contains(kA), qPrintable(QStringLiteral("step %1").arg(i)));
        QSet<uint> newcomers(now.begin(), now.end());
        newcomers.remove(kA);
        QCOMPARE(newcomers.size(), 2);
        QVERIFY(newcomers.subtract(waiting).isEmpty());
    }
}

void TestStageManager::groupRotation()
{
    setCourse(3, 3);
    PStageManager *stage = PStageManager::getInstance();
    QVERIFY(open(kTeacher));
    QVERIFY(puppet(kA, kStudent, 1));
    QVERIFY(puppet(kB, kStudent, 2));
    QVERIFY(puppet(kC, kStudent, 0));
    stage->setLoopObjectType(2);
    QCOMPARE(stage->getGroupIdList(), (QList<uint>{1, 2}));
    stage->setRotating(true, false);
    QVERIFY(stage->delayTimer().isActive());
    QCOMPARE(stage->delayTimer().interval(), 1000);

    // The first group comes on; the group flags are applied here and sent.
    stage->onTimeout();
    const uint groupOne = stage->getCurrentGroupId();
    QVERIFY(groupOne == 1 || groupOne == 2);
    const quint32 first = groupOne == 1 ? kA : kB;
    const quint32 second = groupOne == 1 ? kB : kA;
    settle();
    QCOMPARE(roomBits(first) & (kStage | kGroupStage), kStage | kGroupStage);
    QCOMPARE(uidsOf(stage->getStageUserList()), QList<uint>{first});

    // The other group leaves before its turn, the one on the stage too; the student without a
    // group is put on by hand. The step finds every group empty: he goes, nobody comes.
    arrange(kC, kStage | kGroupStage);
    QCOMPARE(uidsOf(stage->getStageUserList()), (QList<uint>{first, kC}));
    QCOMPARE(m_room.puppet(first)->leave(), 0);
    QCOMPARE(m_room.puppet(second)->leave(), 0);
    QTRY_VERIFY(!m_room.knows(first) && !m_room.knows(second));
    settle();
    LogCapture log;
    stage->onTimeout();
    settle();
    // Off the stage in a group course is the group flag alone.
    QCOMPARE(roomBits(kC) & kGroupStage, 0u);
    QVERIFY(stage->getStageUserList().isEmpty());
    QVERIFY(log.contains(QStringLiteral("user group idd = 0:")));

    // Off in a group course: unlocked students leave the stage.
    arrange(kC, kStage | kGroupStage);
    QCOMPARE(uidsOf(stage->getStageUserList()), QList<uint>{kC});
    stage->setRotating(false, false);
    settle();
    QCOMPARE(roomBits(kC) & kGroupStage, 0u);
}

void TestStageManager::groupCourseAdmission()
{
    setCourse(3, 2);
    PStageManager *stage = PStageManager::getInstance();
    QVERIFY(open(kTeacher));
    QVERIFY(puppet(kA, kStudent, 1));
    QVERIFY(puppet(kB, kStudent, 2));
    arrange(kA, kStage | kGroupStage | kHead);

    // Only the big head asks for a seat in a group course.
    QSignalSpy errors(stage, &PStageManager::sigRotateErrorHappend);
    QCOMPARE(stage->setState(kB, MultiSdk::pen, true), 0);
    QCOMPARE(stage->setState(kB, MultiSdk::mic, true), 0);
    settle();
    QCOMPARE(roomBits(kB), kPen | kMic);
    QCOMPARE(stage->setState(kB, MultiSdk::big_head, true), 5);
    stage->setLoopObjectType(2);
    stage->setRotating(true, false);
    QCOMPARE(stage->setState(kB, MultiSdk::big_head, true), 4);
    QCOMPARE(codesOf(errors), (QList<int>{5, 4}));

    // Group 2's turn: taking the big head from a student of group 1 also ends his group seat.
    stage->onTimeout();
    stage->onTimeout();
    stage->onTimeout();
    QCOMPARE(stage->getCurrentGroupId(), 2u);
    QCOMPARE(stage->setState(kA, MultiSdk::big_head, false), 0);
    settle();
    QCOMPARE(roomBits(kA) & (kHead | kGroupStage), 0u);
    QCOMPARE(roomBits(kB) & (kStage | kGroupStage), kStage | kGroupStage);
}

void TestStageManager::groupRotationFirstStepLocked()
{
    setCourse(3, 2);
    PStageManager *stage = PStageManager::getInstance();
    QVERIFY(open(kTeacher));
    QVERIFY(puppet(kA, kStudent, 1));
    QVERIFY(puppet(kB, kStudent, 2));
    arrange(kA, kStage | kGroupStage | kHead);
    stage->setLoopObjectType(2);
    stage->setRotating(true, false);
    const QString warning = QStringLiteral("has locked count 1 >= 1,ignore doGroupRotate");
    LogCapture log;
    stage->onTimeout();
    settle();
    QVERIFY(log.contains(warning));
    QCOMPARE(roomBits(kB), 0u);

    // Later steps do not check again: the next group turns, the locked student stays.
    log.clear();
    stage->onTimeout();
    settle();
    QVERIFY(!log.contains(warning));
    QCOMPARE(stage->getCurrentGroupId(), 1u);
    // The other group's turn: its student comes on beside the locked one, who keeps his seat.
    stage->onTimeout();
    settle();
    QCOMPARE(stage->getCurrentGroupId(), 2u);
    QCOMPARE(roomBits(kB) & (kStage | kGroupStage), kStage | kGroupStage);
    QCOMPARE(roomBits(kA) & (kHead | kGroupStage), kHead | kGroupStage);
    QCOMPARE(uidsOf(stage->getStageUserList()), (QList<uint>{kA, kB}));
}

void TestStageManager::rotationStateThroughRoom()
{
    PStageManager *stage = PStageManager::getInstance();
    // The teacher switched rotation on before the student came: the full state carries it.
    m_admin = m_room.addPuppet(kAdmin, kTeacher, QStringLiteral("teacher"));
    QVERIFY(m_admin);
    QCOMPARE(m_admin->kvSet(0x06000000, kRotationOn), 0);
    QVERIFY(m_admin->settle());
    QSignalSpy switched(stage, &PStageManager::sigRotatingChanged);
    QVERIFY(open(kStudent));
    QTRY_VERIFY((settle(), stage->isRotating()));
    QCOMPARE(switched.size(), 1);

    // The teacher's delete and a new set reach the student's client.
    QCOMPARE(m_admin->kvDelete(0x06000000), 0);
    QTRY_VERIFY((settle(), !stage->isRotating()));
    QCOMPARE(m_admin->kvSet(0x06000000, kRotationOn), 0);
    QTRY_VERIFY((settle(), stage->isRotating()));
    QCOMPARE(switched.size(), 3);
    // A student's client only stores and tells: nothing reaches the room, nothing rotates.
    const int seen = m_admin->records(QStringLiteral("on_kv_op_notify")).size();
    stage->setRotating(false, true);
    QCOMPARE(switched.size(), 4);
    QVERIFY(!stage->isRotating());
    settle();
    QCOMPARE(m_admin->records(QStringLiteral("on_kv_op_notify")).size(), seen);
    QVERIFY(!stage->rotateTimer().isActive());
}

QTEST_MAIN(TestStageManager)
#include "tst_stagemanager.moc"
