/*
 * Decides which students take the limited seats on the stage and, on the teacher's side, rotates
 * them by timer. Reports from the participant list keep the student and stage lists current once
 * init has connected them. A rotation runs from startRotate through onTimeout and rotateOnce to
 * doRotate or doGroupRotate, which change the users' stage state. Those changes can report back
 * into onUserDataChanged, so m_adjuestCount marks the manager's own operations. m_generation
 * separates one class from the next for steps that are still pending.
 */
#include "pstagemanager.h"

#include "pclientmanager.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "pusermanager.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <random>

namespace {

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString joined(const QStringList &parts) { return parts.join(QLatin1Char(',')); }

QString tagged(const QString &tag, const QStringList &parts) { return tag + QLatin1Char(':') + joined(parts); }

QString nickOf(const QSharedPointer<PUser> &user)
{
    return QString::fromStdString(user->getUserInfo().nick_name);
}

QString listText(const PStageManager::UserList &users)
{
    QStringList items;
    for (const auto &user : users)
        items << QStringLiteral("<%1,%2>").arg(user->getUid()).arg(nickOf(user));
    return QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString listText(const PStageManager::IndexedList &users)
{
    QStringList items;
    for (const auto &entry : users)
        items << QStringLiteral("<%1,%2,%3>").arg(entry.index).arg(entry.user->getUid()).arg(nickOf(entry.user));
    return QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
}

int indexIn(const PStageManager::UserList &list, uint uid) { return PUserManager::indexOfUser(uid, list); }

// Compares by user id, not by pointer, so a second object for the same user counts as present. A
// null user is in no list.
bool contains(const PStageManager::UserList &list, const QSharedPointer<PUser> &user)
{
    return user && indexIn(list, user->getUid()) >= 0;
}

// Removes every entry with this id and does nothing when there is none. It dereferences each
// entry, so the lists must hold no null pointers.
void removeUid(PStageManager::UserList &list, uint uid)
{
    list.erase(std::remove_if(list.begin(), list.end(), [uid](const QSharedPointer<PUser> &u) { return u->getUid() == uid; }),
               list.end());
}

bool isLocalTeacher() { return PUserManager::getInstance()->isLocalTeacher(); }

// Seeded anew for every shuffle from the clock in 100-ns units, as the rotation order asks.
std::mt19937 clockSeededGenerator()
{
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count()
                       / 100;
    // Only the low 32 bits of the tick count become the seed; going through an unsigned type keeps
    // the narrowing well defined.
    return std::mt19937(static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks) & 0xFFFFFFFFu));
}

template <typename T>
void shuffleList(QList<T> &list)
{
    std::mt19937 generator = clockSeededGenerator();
    std::shuffle(list.begin(), list.end(), generator);
}

} // namespace

PStageManager::PStageManager(QObject *parent) : QObject(parent)
{
    // Queued connections need the type registered under this name to carry a user list.
    qRegisterMetaType<QList<QSharedPointer<PUser>>>("QList<QSharedPointer<PUser>>");
    // Both timers end in the same step: m_timer paces the running rotation, while the single-shot
    // m_delayTimer brings on a first step that startRotate did not take at once.
    connect(&m_timer, &QTimer::timeout, this, &PStageManager::onTimeout);
    connect(&m_delayTimer, &QTimer::timeout, this, &PStageManager::onTimeout);
    m_delayTimer.setSingleShot(true);
    // This already reads the current course, and the course manager makes an empty one current
    // when none is set.
    resetData();
}

PStageManager::~PStageManager() = default;

// ---- life cycle ----

void PStageManager::init()
{
    WYX_AUTO_TIMER();
    LOG_INFO(QStringLiteral("m_initialized=%1").arg(boolText(m_initialized)));
    m_initialized = true;
    PUserManager *users = PUserManager::getInstance();
    // Unique connections let init run again without a report being handled twice. uninitialize
    // does not disconnect them.
    connect(users, &PUserManager::sigUserAdd, this, &PStageManager::onUserAdd, Qt::UniqueConnection);
    connect(users, &PUserManager::sigUserDel, this, &PStageManager::onUserLeave, Qt::UniqueConnection);
    connect(users, &PUserManager::sigDataChanged, this, &PStageManager::onUserDataChanged, Qt::UniqueConnection);
    connect(PCourseManager::getInstance(), &PCourseManager::sigCurrentCourseChanged, this,
            &PStageManager::onCurrentCourseChanged, Qt::UniqueConnection);
}

void PStageManager::uninitialize()
{
    WYX_AUTO_TIMER();
    resetData();
}

void PStageManager::resetData()
{
    m_rotateIndex = 0;
    m_adjuestCount = 0;
    m_currentGroupId = 0;
    m_isRotating = false;
    m_firstRotate = true;
    LOG_INFO(QStringLiteral("do m_timer.stop"));
    m_timer.stop();
    m_loopType = 0;
    // The reset of the object type depends on the course that is current at this moment: outside a
    // group course the last setting stays.
    if (isGroupSupport())
        m_loopObjectType = 0;
    m_loopTimeType = 15;
    m_studentList.clear();
    m_randomPool.clear();
    m_stageUserList.clear();
    m_allAddUserList.clear();
    m_waitGroupIdList.clear();
    // doUpdateRotated defers half of its work and compares this number before going on, so a step
    // begun before the reset puts nobody on stage after it.
    ++m_generation;
}

// ---- queries ----

int PStageManager::getStageCount() const
{
    return PCourseManager::getInstance()->getCurrentCourse()->getInfo().getStudentStageCount();
}

bool PStageManager::isGroupSupport() const
{
    return PCourseManager::getInstance()->getCurrentCourse()->getInfo().isGroupCourse();
}

int PStageManager::getFreeSeatCount() const
{
    // More students can be on stage than there are seats; 7 students on 6 seats give 0 here, not
    // -1.
    const int free = getStageCount() - m_stageUserList.size();
    return free > 0 ? free : 0;
}

PStageManager::UserList PStageManager::getLockedUserList() const
{
    IndexedList rotated, locked, unrotated;
    getStageLists(rotated, locked, unrotated);
    UserList users;
    for (const auto &entry : qAsConst(locked))
        users << entry.user;
    return users;
}

PStageManager::UserList PStageManager::getUnrotatedUserList() const
{
    IndexedList rotated, locked, unrotated;
    getStageLists(rotated, locked, unrotated);
    UserList users;
    for (const auto &entry : qAsConst(unrotated))
        users << entry.user;
    return users;
}

// Walks the student list once in a circle from m_rotateIndex, so each result is in turn order:
// with 5 students and index 3 the positions visited are 3, 4, 0, 1, 2. Each entry keeps its
// position in m_studentList, which doRotate needs to move the index. Visibility is tested first,
// so a locked student who is not visible lands in unrotated. The results are appended to, so
// callers pass empty lists.
void PStageManager::getStageLists(IndexedList &rotated, IndexedList &locked, IndexedList &unrotated) const
{
    const int n = m_studentList.size();
    for (int i = 0; i < n; ++i) {
        const int position = (i + m_rotateIndex) % n;
        const UserPtr &user = m_studentList.at(position);
        if (!user->isStudent())
            continue;
        const IndexedUser entry{position, user};
        if (!user->isVisible())
            unrotated << entry;
        else if (user->isLocked())
            locked << entry;
        else
            rotated << entry;
    }
}

int PStageManager::indexOfStudent(uint uid) const { return indexIn(m_studentList, uid); }

// The two masks share no bit, so only a combined change satisfies both tests: 0x03 meets 0x71 in
// bit 0x01 and 0x82 in bit 0x02.
bool PStageManager::isLockedType(PUser::ChangeTypes types) { return (uint(types) & 0x71u) != 0; }

bool PStageManager::isRotatedType(PUser::ChangeTypes types) { return (uint(types) & 0x82u) != 0; }

// Equality still fits: 6 locked students on 6 seats give true, whereas canLockMore asks for a seat
// to spare.
bool PStageManager::isLockedCountInStage() const { return getStageCount() >= getLockedUserList().size(); }

bool PStageManager::isSameGroup(const UserPtr &a, const UserPtr &b)
{
    if (!a || !b)
        return false;
    // Teachers and assistants count as members of every group, so group ids are compared only
    // between the remaining users.
    if (a->isTeacher() || a->isAssistant() || b->isTeacher() || b->isAssistant())
        return true;
    return a->getUserInfo().group_id == b->getUserInfo().group_id;
}

// ---- list operations ----

void PStageManager::doAddList(const UserList &users)
{
    AdjustScope scope(m_adjuestCount);
    const bool groupReplay = PCourseManager::getInstance()->isCurrentGroupCourseReplay();
    UserList added;
    for (const UserPtr &user : users) {
        if (!user || contains(m_stageUserList, user))
            continue;
        if (user->isObserver()) {
            LOG_WARNING(tagged(QStringLiteral("user is observer"), {QStringLiteral("*obj.data()=%1").arg(user->toString())}));
            continue;
        }
        if (user->isStudent()) {
            // A group replay shows only the students holding the big head.
            if (groupReplay && !user->isLocked())
                continue;
            // m_stageUserList holds students only and decides about seats; m_allAddUserList also
            // holds staff and remembers who has been announced. A student taken off by doDelList
            // alone is therefore seated again without a second announcement.
            m_stageUserList << user;
        }
        if (!contains(m_allAddUserList, user)) {
            m_allAddUserList << user;
            added << user;
        }
    }
    // Skipped users make the sizes differ: three passed in with one observer among them leave at
    // most two. The signal below goes out even when the list is empty.
    if (added.size() != users.size())
        LOG_WARNING(QStringLiteral("user list not equal"));
    emit sigUsersAdd(added);
}

// Expects users whose stage state has already been cleared and logs those still visible. It leaves
// m_allAddUserList alone; onUserDataChanged prunes that list itself.
void PStageManager::doDelList(const UserList &users)
{
    for (const UserPtr &user : users) {
        if (!user)
            continue;
        removeUid(m_stageUserList, user->getUid());
        if (user->isVisible())
            LOG_WARNING(QStringLiteral("=========rotate error %1").arg(user->getUid()));
    }
}

// ---- participant list reports ----

void PStageManager::onUserAdd(QSharedPointer<PUser> pUser)
{
    if (!pUser)
        return;
    const MultiSdk::UserInfo info = pUser->getUserInfo();
    const QString infoPart = QStringLiteral("userInfo=%1").arg(pUser->toString());
    const int existing = indexOfStudent(info.uid);
    if (existing >= 0) {
        LOG_WARNING(tagged(QStringLiteral("uid is existed"), {infoPart}));
        // The list keeps its existing object and takes over the new data, so pointers held in the
        // other lists stay valid for this student.
        m_studentList.at(existing)->UpdateData(info, false);
        return;
    }
    // Staff go to the stage without entering m_studentList, which keeps them out of the rotation:
    // the teacher in any case, an assistant only when visible.
    if (pUser->isTeacher()) {
        doAddOne(pUser);
        return;
    }
    if (pUser->isAssistant() && pUser->isVisible()) {
        doAddOne(pUser);
        return;
    }
    if (!pUser->isStudent()) {
        LOG_WARNING(tagged(QStringLiteral("uid is not student,ignore"), {infoPart}));
        return;
    }
    // Appending leaves the positions of the others unchanged, so m_rotateIndex needs no
    // correction.
    m_studentList << pUser;
    if (pUser->isVisible()) {
        doAddOne(pUser);
        return;
    }
    if (!isLocalTeacher() || !m_isRotating)
        return;
    // In group rotation a late arrival joins if his group is the current one, whether or not a
    // seat is free; in the other modes a free seat decides.
    if (m_loopObjectType == 2) {
        if (info.group_id == getCurrentGroupId())
            setUserRotated(pUser, true);
    } else if (getFreeSeatCount() > 0) {
        setUserRotated(pUser, true);
    }
}

void PStageManager::onUserLeave(uint uid, bool visible)
{
    const int p = indexOfStudent(uid);
    if (p >= 0) {
        m_studentList.removeAt(p);
        if (m_studentList.isEmpty()) {
            m_rotateIndex = 0;
        } else if (m_rotateIndex != 0) {
            // The index must go on naming the next student in turn. With index 3, a leaver at
            // position 1 shifts everyone down, so it becomes 2. A leaver at position 3 makes room
            // for his successor and the index stays. If index and leaver are both at the end, 4 of
            // 5, then 4 % 4 wraps it to 0.
            if (p < m_rotateIndex)
                --m_rotateIndex;
            else if (p == m_rotateIndex)
                m_rotateIndex %= m_studentList.size();
        }
    }
    removeUid(m_studentList, uid);
    removeUid(m_randomPool, uid);
    removeUid(m_allAddUserList, uid);
    const UserPtr staged = PUserManager::takeUser(uid, m_stageUserList);
    removeUid(m_stageUserList, uid);
    // By now none of this manager's lists holds the user, so whatever leave() sets off cannot find
    // him in them.
    if (staged)
        staged->leave();

    // A seat vacated during rotation is refilled at once, and the interval starts again so that
    // the replacement gets a full turn. Group courses are left out because there a whole group is
    // shown, not a number of seats.
    if (visible && isLocalTeacher() && m_isRotating && !isGroupSupport() && getFreeSeatCount() > 0) {
        m_timer.stop();
        doRotate(1);
        restartRotateTimer();
    }
}

void PStageManager::onUserDataChanged(uint32_t uid, PUser::ChangeTypes types, QVariant value)
{
    Q_UNUSED(value)
    AdjustScope scope(m_adjuestCount);
    UserPtr user = PUserManager::getInstance()->getUser(uid);
    if (!user) {
        // A user may already be gone from the participant manager while still on stage; the stage
        // list then supplies the object, so that he can still be taken off.
        const int staged = indexIn(m_stageUserList, uid);
        if (staged >= 0)
            user = m_stageUserList.at(staged);
    }
    if (!user) {
        LOG_INFO(tagged(QStringLiteral("user is null"), {QStringLiteral("uid=%1").arg(uid)}));
        return;
    }
    const bool lockedType = isLockedType(types);
    const bool rotatedType = isRotatedType(types);
    const bool visible = user->isVisible();
    bool needAdd = false;
    bool needDel = false;
    int line = 0;
    if (types.testFlag(PUser::StateChanged)) {
        needAdd = visible;
        needDel = !visible;
    }
    if (user->isAssistant() && visible)
        needAdd = true;
    // Inside the manager's own list operations only the state bit counts.
    if (m_adjuestCount < 2 && (lockedType || rotatedType)) {
        // This method's own scope accounts for a count of 1. A second open scope, such as that of
        // startRotate or doAddList, makes it 2, and then the values taken from the state bit
        // stand.
        line = lockedType ? 1 : 2;
        needAdd = visible;
        needDel = !visible;
    }
    LOG_DEBUG(joined({QStringLiteral("line=%1").arg(line), QStringLiteral("needDel=%1").arg(boolText(needDel)),
                      QStringLiteral("needAdd=%1").arg(boolText(needAdd)),
                      QStringLiteral("isRotatedType=%1").arg(boolText(rotatedType)),
                      QStringLiteral("isLockedType=%1").arg(boolText(lockedType)),
                      QStringLiteral("m_adjuestCount=%1").arg(m_adjuestCount),
                      QStringLiteral("types=%1").arg(uint(types))}));
    // needDel and needAdd are never both true, since one requires the user to be hidden and the
    // other to be visible.
    if (needDel) {
        if (contains(m_stageUserList, user))
            doDelOne(user);
        const QString before = listText(m_allAddUserList);
        // Without this removal doAddList would take the user for announced and leave him out of
        // sigUsersAdd when he returns.
        removeUid(m_allAddUserList, user->getUid());
        LOG_DEBUG(joined({QStringLiteral("m_allAddUserList=%1").arg(before),
                          QStringLiteral("m_allAddUserList=%1").arg(listText(m_allAddUserList))}));
    }
    if (needAdd && !contains(m_stageUserList, user)) {
        LOG_DEBUG(QStringLiteral("call doAddOne"));
        doAddOne(user);
    }
}

void PStageManager::onCurrentCourseChanged(QSharedPointer<PCourse> pObj)
{
    if (!pObj)
        LOG_INFO(QStringLiteral("current course is null"));
    else if (pObj->getInfo().isGroupCourse())
        LOG_INFO(QStringLiteral("current course is a group course"));
}

// ---- admission and state changes ----

PStageManager::StateInfo PStageManager::getAddStageInfo(uint uid, MultiSdk::UserStateFlag flag)
{
    // Only decides and changes nothing. A nonzero error refuses the request, deleteUser names the
    // student whom setState must take off first, and groupStage asks it to set the group flag as
    // well.
    StateInfo info;
    PUserManager *users = PUserManager::getInstance();
    const bool teacher = users->isLocalTeacher();
    if (!teacher && !users->isLocalAssistant()) {
        info.error = 2;
        return info;
    }
    const UserPtr user = users->getUser(uid);
    if (!user) {
        info.error = 1;
        return info;
    }
    IndexedList rotated, locked, unrotated;
    getStageLists(rotated, locked, unrotated);
    LOG_INFO(QStringLiteral("rotatedList=%1").arg(listText(rotated)));
    LOG_INFO(QStringLiteral("lockedList=%1").arg(listText(locked)));
    LOG_INFO(QStringLiteral("unrotatedList=%1").arg(listText(unrotated)));

    const int n = getStageCount();
    const bool bigHead = flag == MultiSdk::big_head;
    const int refusal = m_isRotating ? 4 : 5;
    // In a group course the seats limit big heads only. Any other request is accepted, and the
    // group flag is added just when the user belongs to the group now rotating.
    if (isGroupSupport()) {
        if (bigHead) {
            if (locked.size() < n)
                info.groupStage = true;
            else
                info.error = refusal;
        } else {
            info.groupStage = m_isRotating && user->getUserInfo().group_id == getCurrentGroupId();
        }
        return info;
    }
    // A visible user already has his place, so no seat has to be found for him.
    if (user->isVisible())
        return info;

    // Students are appended to the stage list as they arrive, so the first match is the unlocked
    // one who has been up longest.
    const auto firstUnlockedOnStage = [this]() -> UserPtr {
        for (const UserPtr &u : qAsConst(m_stageUserList)) {
            if (u->isVisible() && !u->isLocked())
                return u;
        }
        return UserPtr();
    };
    const auto logDelete = [](const QString &tag, const UserPtr &u) {
        LOG_INFO(tagged(tag, {QStringLiteral("info.deleteUser.data()->getInfo().nick_name=%1").arg(nickOf(u))}));
    };

    if (locked.size() >= n) {
        // With every seat locked, only a teacher giving a big head gets through, and the first
        // student on stage makes way although he may be locked himself.
        if (teacher && !m_stageUserList.isEmpty() && bigHead) {
            info.deleteUser = m_stageUserList.first();
            logDelete(QStringLiteral("TEST_STAGE"), info.deleteUser);
        } else {
            info.error = refusal;
        }
        return info;
    }
    if (m_isRotating) {
        // The added 1 is the newcomer: on 6 seats, 2 locked and 4 rotated students make 7, so one
        // unlocked student has to come off. With 3 rotated the sum is 6 and nobody does.
        if (locked.size() + rotated.size() + 1 > n) {
            info.deleteUser = firstUnlockedOnStage();
            if (info.deleteUser)
                logDelete(QStringLiteral("deleteUser"), info.deleteUser);
        }
        return info;
    }
    if (m_stageUserList.size() < n)
        return info;
    // Without rotation a full stage yields only to a teacher's big head; other requests end in
    // error 3.
    if (teacher && !m_stageUserList.isEmpty() && bigHead) {
        info.deleteUser = firstUnlockedOnStage();
        if (info.deleteUser)
            logDelete(QStringLiteral("deleteUser"), info.deleteUser);
        return info;
    }
    info.error = 3;
    return info;
}

int PStageManager::setState(const UserPtr &user, MultiSdk::UserStateFlag flag, bool set)
{
    // A user who is not listed cannot change; saying so keeps callers from reporting success.
    if (!user)
        return 1;
    PUser::FlagList flags{flag};
    int error = 0;
    bool admit = false;
    // Withdrawing the stage also withdraws the group flag, since admission below may have set
    // both. The same applies to a big head in group rotation for a student of another group, who
    // was admitted only on its account; a member of the current group keeps his place.
    if (!set) {
        if (flag == MultiSdk::stage)
            flags << MultiSdk::group_stage;
        else if (m_loopObjectType == 2 && flag == MultiSdk::big_head
                 && user->getUserInfo().group_id != getCurrentGroupId())
            flags << MultiSdk::group_stage;
    } else if (flag != MultiSdk::kick && flag != MultiSdk::chat) {
        // A big head also opens the microphone, unless it is on already.
        if (flag == MultiSdk::big_head && !user->isMicOn())
            flags << MultiSdk::mic;
        // Only students need a seat, so the same flag for a teacher or assistant skips the
        // admission check.
        admit = PUser::isVisibleType(flag, isGroupSupport()) && user->isStudent();
    }
    if (admit) {
        const StateInfo info = getAddStageInfo(user->getUid(), flag);
        if (info.error == 0) {
            if (info.deleteUser) {
                LOG_INFO(tagged(QStringLiteral("deleteUser"),
                                {QStringLiteral("info.deleteUser.data()->getInfo().nick_name=%1").arg(nickOf(info.deleteUser))}));
                // The displaced student goes first, so that his seat is free before the new one is
                // written.
                info.deleteUser->setOnStage(false, true);
            }
            flags << MultiSdk::stage;
            if (info.groupStage)
                flags << MultiSdk::group_stage;
        } else {
            // A refusal drops the whole change, including a microphone flag added above.
            flags.clear();
            emit sigRotateErrorHappend(info.error);
            error = info.error;
        }
    }
    if (!flags.isEmpty())
        user->setStates(flags, set, true);
    return error;
}

int PStageManager::setState(uint uid, MultiSdk::UserStateFlag flag, bool set)
{
    return setState(PUserManager::getInstance()->getUser(uid), flag, set);
}

bool PStageManager::setUserStage(uint uid, bool set)
{
    const int error = setState(uid, MultiSdk::stage, set);
    LOG_DEBUG(joined({QStringLiteral("id=%1").arg(uid), QStringLiteral("error=%1").arg(error),
                      QStringLiteral("set=%1").arg(boolText(set))}));
    return error == 0;
}

bool PStageManager::setUserHeadState(uint uid, bool set)
{
    const QStringList parts{QStringLiteral("id=%1").arg(uid), QStringLiteral("set=%1").arg(boolText(set))};
    LOG_DEBUG(joined(parts));
    const UserPtr user = PUserManager::getInstance()->getUser(uid);
    // Repeating the present state counts as success and writes nothing, which also spares a
    // student who already has a big head the seat check below.
    if (user && user->isBigHead() == set) {
        LOG_INFO(tagged(QStringLiteral("repeated big head set:"), parts));
        return true;
    }
    // Refuses a student when the others' big heads already fill the seats, before setState is
    // tried. An unknown user passes this test and fails in setState, which returns 1, so the
    // result is false without a signal.
    if (set && !canLockMore(uid) && user && user->isStudent()) {
        emit sigRotateErrorHappend(m_isRotating ? 4 : 5);
        return false;
    }
    return setState(uid, MultiSdk::big_head, set) == 0;
}

void PStageManager::setUserAuthorizeState(uint uid, bool set)
{
    const QStringList parts{QStringLiteral("id=%1").arg(uid), QStringLiteral("set=%1").arg(boolText(set))};
    const UserPtr user = PUserManager::getInstance()->getUser(uid);
    if (!user) {
        LOG_WARNING(tagged(QStringLiteral("user is not found"), parts));
        return;
    }
    // Granting needs a user on stage, but withdrawing is passed on at any time, so a right can
    // still be taken back after he has left the stage.
    if (set && !user->isOnStage()) {
        LOG_INFO(tagged(QStringLiteral("user is not on stage,ignore this operator"), parts));
        return;
    }
    KX::ZoneFrameWrapper::instance()->SetUserAuthState(uid, set);
}

void PStageManager::setAllUsersOffStage()
{
    WYXHttp::EventData event;
    event.event_id = WYXHttp::EVENT_ALL_OFF_STAGE;
    PClientManager::getInstance()->reportEvent(event);
    // A copy, because the state changes may report back into this manager while the loop runs.
    const UserList students = m_studentList;
    for (const UserPtr &student : students)
        setState(student, MultiSdk::stage, false);
}

// The user himself is not counted, so with 6 seats all locked, one of them his, the count is 5 and
// he may keep his. Locked students count even when they are not visible.
bool PStageManager::canLockMore(uint uid) const
{
    int locked = 0;
    for (const UserPtr &user : PUserManager::getInstance()->getUserList()) {
        if (user->getUid() != uid && user->isStudent() && user->isLocked())
            ++locked;
    }
    return locked < getStageCount();
}

// ---- rotation ----

void PStageManager::setRotating(bool on, bool writeToRoom)
{
    if (on == m_isRotating)
        return;
    // Must be set before the signal and before startRotate: getCurrentGroupId and onTimeout both
    // read it.
    m_isRotating = on;
    LOG_INFO(joined({QStringLiteral("m_isRotating=%1").arg(boolText(on)),
                     QStringLiteral("writeToRoom=%1").arg(boolText(writeToRoom))}));
    emit sigRotatingChanged(on);
    // Everyone keeps the flag and announces it, but only the teacher's side writes to the room and
    // drives the timers.
    if (!isLocalTeacher())
        return;
    if (writeToRoom)
        KX::ZoneFrameWrapper::instance()->setRotatingStage(on);
    if (on) {
        startRotate();
        return;
    }
    m_timer.stop();
    // The end of rotation clears the unlocked students from a group course's stage; in other
    // courses those on stage stay.
    if (isGroupSupport()) {
        const UserList students = m_studentList;
        for (const UserPtr &student : students) {
            if (!student->isLocked())
                student->setOnStage(false, true);
        }
    }
}

// Takes 0 for rotation in turn and 1 for random order. Other values and a repeat of the present
// one are ignored, so they do not restart a running rotation.
void PStageManager::setLoopType(int type)
{
    LOG_INFO(joined({QStringLiteral("m_loopType=%1").arg(m_loopType), QStringLiteral("type=%1").arg(type)}));
    if (type == m_loopType || (type != 0 && type != 1))
        return;
    m_loopType = type;
    // Settings change while rotation is off only as stored values; the next start uses them.
    if (m_isRotating)
        startRotate();
}

// 0 moves one student per step, 1 as many as the unlocked seats allow, and 2 a whole group.
void PStageManager::setLoopObjectType(int type)
{
    LOG_INFO(joined({QStringLiteral("m_loopObjectType=%1").arg(m_loopObjectType), QStringLiteral("type=%1").arg(type)}));
    if (type == m_loopObjectType || type < 0 || type > 2)
        return;
    m_loopObjectType = type;
    if (m_isRotating)
        startRotate();
}

void PStageManager::setLoopTimeType(int seconds)
{
    LOG_INFO(joined({QStringLiteral("m_loopTimeType=%1").arg(m_loopTimeType), QStringLiteral("type=%1").arg(seconds)}));
    if (seconds == m_loopTimeType || (seconds != 10 && seconds != 15 && seconds != 30 && seconds != 60))
        return;
    m_loopTimeType = seconds;
    if (m_isRotating)
        startRotate();
}

void PStageManager::startRotate()
{
    if (!isLocalTeacher())
        return;
    m_rotateIndex = 0;
    m_waitGroupIdList.clear();
    m_randomPool.clear();
    m_currentGroupId = 0;
    // The scope on the next line raises the count from this zero, so reports caused by the loop
    // below are judged by their state bit alone.
    m_adjuestCount = 0;
    AdjustScope scope(m_adjuestCount);
    m_timer.stop();
    // A group rotation begins with a cleared stage, on which only locked students stay. If those
    // fill all seats, no group could be shown, and the stage is left as it is.
    if (m_loopObjectType == 2 && getLockedUserList().size() < getStageCount()) {
        const UserList students = m_studentList;
        for (const UserPtr &student : students) {
            if (!(student->isLocked() && student->isOnStage()))
                student->setOnStage(false, true);
        }
    }
    m_firstRotate = true;
    m_delayTimer.stop();
    if (m_loopObjectType == 2) {
        LOG_INFO(QStringLiteral("group rotation starts in 1000 ms"));
        m_delayTimer.start(1000);
        return;
    }
    int waiting = 0;
    for (const UserPtr &student : qAsConst(m_studentList)) {
        if (!student->isVisible())
            ++waiting;
    }
    // Free seats are filled at once: with 6 seats, 4 taken and 5 students waiting, min(2, 5)
    // brings up two. If no seat is free or nobody waits, the first step comes only after a full
    // interval.
    const int n = std::min(getFreeSeatCount(), waiting);
    if (n > 0) {
        doRotate(n);
        restartRotateTimer();
    } else {
        m_delayTimer.start(m_loopTimeType * 1000);
    }
}

void PStageManager::onTimeout()
{
    m_timer.stop();
    // Only one of the two runs at a time; a step taken now makes a pending first step void.
    m_delayTimer.stop();
    // Switching rotation off does not stop m_delayTimer, so a shot that arrives afterwards has to
    // end here, before it moves anyone or restarts the interval.
    if (!m_isRotating || !isLocalTeacher())
        return;
    rotateOnce();
    restartRotateTimer();
}

void PStageManager::rotateOnce()
{
    if (!isLocalTeacher())
        return;
    switch (m_loopObjectType) {
    case 2: doGroupRotate(); break;
    case 0: doRotate(1); break;
    case 1: doRotate(getStageCount()); break;
    default: break;
    }
}

void PStageManager::doRotate(int n)
{
    const int seats = getStageCount();
    IndexedList rotated, locked, unrotated;
    getStageLists(rotated, locked, unrotated);
    if (locked.size() >= seats) {
        LOG_INFO(QStringLiteral("locked users fill the stage"));
        return;
    }
    if (rotated.size() + locked.size() >= m_studentList.size() && unrotated.isEmpty()) {
        LOG_INFO(QStringLiteral("users is no full,ignore this time rotate"));
        return;
    }
    // Locked seats are not available: a request for 6 with 6 seats and 2 locked becomes 4.
    const int count = std::min(n, seats - int(locked.size()));
    if (count < 1)
        return;
    UserList toAdd, toDel;
    if (m_loopType == 1) {
        LOG_INFO(QStringLiteral("random rotation"));
        bool refilled = false;
        while (toAdd.size() < count) {
            // The pool lasts from step to step, so the waiting students in it get their turn
            // before it is filled again. One refill per step is the limit; with more, a count
            // above the number of waiting students would draw the same ones forever.
            if (m_randomPool.isEmpty() && !refilled) {
                refilled = true;
                for (const auto &entry : qAsConst(unrotated))
                    m_randomPool << entry.user;
                shuffleList(m_randomPool);
            }
            if (m_randomPool.isEmpty())
                break;
            const UserPtr next = m_randomPool.takeFirst();
            // The pool may be older than the stage, and a student in it may have come up by
            // another way since.
            if (next->isVisible())
                continue;
            if (!contains(toAdd, next))
                toAdd << next;
        }
        shuffleList(rotated);
        // When too few are waiting, students already on stage fill the rest. They leave rotated
        // and so cannot be chosen to come off below.
        while (toAdd.size() < count && !rotated.isEmpty())
            toAdd << rotated.takeFirst().user;
        // On 6 seats with 1 locked, 5 rotated and 2 newcomers the sum is 8, so two have to come
        // off. Sorting by stage order makes them the two who have been up longest.
        if (rotated.size() + locked.size() + toAdd.size() > seats) {
            UserList remaining;
            for (const auto &entry : qAsConst(rotated))
                remaining << entry.user;
            sortRotatedUserList(remaining);
            while (remaining.size() + locked.size() + toAdd.size() > seats && !remaining.isEmpty())
                toDel << remaining.takeFirst();
        }
    } else {
        LOG_INFO(QStringLiteral("rotation in turn"));
        for (const auto &entry : qAsConst(unrotated)) {
            if (toAdd.size() >= count)
                break;
            toAdd << entry.user;
            // The next step starts behind the last student taken, so the turn passes on even if
            // others come and go.
            m_rotateIndex = entry.index + 1;
        }
        while (toAdd.size() < count && !rotated.isEmpty()) {
            const IndexedUser entry = rotated.takeFirst();
            toAdd << entry.user;
            m_rotateIndex = entry.index + 1;
        }
        // After the last position the index equals the list size and has to wrap to 0. The list is
        // not empty here, because an empty one has already returned above.
        m_rotateIndex %= m_studentList.size();
        // With students 0 to 4, two seats, 0 and 1 on stage and index 2, student 2 is added and
        // the index becomes 3. Then 2 + 0 + 1 exceeds 2, so student 0 comes off. The next step
        // adds 3 and removes 1.
        while (rotated.size() + locked.size() + toAdd.size() > seats && !rotated.isEmpty())
            toDel << rotated.takeFirst().user;
    }
    doUpdateRotated(toAdd, toDel);
}

void PStageManager::doUpdateRotated(const UserList &toAdd, const UserList &toDel)
{
    for (const UserPtr &user : toDel)
        user->setOnStage(false, true);
    bool anyVisible = false;
    for (const UserPtr &user : toAdd) {
        anyVisible = anyVisible || user->isVisible();
        user->setOnStage(false, true);
    }
    // A student who stays on is taken off first; putting him back at once would merge the two.
    const quint32 generation = m_generation;
    // The references end with this call, while the deferred step still needs the list, so it
    // captures a copy.
    const UserList added = toAdd;
    QTimer::singleShot(anyVisible ? 100 : 0, this, [this, generation, added]() {
        if (generation != m_generation) {
            LOG_INFO(QStringLiteral("the class has ended, drop the rotation step"));
            return;
        }
        for (const UserPtr &user : added)
            user->setOnStage(true, true);
        LOG_INFO(QStringLiteral("call doAddList"));
        // Students whom a report from setOnStage has already put on the stage list are skipped
        // there, so nobody is seated twice.
        doAddList(added);
    });
}

// Puts the users into the order of the stage list, longest on stage first. A user who is not in
// that list drops out of the result.
void PStageManager::sortRotatedUserList(UserList &users) const
{
    UserList sorted;
    for (const UserPtr &staged : m_stageUserList) {
        if (users.isEmpty())
            break;
        if (const UserPtr found = PUserManager::takeUser(staged->getUid(), users))
            sorted << found;
    }
    users = sorted;
}

void PStageManager::setUserRotated(const UserPtr &user, bool on)
{
    if (!user)
        return;
    user->setStates(PUser::FlagList{isGroupSupport() ? MultiSdk::group_stage : MultiSdk::stage}, on, on);
}

void PStageManager::restartRotateTimer()
{
    if (!isLocalTeacher())
        return;
    // Restarting gives the students now on stage a full interval and picks up a changed loop time.
    m_timer.stop();
    m_timer.setInterval(m_loopTimeType * 1000);
    m_timer.start();
}

void PStageManager::refillWaitGroupIdList()
{
    // In turn, groups follow the order in which their first students appear in the list; random
    // order is drawn anew at each refill.
    m_waitGroupIdList = getGroupIdList();
    if (m_loopType == 1)
        shuffleList(m_waitGroupIdList);
}

void PStageManager::doGroupRotate()
{
    AdjustScope scope(m_adjuestCount);
    const int lockedCount = getLockedUserList().size();
    const int seats = getStageCount();
    if (m_firstRotate) {
        m_firstRotate = false;
        // Only the first step after a start gives up when locked students fill the seats; later
        // steps go on to the next group regardless.
        if (lockedCount >= seats) {
            LOG_WARNING(QStringLiteral("has locked count %1 >= %2,ignore doGroupRotate").arg(lockedCount).arg(seats));
            return;
        }
    }
    // Allows one refill per step. Queued groups may have lost all their students since the queue
    // was built, and unlimited refills could keep the loop below from ending.
    bool mayRefill = true;
    if (m_waitGroupIdList.isEmpty()) {
        refillWaitGroupIdList();
        mayRefill = false;
        if (m_waitGroupIdList.isEmpty()) {
            LOG_WARNING(QStringLiteral("m_waitGroupIdList is empty"));
            return;
        }
    }
    UserList group;
    while (!m_waitGroupIdList.isEmpty()) {
        m_currentGroupId = m_waitGroupIdList.takeFirst();
        // The line above has just set the current group, and getCurrentGroupId returns it only in
        // a group course that is rotating; otherwise the lookup is for group 0.
        group = getGroupUserList(getCurrentGroupId());
        if (!group.isEmpty())
            break;
        if (m_waitGroupIdList.isEmpty() && mayRefill) {
            mayRefill = false;
            refillWaitGroupIdList();
        }
    }
    // setOnStage can report back into onUserDataChanged, which removes entries from
    // m_stageUserList, so the loop needs a copy.
    const UserList staged = m_stageUserList;
    for (const UserPtr &user : staged) {
        if (user->getUserInfo().group_id != m_currentGroupId && !user->isLocked())
            user->setOnStage(false, true);
    }
    for (const UserPtr &user : qAsConst(group))
        user->setOnStage(true, true);
    LOG_INFO(QStringLiteral("call doAddList"));
    doAddList(group);
}

QList<uint> PStageManager::getGroupIdList() const
{
    QList<uint> ids;
    for (const UserPtr &student : m_studentList) {
        const uint group = student->getUserInfo().group_id;
        // A group id of 0 means no group; such students are never queued for group rotation.
        if (group == 0) {
            LOG_WARNING(tagged(QStringLiteral("user group idd = 0"), {QStringLiteral("userInfo=%1").arg(student->toString())}));
            continue;
        }
        if (!ids.contains(group))
            ids << group;
    }
    return ids;
}

uint PStageManager::getCurrentGroupId() const
{
    if (!isGroupSupport() || !m_isRotating)
        return 0;
    if (m_currentGroupId != 0)
        return m_currentGroupId;
    // Only the teacher's side sets m_currentGroupId; elsewhere the group is read off the stage.
    // Unlocked students are asked first, since a locked one may belong to another group.
    for (const UserPtr &user : m_stageUserList) {
        if (!user->isLocked())
            return user->getUserInfo().group_id;
    }
    // With everyone locked, the first student who has a group decides.
    for (const UserPtr &user : m_stageUserList) {
        if (user->getUserInfo().group_id != 0)
            return user->getUserInfo().group_id;
    }
    return 0;
}

PStageManager::UserList PStageManager::getGroupUserList(uint groupId) const
{
    UserList users;
    for (const UserPtr &student : m_studentList) {
        if (student->getUserInfo().group_id == groupId)
            users << student;
    }
    return users;
}

int PStageManager::getGroupOutLockedNum() const
{
    const uint current = getCurrentGroupId();
    int count = 0;
    for (const UserPtr &user : m_stageUserList) {
        if (!user->isVisible()) {
            LOG_WARNING(tagged(QStringLiteral("user is no isRotated"), {QStringLiteral("obj.data()=%1").arg(user->toString())}));
            continue;
        }
        // With group 2 current and locked students of groups 1, 2 and 3 on stage, the result is 2.
        // If there is no current group, the comparison is with 0, and every visible locked student
        // who has a group counts.
        if (user->isLocked() && user->getUserInfo().group_id != current)
            ++count;
    }
    return count;
}
