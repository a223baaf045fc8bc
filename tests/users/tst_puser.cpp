/*
 * Checks the participant record alone, then the rules that need the user, course and stage
 * managers. The table-driven tests build a PUser or fill the user list, apply one operation, and
 * compare the resulting state with the change masks carried by sigDataChanged. The managers are
 * process-wide singletons, so the course is set before each test or data row and the user and
 * course managers are emptied after it. Rotation lives in the stage manager, outside that cleanup,
 * so the visibility test switches it off itself.
 */
#include "kxdebugstring.h"
#include "pstagemanager.h"
#include "puser.h"
#include "pusermanager.h"
#include "userfixture.h"
#include "wyxlog.h"

#include <QtTest>

#include <functional>

using namespace userfixture;
using UserOp = std::function<void(PUser &)>;
// Test table columns travel through QVariant, so both the operations and the user records must be
// known as metatypes before addColumn and QFETCH can use them.
Q_DECLARE_METATYPE(UserOp)
Q_DECLARE_METATYPE(MultiSdk::UserInfo)

namespace {
// The flags as plain unsigned values, so that rows can join them with | and compare them directly
// with state_bits. For example kStage | kMic is 3, as logTexts shows.
const uint kMic = MultiSdk::mic, kStage = MultiSdk::stage, kChat = MultiSdk::chat, kKick = MultiSdk::kick,
           kAuth = MultiSdk::auth, kHead = MultiSdk::big_head, kPen = MultiSdk::pen, kGroup = MultiSdk::group_stage;
const int kObserver = 3, kStudent = 6, kTeacher = 9, kAssistant = 12;

// Splits a mask into the flag list that setStates takes, lowest bit first. The loop stops at
// kGroup, so a flag above it would be dropped silently; a mask of 0 gives an empty list.
PUser::FlagList flagsOf(uint bits)
{
    PUser::FlagList flags;
    for (uint bit = 1; bit <= kGroup; bit <<= 1) {
        if (bits & bit)
            flags << MultiSdk::UserStateFlag(bit);
    }
    return flags;
}
} // namespace

// The participant record on its own, and the state and visibility rules with a list filled by
// direct room reports (no room object in this test).
class TestPUser : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void updateData_data();
    void updateData();
    void setters_data();
    void setters();
    void setStates_data();
    void setStates();
    void isVisible_data();
    void isVisible();
    void thirteenthBigHeadGetsCellOutsideGrid();
    void secondLocalReportCountsStudentOnce();
    void observerInGroupCourseCountsNobody();
    void logTexts();
};

// Runs before each data row too. The default is a live course of type 1 with room microphones
// closed; tests that need another course call setCourse again before they create users.
void TestPUser::init() { setCourse(1, 7, true, false); }

// Without this, users and course settings would carry over into the next row, since both managers
// outlive the test object.
void TestPUser::cleanup()
{
    PUserManager::getInstance()->uninitialize();
    PCourseManager::getInstance()->uninitialize();
}

// The record under test starts as uid 5, so rows with uid 6 show that a foreign record is refused
// unless forced.
void TestPUser::updateData_data()
{
    QTest::addColumn<MultiSdk::UserInfo>("info");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("taken");

    QTest::newRow("same uid, new bits") << record(5, kStudent, kStage | kMic) << false << true;
    QTest::newRow("identical record") << record(5, kStudent) << false << true;
    QTest::newRow("other uid refused") << record(6, kTeacher, kStage) << false << false;
    QTest::newRow("other uid forced") << record(6, kTeacher, kStage) << true << true;
}

// When the record is refused, the old values must remain and no signal may be sent.
void TestPUser::updateData()
{
    QFETCH(MultiSdk::UserInfo, info);
    QFETCH(bool, force);
    QFETCH(bool, taken);
    PUser user(record(5, kStudent));
    QSignalSpy spy(&user, &PUser::sigDataChanged);
    user.UpdateData(info, force);
    const MultiSdk::UserInfo now = user.getUserInfo();
    const MultiSdk::UserInfo expected = taken ? info : record(5, kStudent);
    QCOMPARE(now.uid, expected.uid);
    QCOMPARE(now.state_bits, expected.state_bits);
    QCOMPARE(int(now.identity), int(expected.identity));
    // An accepted update reports the whole 0x7FF mask once, without comparing old and new: even
    // the identical record does so.
    QCOMPARE(changeBits(spy), taken ? QList<uint>{0x7FF} : QList<uint>{});
    if (taken) {
        QCOMPARE(spy.at(0).at(0).toUInt(), info.uid);
        // The third signal argument is false for a whole-record update, while setStates below
        // expects true.
        QCOMPARE(spy.at(0).at(2), QVariant(false));
    }
}

// Each row has an operation, the masks expected in order, one entry per signal, and a final check.
// An empty list means that nothing may be emitted.
void TestPUser::setters_data()
{
    QTest::addColumn<UserOp>("op");
    QTest::addColumn<QList<uint>>("bits");
    QTest::addColumn<UserOp>("check");

    auto none = [](PUser &) {};
    QTest::newRow("away 1") << UserOp([](PUser &u) { u.setAFKState(1); }) << QList<uint>{0x200}
                            << UserOp([](PUser &u) { QVERIFY(u.isAFK()); });
    QTest::newRow("away twice") << UserOp([](PUser &u) { u.setAFKState(1); u.setAFKState(1); })
                                << QList<uint>{0x200} << UserOp(none);
    // Only 1 was seen to mean away. The value 2 is stored as 0, which equals the starting state,
    // so no change is reported.
    QTest::newRow("away 2 means present") << UserOp([](PUser &u) { u.setAFKState(2); }) << QList<uint>{}
                                          << UserOp([](PUser &u) { QCOMPARE(u.getAFKState(), 0u); });
    // The value is a set of bits: 2 marks the camera as unauthorised and leaves the microphone
    // alone.
    QTest::newRow("device bits") << UserOp([](PUser &u) { u.setDevAuthState(2); }) << QList<uint>{0x400}
                                 << UserOp([](PUser &u) {
                                        QVERIFY(!u.isMicUnauthorized());
                                        QVERIFY(u.isCameraUnauthorized());
                                    });
    // The second argument picks which mask is reported for the same new count: 0x800 for false,
    // 0x1000 for true.
    QTest::newRow("praise from list") << UserOp([](PUser &u) { u.setPraiseCount(3, false); })
                                      << QList<uint>{0x800} << UserOp(none);
    QTest::newRow("praise in room") << UserOp([](PUser &u) { u.setPraiseCount(3, true); })
                                    << QList<uint>{0x1000} << UserOp(none);
    // A new record starts with a count of 0, so setting 0 is no change.
    QTest::newRow("same praise count") << UserOp([](PUser &u) { u.setPraiseCount(0, true); }) << QList<uint>{}
                                       << UserOp(none);
    QTest::newRow("team") << UserOp([](PUser &u) { u.setPKTeam(1); u.setPKTeam(1); }) << QList<uint>{0x8000}
                          << UserOp([](PUser &u) { QCOMPARE(u.getPKTeam(), 1); });
    QTest::newRow("volume") << UserOp([](PUser &u) { u.setVolume(40); u.setVolume(40); }) << QList<uint>{0x4000}
                            << UserOp(none);
    // Cell changes are silent, so code that needs them must read getBigPos. A default BigPos means
    // no cell and has position -1.
    QTest::newRow("big cell never emits")
        << UserOp([](PUser &u) { u.setBigPos(PUser::BigPos(4)); u.setBigPos(PUser::BigPos()); }) << QList<uint>{}
        << UserOp([](PUser &u) { QCOMPARE(u.getBigPos().position(), -1); });
    // A hand-up is an event and not a stored value, so the second call is reported as well.
    QTest::newRow("hand-up always") << UserOp([](PUser &u) { u.doHandup(); u.doHandup(); })
                                    << QList<uint>{0x2000, 0x2000} << UserOp(none);
    // Leaving replaces the state instead of adding to it: the stage, microphone, pen and chat
    // flags from setters are gone and only kick is left. The mask is 0x10000 | 0x100 in a single
    // signal.
    QTest::newRow("leave") << UserOp([](PUser &u) { u.leave(); }) << QList<uint>{0x10100}
                           << UserOp([](PUser &u) { QCOMPARE(u.getUserInfo().state_bits, kKick); });
    QTest::newRow("rotation switch") << UserOp([](PUser &u) { u.onRotatingChanged(true); }) << QList<uint>{0x100}
                                     << UserOp(none);
}

// Every row starts from the same student with stage, microphone, pen and chat set. The spy is
// attached after construction, so it records the operation alone.
void TestPUser::setters()
{
    QFETCH(UserOp, op);
    QFETCH(QList<uint>, bits);
    QFETCH(UserOp, check);
    PUser user(record(8, kStudent, kStage | kMic | kPen | kChat));
    QSignalSpy spy(&user, &PUser::sigDataChanged);
    op(user);
    QCOMPARE(changeBits(spy), bits);
    check(user);
}

// The expected mask is 0x100 plus the flags that took part, including those changed as a side
// effect. A row with an empty list expects no signal.
void TestPUser::setStates_data()
{
    QTest::addColumn<int>("identity");
    QTest::addColumn<uint>("before");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<bool>("set");
    QTest::addColumn<bool>("roomMic");
    QTest::addColumn<uint>("after");
    QTest::addColumn<QList<uint>>("bits");

    const uint all = kMic | kStage | kHead | kPen | kAuth;
    // Taking a student off the stage also clears the microphone, big head, pen and auth flags, so
    // five flags fall to 0 and appear in one mask.
    QTest::newRow("student leaves stage, locks go")
        << kStudent << all << kStage << false << false << 0u << QList<uint>{0x100 | kMic | kStage | kHead | kPen | kAuth};
    // The same call on a teacher removes the stage flag alone.
    QTest::newRow("teacher leaves stage, keeps the rest")
        << kTeacher << all << kStage << false << false << (all & ~kStage) << QList<uint>{0x100 | kStage};
    // Going on stage while room microphones are open also sets the microphone: 0 becomes kStage |
    // kMic. With them closed, in the next row, only the stage flag is set.
    QTest::newRow("stage with room microphones open")
        << kStudent << 0u << kStage << true << true << (kStage | kMic) << QList<uint>{0x100 | kStage | kMic};
    QTest::newRow("stage with room microphones closed")
        << kStudent << 0u << kStage << true << false << kStage << QList<uint>{0x100 | kStage};
    QTest::newRow("flag already set") << kStudent << kPen << kPen << true << false << kPen << QList<uint>{};
    // Kick is exempt from the no-change rule that silences the pen row above: setting or clearing
    // it is reported even if the bits stay the same.
    QTest::newRow("kick already set still counts")
        << kStudent << kKick << kKick << true << false << kKick << QList<uint>{0x100 | kKick};
    QTest::newRow("clearing kick that is not set") << kStudent << 0u << kKick << false << false << 0u
                                                   << QList<uint>{0x100 | kKick};
    // Chat changes the state but adds no bit of its own to the mask, so only 0x100 is reported.
    QTest::newRow("chat alone") << kStudent << (kChat | kStage) << kChat << false << false << kStage
                                << QList<uint>{0x100};
    // Group stage does not bring the microphone with it, although room microphones are open here.
    QTest::newRow("group stage") << kStudent << 0u << kGroup << true << true << kGroup << QList<uint>{0x100 | kGroup};
}

void TestPUser::setStates()
{
    QFETCH(int, identity);
    QFETCH(uint, before);
    QFETCH(uint, flags);
    QFETCH(bool, set);
    QFETCH(bool, roomMic);
    QFETCH(uint, after);
    QFETCH(QList<uint>, bits);
    // Replaces the course from init, because the room microphone setting decides whether going on
    // stage also opens the microphone.
    setCourse(1, 7, true, roomMic);
    PUser user(record(8, identity, before));
    QSignalSpy spy(&user, &PUser::sigDataChanged);
    // The last argument is false, so the change is applied to the record without being sent to the
    // room.
    user.setStates(flagsOf(flags), set, false);
    QCOMPARE(user.getUserInfo().state_bits, after);
    QCOMPARE(changeBits(spy), bits);
    for (const QList<QVariant> &args : qAsConst(spy))
        QCOMPARE(args.at(2), QVariant(true));
    // Only a change sent to the room marks a big head as set locally.
    QVERIFY(!user.getBigHeadFlag());
}

// Neighbouring rows mostly differ in one or two inputs, so a failing name points at the rule that
// broke. The local user is uid 1 and the judged user is uid 2.
void TestPUser::isVisible_data()
{
    QTest::addColumn<int>("identity");
    QTest::addColumn<uint>("bits");
    QTest::addColumn<uint>("group");
    QTest::addColumn<int>("local");
    QTest::addColumn<bool>("groupCourse");
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("rotating");
    QTest::addColumn<bool>("visible");

    const uint s = kStage;
    // identity, state bits, group of the user (the local user is in group 1), local identity,
    // group course, live, rotating.
    QTest::newRow("teacher off stage") << kTeacher << 0u << 2u << kStudent << true << true << false << true;
    QTest::newRow("student off stage") << kStudent << 0u << 1u << kTeacher << false << true << false << false;
    QTest::newRow("assistant on stage") << kAssistant << s << 2u << kObserver << true << false << true << true;
    // These two rows differ only in pen against big head. In a group course a big head keeps a
    // student of group 2 visible to an observer, while the pen does not.
    QTest::newRow("pen does not lock in groups") << kStudent << (s | kPen) << 2u << kObserver << true << false << false
                                              << false;
    QTest::newRow("big head locks in groups") << kStudent << (s | kHead) << 2u << kObserver << true << false
                                              << false << true;
    QTest::newRow("no groups") << kStudent << s << 2u << kObserver << false << false << false << true;
    // The same student and viewer as in "student of own group" below, but not live: sharing a
    // group shows him only in a live course.
    QTest::newRow("group replay") << kStudent << s << 1u << kStudent << true << false << false << false;
    QTest::newRow("group, local observer") << kStudent << s << 1u << kObserver << true << true << false << false;
    // While rotating, a teacher's view follows the group stage flag and not the group: group 2
    // with the flag is shown, group 1 without it is hidden.
    QTest::newRow("rotating, teacher sees group stage") << kStudent << (s | kGroup) << 2u << kTeacher << true
                                                        << true << true << true;
    QTest::newRow("rotating, teacher without group stage") << kStudent << s << 1u << kTeacher << true << true
                                                           << true << false;
    QTest::newRow("rotating, assistant sees group stage") << kStudent << (s | kGroup) << 2u << kAssistant << true
                                                          << true << true << true;
    QTest::newRow("rotating, student of own group") << kStudent << s << 1u << kStudent << true << true << true
                                                    << true;
    // For a student the group decides even while rotating. The group stage flag that shows this
    // user to a teacher does not show him to a student of group 1.
    QTest::newRow("rotating, student of other group") << kStudent << (s | kGroup) << 2u << kStudent << true << true
                                                      << true << false;
    QTest::newRow("student of own group") << kStudent << s << 1u << kStudent << true << true << false << true;
    QTest::newRow("student of other group") << kStudent << s << 2u << kStudent << true << true << false << false;
    // With rotation off, the group stage flag does not show the student to the teacher, even
    // though both are in group 1.
    QTest::newRow("not rotating, teacher") << kStudent << (s | kGroup) << 1u << kTeacher << true << true << false
                                           << false;
}

void TestPUser::isVisible()
{
    QFETCH(int, identity);
    QFETCH(uint, bits);
    QFETCH(uint, group);
    QFETCH(int, local);
    QFETCH(bool, groupCourse);
    QFETCH(bool, live);
    QFETCH(bool, rotating);
    QFETCH(bool, visible);
    setCourse(groupCourse ? 3 : 1, 7, live, false);
    PUserManager *users = PUserManager::getInstance();
    // The local user is added first, since the rules compare the other user with the local
    // identity and group.
    users->on_local_user_add(record(1, local, 0, 1));
    users->on_remote_user_add(record(2, identity, bits, group));
    PStageManager::getInstance()->setRotating(rotating, false);
    const auto user = users->getUser(2);
    QVERIFY(user);
    QCOMPARE(user->isVisible(), visible);
    // In all these rows isRotated must give the same answer as isVisible, so a change to one rule
    // has to keep the other in step.
    QCOMPARE(user->isRotated(), visible);
    // A user who is no longer listed is judged without the group rules that look him up.
    users->on_del_user(user->getUserInfo());
    // The stage manager is not reset by cleanup, so rotation left on would change the result of
    // later rows.
    PStageManager::getInstance()->setRotating(false, false);
}

// Cells are handed out in order as each student gets a big head: uid 10 takes cell 0, uid 21 takes
// 11 and uid 22 takes 12.
void TestPUser::thirteenthBigHeadGetsCellOutsideGrid()
{
    PUserManager *users = PUserManager::getInstance();
    users->on_local_user_add(record(1, kTeacher));
    QList<int> cells;
    for (uint uid = 10; uid < 23; ++uid) {
        users->on_remote_user_add(record(uid, kStudent, kStage));
        users->getUser(uid)->setState(MultiSdk::big_head, true, false);
        cells << users->getUser(uid)->getBigPos().position();
    }
    QCOMPARE(cells, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    // Cell 12 comes out as row 0, column 3, which fits four cells to a column (3 x 4 + 0). It lies
    // past the last valid cell, so callers must test isValid before placing anyone there.
    const PUser::BigPos last = users->getUser(22)->getBigPos();
    QCOMPARE(last.row, 0);
    QCOMPARE(last.column, 3);
    QVERIFY(!last.isValid());
    // A freed cell is handed out again before any other.
    users->getUser(14)->setState(MultiSdk::big_head, false, false);
    QCOMPARE(users->getUser(14)->getBigPos().position(), -1);
    QCOMPARE(users->nextFreeBigPos().position(), 4);
}

// A repeated local report appends a second record for uid 1, so the list holds three records for
// two people. getLocalUser returns the new record, while getUser(1) still finds the first.
void TestPUser::secondLocalReportCountsStudentOnce()
{
    PUserManager *users = PUserManager::getInstance();
    QSignalSpy counts(users, &PUserManager::sigStudentCountChanged);
    users->on_local_user_add(record(1, kStudent));
    users->on_remote_user_add(record(2, kStudent));
    const auto first = users->getLocalUser();
    users->on_local_user_add(record(1, kStudent));
    QCOMPARE(users->getUserList().size(), 3);
    QVERIFY(users->getLocalUser() != first);
    QCOMPARE(users->getUser(1), first);
    // The student count ignores the duplicate: two students, and only two count signals for three
    // reports.
    QCOMPARE(users->getRelativeStudentCount(), 2);
    QCOMPARE(counts.size(), 2);
}

// The first half shows that the same remote student does count for a teacher in a type 1 course,
// so the zero below comes from the observer in a type 3 course.
void TestPUser::observerInGroupCourseCountsNobody()
{
    PUserManager *users = PUserManager::getInstance();
    users->on_local_user_add(record(1, kTeacher));
    users->on_remote_user_add(record(2, kStudent));
    QCOMPARE(users->getRelativeStudentCount(), 1);
    setCourse(3, 7, true, false);
    // The list is emptied before the spy is attached, so signals from the teacher's half are not
    // recorded and the expected size is 0.
    users->uninitialize();
    QSignalSpy counts(users, &PUserManager::sigStudentCountChanged);
    users->on_local_user_add(record(1, kObserver));
    users->on_remote_user_add(record(2, kStudent));
    QCOMPARE(users->getRelativeStudentCount(), 0);
    QCOMPARE(counts.size(), 0);
}

// Pins the exact log text, including field order. Stage and microphone give 3, which is also
// printed in binary padded to eight digits.
void TestPUser::logTexts()
{
    MultiSdk::UserInfo info = record(7, kStudent, kStage | kMic, 4);
    info.nick_name = "Ann";
    info.group_name = "Red";
    const QString text = KX::toDebugString(info);
    QCOMPARE(text, QStringLiteral("uid=7,identity=6,nick_name=Ann,group_id=4,group_name=Red,state_bits=3,"
                                  "state_bits_bin=00000011b"));
    PUser user(info);
    QCOMPARE(user.stateBitsToString(), QStringLiteral("mic=true,stage=true,chat=false,kick=false,auth=false,"
                                                      "pen=false,big_head=false,group_stage=false,bin=00000011b"));
    // The full text embeds the other two, so a change to either of them shows up here too. The
    // remaining fields are the defaults of a newly built record.
    QCOMPARE(user.toString(), QStringLiteral("m_visible=true,m_praiseCount=0,state_bit_str=") + user.stateBitsToString()
                                  + QStringLiteral(",m_afkState=0,m_devAuthStateBits=0,m_userInfo=") + text);
}

QTEST_MAIN(TestPUser)
#include "tst_puser.moc"
