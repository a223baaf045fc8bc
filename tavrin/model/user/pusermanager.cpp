/*
 * Keeps the list of room participants and mirrors the room's reports into their PUser objects.
 * Reports arrive as wrapper signals connected in init; the slots find the user by uid, change it
 * without sending anything back, and the user's sigDataChanged is relayed as this object's own
 * signal. Commands go the other way, mostly through PStageManager, or through the wrapper and
 * PCourseManager for praise. Video frames come in on the SDK's thread and reach users through
 * m_videoRoutes, the one container guarded by m_mutex; the rest belongs to the GUI thread. A timer
 * polls microphone levels.
 */
#include "pusermanager.h"

#include "http_wyx/wyxhttptool.h"
#include "kxdebugstring.h"
#include "pcoursemanager.h"
#include "pstagemanager.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QMutexLocker>
#include <QStringList>
#include <QTimerEvent>

namespace {

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString joined(const QStringList &parts) { return parts.join(QLatin1Char(',')); }

const QString kNotFound = QStringLiteral("user is not found:");
// Logged just before several returns, the successful one in praiseUser included, so seeing it in
// the log does not mean that a call failed.
const QString kBreak = QStringLiteral("break on this line");

} // namespace

PUserManager::PUserManager(QObject *parent) : QObject(parent)
{
    // Lets a user pointer travel as an argument of a queued signal, which Qt refuses for
    // unregistered types.
    qRegisterMetaType<QSharedPointer<PUser>>("QSharedPointer<PUser>");
    resetData();
    // The timer starts after resetData, so m_localUser is not null when timerEvent first reads it.
    // 200 ms gives about five level updates a second, and a coarse timer is precise enough for
    // that.
    m_timerId = startTimer(200, Qt::CoarseTimer);
}

PUserManager::~PUserManager() = default;

void PUserManager::init()
{
    WYX_AUTO_TIMER();
    LOG_DEBUG(QStringLiteral("m_inited=%1").arg(boolText(m_inited)));
    // The connections may be made only once: with a second set every slot would run twice, and
    // on_user_praised, for example, would count each praise double. uninitialize leaves m_inited
    // set, so the connections outlive a room.
    if (m_inited)
        return;
    m_inited = true;
    KX::ZoneFrameWrapper *room = KX::ZoneFrameWrapper::instance();
    using W = KX::ZoneFrameWrapper;
    connect(room, &W::signal_on_local_user_add, this, &PUserManager::on_local_user_add);
    connect(room, &W::signal_on_remote_user_add, this, &PUserManager::on_remote_user_add);
    connect(room, &W::signal_on_del_user, this, &PUserManager::on_del_user);
    connect(room, &W::signal_on_open_remote_mic_notify, this, &PUserManager::on_open_remote_mic_notify);
    connect(room, &W::signal_on_close_remote_mic_notify, this, &PUserManager::on_close_remote_mic_notify);
    connect(room, &W::signal_on_user_mic_state_change, this, &PUserManager::on_user_mic_state_change);
    connect(room, &W::signal_on_user_stage_state_change, this, &PUserManager::on_user_stage_state_change);
    connect(room, &W::signal_on_user_chat_state_change, this, &PUserManager::on_user_chat_state_change);
    connect(room, &W::signal_on_user_kick_state_change, this, &PUserManager::on_user_kick_state_change);
    connect(room, &W::signal_on_user_auth_state_change, this, &PUserManager::on_user_auth_state_change);
    connect(room, &W::signal_on_user_head_state_change, this, &PUserManager::on_user_head_state_change);
    connect(room, &W::signal_on_user_pen_state_change, this, &PUserManager::on_user_pen_state_change);
    connect(room, &W::signal_on_user_group_state_changed, this, &PUserManager::on_user_group_state_changed);
    connect(room, &W::signal_on_user_afk_state_changed, this, &PUserManager::on_user_afk_state_changed);
    connect(room, &W::signal_on_user_dev_auth_state_changed, this, &PUserManager::on_user_dev_auth_state_changed);
    connect(room, &W::signal_on_user_handup, this, &PUserManager::on_user_handup);
    connect(room, &W::signal_on_user_praised, this, &PUserManager::on_user_praised);
    connect(PCourseManager::getInstance(), &PCourseManager::sigRequestFinished, this,
            &PUserManager::onRequestFinished);
    // This object is both filters: the local camera comes in through on_local_video and the other
    // participants through on_remote_video. The frame has to exist by this first call, since later
    // calls return above.
    if (MultiSdk::IZoneFrame *frame = room->GetZoneFrame()) {
        frame->set_local_video_filter(this);
        frame->add_remote_video_filter(this);
    }
}

// Returns to the state before any report. m_localUser gets a blank PUser instead of null, so code
// reading it between rooms still has an object. m_pkTeams is left as it is; clearPKTeams empties
// it.
void PUserManager::resetData()
{
    WYX_AUTO_TIMER();
    // Routes go first, so that no frame reaches a user that is gone.
    {
        QMutexLocker locker(&m_mutex);
        m_videoRoutes.clear();
    }
    m_localUser = UserPtr::create();
    m_userList.clear();
    m_praiseMap.clear();
    m_praiseTotalCount = 0;
    m_relativeStudentCount = 0;
    m_isPrasing = false;
}

void PUserManager::uninitialize()
{
    WYX_AUTO_TIMER();
    // Blocks this object's signals, and with them the relayed sigDataChanged, while the users are
    // emptied. Each PUser still emits to whoever is connected to it directly. The previous setting
    // is kept and restored, so a caller that had already blocked the signals finds them blocked
    // afterwards.
    const bool blocked = blockSignals(true);
    PStageManager::getInstance()->uninitialize();
    // leave comes before resetData, because other holders of a UserPtr may keep the object after
    // the list is cleared and should see it as gone.
    for (const UserPtr &user : qAsConst(m_userList))
        user->leave();
    resetData();
    blockSignals(blocked);
}

// ---- room reports ----

void PUserManager::appendUser(const UserPtr &user)
{
    m_userList.append(user);
    addVideoRoute(user);
}

void PUserManager::on_local_user_add(MultiSdk::UserInfo user_info)
{
    LOG_DEBUG(QStringLiteral("user_info=%1").arg(KX::toDebugString(user_info)));
    UserPtr user = UserPtr::create(user_info);
    // Must be set before appendUser: routeKey compares with m_localUser to give this user key 0,
    // the key under which on_local_video looks for its route.
    m_localUser = user;
    // The relay is connected before the stored praise and team are applied, so a value that
    // differs from the defaults 0 and -1 is announced by sigDataChanged ahead of sigUserAdd.
    connect(user.data(), &PUser::sigDataChanged, this, &PUserManager::sigDataChanged);
    user->setPraiseCount(m_praiseMap.value(user_info.uid, 0), false);
    user->setPKTeam(m_pkTeams.value(user_info.uid, -1));
    appendUser(user);
    emit sigUserAdd(user);
    emit sigLocalUserAdded(user);
    if (user->isStudent())
        updateStudentCount();
}

// Handles both a newcomer and a repeated report. A known uid keeps its PUser, so pointers and
// connections held elsewhere stay good and sigUserAdd is not emitted again.
void PUserManager::on_remote_user_add(MultiSdk::UserInfo user_info)
{
    QStringList logList{userListToString(QStringLiteral("m_userList"), m_userList),
                        QStringLiteral("user_info=%1").arg(KX::toDebugString(user_info))};
    UserPtr user = getUser(user_info.uid);
    if (user) {
        // The lookup already matched the uid, so the record is accepted without force.
        user->UpdateData(user_info, false);
    } else {
        user = UserPtr::create(user_info);
        user->setPKTeam(m_pkTeams.value(user_info.uid, -1));
        appendUser(user);
        connect(user.data(), &PUser::sigDataChanged, this, &PUserManager::sigDataChanged);
        emit sigUserAdd(user);
    }
    // Done for both branches after sigUserAdd, so listeners know the user by the time its praise
    // count changes. A uid missing from the map gets 0.
    user->setPraiseCount(m_praiseMap.value(user_info.uid, 0), false);
    logList << userListToString(QStringLiteral("m_userList"), m_userList);
    LOG_DEBUG(QStringLiteral("logList=(%1)").arg(logList.join(QStringLiteral(", "))));
    updateStudentCount();
}

// Takes the user out in a fixed order: route, list entry, flags, signal. The local pointer keeps
// the object alive through all of it.
void PUserManager::on_del_user(MultiSdk::UserInfo user_info)
{
    LOG_DEBUG(QStringLiteral("user_info=%1").arg(KX::toDebugString(user_info)));
    const int index = indexOfUser(user_info.uid, m_userList);
    UserPtr user;
    if (index >= 0) {
        user = m_userList.at(index);
        // The route goes before the list lets go of the user.
        dropVideoRoute(user);
        m_userList.removeAt(index);
    }
    bool visible = false;
    if (user) {
        // Has to be read before leave, which clears the stage flags; afterwards the answer would
        // be false for everyone and sigUserDel could not tell listeners that a visible tile went
        // away.
        visible = user->isVisible();
        user->leave();
    } else {
        LOG_WARNING(kNotFound + QStringLiteral("user_info=%1").arg(KX::toDebugString(user_info)));
    }
    // Emitted for an unknown uid too, with visible false.
    emit sigUserDel(user_info.uid, visible);
    updateStudentCount();
}

// Common end of the flag slots. A report for a uid that is not in the list is dropped silently, as
// the user's own record brings its state_bits when it is added.
void PUserManager::applyRoomState(uint uid, MultiSdk::UserStateFlag flag, bool set)
{
    // The room already holds the new value: nothing goes back.
    if (UserPtr user = getUser(uid))
        user->setState(flag, set, false);
}

// The microphone flag follows on_user_mic_state_change; this notice changes nothing by itself.
void PUserManager::on_open_remote_mic_notify(uint uid) { Q_UNUSED(uid) }

void PUserManager::on_close_remote_mic_notify(uint uid) { Q_UNUSED(uid) }

// Generates a slot that logs its arguments and hands one flag to applyRoomState. The stage slot is
// written out by hand after the macro and differs only in that it logs nothing.
#define USER_FLAG_SLOT(slot, flag)                                                                             \
    void PUserManager::slot(uint uid, bool set)                                                                \
    {                                                                                                          \
        LOG_DEBUG(joined({QStringLiteral("uid=%1").arg(uid), QStringLiteral("set=%1").arg(boolText(set))})); \
        applyRoomState(uid, flag, set);                                                                        \
    }

USER_FLAG_SLOT(on_user_mic_state_change, MultiSdk::mic)
USER_FLAG_SLOT(on_user_chat_state_change, MultiSdk::chat)
USER_FLAG_SLOT(on_user_kick_state_change, MultiSdk::kick)
USER_FLAG_SLOT(on_user_auth_state_change, MultiSdk::auth)
USER_FLAG_SLOT(on_user_head_state_change, MultiSdk::big_head)
USER_FLAG_SLOT(on_user_pen_state_change, MultiSdk::pen)
USER_FLAG_SLOT(on_user_group_state_changed, MultiSdk::group_stage)

#undef USER_FLAG_SLOT

void PUserManager::on_user_stage_state_change(uint uid, bool set) { applyRoomState(uid, MultiSdk::stage, set); }

// The away state is not one of the state_bits, so it bypasses applyRoomState. PUser::isAFK treats
// only the value 1 as away.
void PUserManager::on_user_afk_state_changed(uint uid, uint state)
{
    LOG_DEBUG(joined({QStringLiteral("uid=%1").arg(uid), QStringLiteral("state=%1").arg(state)}));
    if (UserPtr user = getUser(uid))
        user->setAFKState(state);
    else
        LOG_WARNING(kNotFound + joined({QStringLiteral("uid=%1").arg(uid), QStringLiteral("state=%1").arg(state)}));
}

// Here state is a bit mask: 0x1 means the microphone is not authorized, 0x2 the camera, so 3 means
// neither is.
void PUserManager::on_user_dev_auth_state_changed(uint uid, uint state)
{
    if (UserPtr user = getUser(uid))
        user->setDevAuthState(state);
    else
        LOG_WARNING(kNotFound + joined({QStringLiteral("uid=%1").arg(uid), QStringLiteral("state=%1").arg(state)}));
}

void PUserManager::on_user_handup(uint uid)
{
    LOG_DEBUG(QStringLiteral("uid=%1").arg(uid));
    if (UserPtr user = getUser(uid))
        user->doHandup();
    else
        LOG_WARNING(kNotFound + QStringLiteral("uid=%1").arg(uid));
}

// ---- queries ----

int PUserManager::indexOfUser(uint uid, const UserList &list)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i)->getUid() == uid)
            return i;
    }
    return -1;
}

// Removes the user from the given list and hands it over, or returns null when the uid is absent.
// It does not touch the video route, so a caller taking from m_userList must drop that first.
PUserManager::UserPtr PUserManager::takeUser(uint uid, UserList &list)
{
    const int index = indexOfUser(uid, list);
    return index < 0 ? UserPtr() : list.takeAt(index);
}

// Null for an unknown uid, so callers have to check. The returned pointer shares ownership and
// keeps the user alive even if it is removed from the list meanwhile.
PUserManager::UserPtr PUserManager::getUser(uint uid) const
{
    const int index = indexOfUser(uid, m_userList);
    return index < 0 ? UserPtr() : m_userList.at(index);
}

PUserManager::UserPtr PUserManager::getTeacher() const
{
    for (const UserPtr &user : m_userList) {
        if (user->isTeacher())
            return user;
    }
    return UserPtr();
}

// The records are copies taken now; later changes of a user do not show in them. The same holds
// for the two lists below.
QList<MultiSdk::UserInfo> PUserManager::getStudentInfos() const
{
    QList<MultiSdk::UserInfo> infos;
    for (const UserPtr &user : m_userList) {
        if (user->isStudent())
            infos << user->getUserInfo();
    }
    return infos;
}

QList<MultiSdk::UserInfo> PUserManager::getBigHeadInfos() const
{
    QList<MultiSdk::UserInfo> infos;
    for (const UserPtr &user : m_userList) {
        if (user->isBigHead())
            infos << user->getUserInfo();
    }
    return infos;
}

QList<MultiSdk::UserInfo> PUserManager::getLockedStudentInfos() const
{
    QList<MultiSdk::UserInfo> infos;
    for (const UserPtr &user : m_userList) {
        if (user->isStudent() && user->isLocked())
            infos << user->getUserInfo();
    }
    return infos;
}

bool PUserManager::isLocalTeacher() const { return m_localUser && m_localUser->isTeacher(); }
bool PUserManager::isLocalAssistant() const { return m_localUser && m_localUser->isAssistant(); }
bool PUserManager::isLocalStudent() const { return m_localUser && m_localUser->isStudent(); }
bool PUserManager::isLocalObserver() const { return m_localUser && m_localUser->isObserver(); }

// Observers are the identity left out.
bool PUserManager::isLocalClassMember() const { return isLocalTeacher() || isLocalAssistant() || isLocalStudent(); }

bool PUserManager::isLocalUser(uint uid) const { return m_localUser && m_localUser->getUid() == uid; }
bool PUserManager::isLocalAuthorized() const { return m_localUser && m_localUser->isAuthorized(); }
bool PUserManager::isLocalPenEnabled() const { return m_localUser && m_localUser->hasPen(); }

// False when the uid is not in the list, even if it was a member of the group earlier.
bool PUserManager::isInLocalUserGroup(uint uid) const
{
    const UserPtr user = getUser(uid);
    return user && m_localUser && user->getUserInfo().group_id == m_localUser->getUserInfo().group_id;
}

// Decides whether the local user may see this one; the order of the tests matters. Outside a group
// course everybody is visible. In one, staff see all and are seen by all, a big head is seen
// across groups, and the rest need the same group_id. For example, a student of group 2 sees a
// student of group 3 only while that student has the big_head flag.
bool PUserManager::isVisibleForLocal(const UserPtr &user) const
{
    if (!user || user->getUid() == 0)
        return false;
    if (!PCourseManager::getInstance()->isCurrentGroupCourse())
        return true;
    if (user->isTeacher() || user->isAssistant() || isLocalTeacher() || isLocalAssistant())
        return true;
    if (!m_localUser)
        return false;
    if (user->isBigHead())
        return true;
    return user->getUserInfo().group_id == m_localUser->getUserInfo().group_id;
}

bool PUserManager::isVisibleForLocal(uint uid) const { return isVisibleForLocal(getUser(uid)); }

// Tries indexes from 0 upwards, which fills the grid column by column: with 3 rows, index 4 is row
// 1, column 1. Big heads with an absent or outside position occupy nothing, because such cells
// equal no cell. For the same reason the loop always ends: once the grid is full, the first index
// past it matches nothing and is returned, so callers can receive a cell outside the grid.
PUser::BigPos PUserManager::nextFreeBigPos() const
{
    QList<PUser::BigPos> taken;
    for (const UserPtr &user : m_userList) {
        if (user->isBigHead())
            taken << user->getBigPos();
    }
    for (int index = 0;; ++index) {
        const PUser::BigPos pos(index);
        if (!taken.contains(pos))
            return pos;
    }
}

// ---- commands ----

void PUserManager::setUserMicState(uint uid, bool set)
{
    LOG_DEBUG(joined({QStringLiteral("uid=%1").arg(uid), QStringLiteral("set=%1").arg(boolText(set))}));
    // uid 0 is the local microphone, which the wrapper switches and reports itself.
    if (uid == 0)
        KX::ZoneFrameWrapper::instance()->SetUserMicState(0, set);
    else
        PStageManager::getInstance()->setState(uid, MultiSdk::mic, set);
}

void PUserManager::setUserAuthState(uint uid, bool set) { PStageManager::getInstance()->setState(uid, MultiSdk::auth, set); }

void PUserManager::setUserChatState(uint uid, bool set) { PStageManager::getInstance()->setState(uid, MultiSdk::chat, set); }

void PUserManager::setUserPenState(uint uid, bool set) { PStageManager::getInstance()->setState(uid, MultiSdk::pen, set); }

void PUserManager::setUserState(uint uid, MultiSdk::UserStateFlag flag, bool set)
{
    PStageManager::getInstance()->setState(uid, flag, set);
}

void PUserManager::kickUser(uint uid) { PStageManager::getInstance()->setState(uid, MultiSdk::kick, true); }

// Changes the user directly and sends the change to the room, without passing through
// PStageManager as setUserState does. Clearing a flag is always allowed; setting one is ignored
// unless the user is on stage.
void PUserManager::setState(uint uid, bool set, MultiSdk::UserStateFlag flag)
{
    LOG_DEBUG(joined({QStringLiteral("uid=%1").arg(uid), QStringLiteral("set=%1").arg(boolText(set)),
                      QStringLiteral("flag=%1").arg(uint(flag))}));
    const UserPtr user = getUser(uid);
    if (!user) {
        LOG_INFO(kBreak);
        return;
    }
    if (!set) {
        user->setState(flag, false, true);
        LOG_INFO(kBreak);
        return;
    }
    if (!user->isOnStage()) {
        LOG_INFO(kBreak);
        return;
    }
    user->setState(flag, true, true);
}

void PUserManager::setUserPKTeam(uint uid, int team)
{
    // Kept for participants who join later.
    m_pkTeams.insert(uid, team);
    if (UserPtr user = getUser(uid))
        user->setPKTeam(team);
}

// -1 stands for no team, the same default that users get when they are added without a stored
// team.
void PUserManager::clearPKTeams()
{
    m_pkTeams.clear();
    for (const UserPtr &user : qAsConst(m_userList))
        user->setPKTeam(-1);
}

// Counts the students the local user can see, itself included if it is a student. In a group
// course with 3 students in the local student's group and 4 in another, none of them a big head,
// the count is 3.
void PUserManager::updateStudentCount()
{
    if (isLocalObserver() && PCourseManager::getInstance()->isCurrentGroupCourse()) {
        m_relativeStudentCount = 0;
        return;
    }
    // Each uid once: a second report of the local user keeps two entries for one student.
    QList<uint> counted;
    for (const UserPtr &user : qAsConst(m_userList)) {
        if (user->isStudent() && !counted.contains(user->getUid()) && isVisibleForLocal(user))
            counted << user->getUid();
    }
    const int count = counted.size();
    LOG_DEBUG(joined({QStringLiteral("m_relativeStudentCount=%1").arg(m_relativeStudentCount),
                      QStringLiteral("count=%1").arg(count)}));
    // Callers run this after every arrival or departure, so the signal is held back when the
    // number stays the same, as when a teacher joins.
    if (count != m_relativeStudentCount) {
        m_relativeStudentCount = count;
        emit sigStudentCountChanged(count);
    }
}

// Builds one log entry per user: uid, nickname, flags and group. The flags are padded to at least
// 8 binary digits, so state_bits 5 prints as 00000101b.
QString PUserManager::userListToString(const QString &name, const UserList &list)
{
    QStringList items;
    for (const UserPtr &user : list) {
        const MultiSdk::UserInfo info = user->getUserInfo();
        items << QStringLiteral("<%1,%2,%3,%4>")
                     .arg(info.uid)
                     .arg(QString::fromStdString(info.nick_name))
                     .arg(QStringLiteral("%1b").arg(info.state_bits, 8, 2, QLatin1Char('0')))
                     .arg(info.group_id);
    }
    return QStringLiteral("%1=(%2)").arg(name, items.join(QLatin1Char(',')));
}

// ---- praise ----

void PUserManager::requestPraise()
{
    WYX_AUTO_TIMER();
    PCourseManager *course = PCourseManager::getInstance();
    const QString courseId = course->getCurrentCourseId();
    LOG_DEBUG(QStringLiteral("course_id=%1").arg(courseId));
    // The reply comes later through onRequestFinished, which recognises it by this id. A new
    // request replaces the id, so the answer to an earlier one is ignored.
    m_praiseInfoRequestId = course->requestPraiseInfo(courseId);
}

void PUserManager::onRequestFinished(WYXHttp::FinishData data)
{
    // sigRequestFinished reports other requests of PCourseManager as well, so replies are told
    // apart by id. A null id has to be refused first, since the stored ids are null until a
    // request is made and would match it.
    if (data.uuid.isNull())
        return;
    if (data.uuid == m_praiseInfoRequestId) {
        // A failed request keeps the counts already known.
        if (!data.success)
            return;
        const auto info = data.data.value<WYXHttp::RspPraiseInfo>();
        // The reply replaces the whole map, so users it does not mention go back to 0 below. The
        // counts are set with added false, because they are totals and not fresh praise.
        m_praiseMap.clear();
        m_praiseTotalCount = info.total_cnt;
        for (const WYXHttp::PraiseUserInfo &entry : info.praise_list)
            m_praiseMap[uint(entry.uid)] = entry.praise_cnt;
        for (const UserPtr &user : qAsConst(m_userList))
            user->setPraiseCount(m_praiseMap.value(user->getUid(), 0), false);
    } else if (data.uuid == m_praiseGiveRequestId) {
        // Runs whether the request succeeded or not; otherwise one failure would block praiseUser
        // until the next resetData.
        m_isPrasing = false;
    }
}

// Only a teacher or assistant may praise, and only while the praise given to all users together is
// below the total for the course. With a total of 10 and counts of 4 and 5, the sum 9 allows one
// more. Until the praise info has arrived the total is 0 and the answer is false.
bool PUserManager::canPraise() const
{
    if (!isLocalTeacher() && !isLocalAssistant()) {
        LOG_INFO(kBreak);
        return false;
    }
    int sum = 0;
    for (int count : m_praiseMap)
        sum += count;
    LOG_DEBUG(joined({QStringLiteral("sum=%1").arg(sum), QStringLiteral("m_praiseTotalCount=%1").arg(m_praiseTotalCount)}));
    return sum < m_praiseTotalCount;
}

// Starts giving one praise and returns whether it was started, not whether it succeeded.
// m_isPrasing lets one request run at a time. The count is not raised here but in on_user_praised,
// when the room reports the praise.
bool PUserManager::praiseUser(uint uid)
{
    if (m_isPrasing) {
        LOG_INFO(kBreak);
        return false;
    }
    if (!canPraise()) {
        LOG_INFO(kBreak);
        return false;
    }
    m_isPrasing = true;
    KX::ZoneFrameWrapper::instance()->GivePraise(uid);
    PCourseManager *course = PCourseManager::getInstance();
    m_praiseGiveRequestId = course->requestGivePraise(course->getCurrentCourseId(), int(uid));
    LOG_INFO(kBreak);
    return true;
}

void PUserManager::on_user_praised(uint uid)
{
    LOG_DEBUG(joined({QStringLiteral("m_isPrasing=%1").arg(boolText(m_isPrasing)), QStringLiteral("uid=%1").arg(uid)}));
    // A uid without an entry starts at 0, so its first praise gives 1. The map is raised even if
    // the user is not in the list: canPraise sums it, and the user gets the count on joining.
    const int count = ++m_praiseMap[uid];
    if (UserPtr user = getUser(uid))
        user->setPraiseCount(count, true);
}

// ---- video and levels ----

uint PUserManager::routeKey(const UserPtr &user) const
{
    const uint uid = user->getUid();
    return m_localUser && uid == m_localUser->getUid() ? 0 : uid;
}

void PUserManager::addVideoRoute(const UserPtr &user)
{
    if (!user)
        return;
    const uint key = routeKey(user);
    PUser *target = user.data();
    QMutexLocker locker(&m_mutex);
    // The first route for a key stays until it is removed; adding again does not redirect it.
    if (m_videoRoutes.contains(key))
        return;
    // The route holds a bare pointer and does not keep the user alive. It must be removed before
    // the last UserPtr goes away.
    m_videoRoutes.insert(key, [target](uint8_t pic_id, const MultiSdk::VideoFrame &frame) {
        target->onVideoFrame(pic_id, frame);
    });
}

void PUserManager::dropVideoRoute(const UserPtr &user)
{
    const uint key = routeKey(user);
    QMutexLocker locker(&m_mutex);
    m_videoRoutes.remove(key);
}

void PUserManager::removeVideoRoute(uint key)
{
    QMutexLocker locker(&m_mutex);
    m_videoRoutes.remove(key);
}

void PUserManager::on_local_video(uint8_t pic_id, const MultiSdk::VideoFrame &frame)
{
    on_remote_video(0, pic_id, frame);
}

// Called on the SDK's thread. The lock is held through the callback, so removing a route waits for
// a frame in progress, and once it returns no frame can reach that user. The user's own mutex is
// taken inside this one, so code holding that mutex must not call the route methods. Frames
// without a route are dropped.
void PUserManager::on_remote_video(uint32_t uid, uint8_t pic_id, const MultiSdk::VideoFrame &frame)
{
    QMutexLocker locker(&m_mutex);
    const auto it = m_videoRoutes.constFind(uid);
    if (it != m_videoRoutes.constEnd())
        (*it)(pic_id, frame);
}

void PUserManager::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId)
        return;
    MultiSdk::IZoneFrame *frame = KX::ZoneFrameWrapper::instance()->GetZoneFrame();
    if (!frame)
        return;
    for (const UserPtr &user : qAsConst(m_userList)) {
        // With the microphone off the level is forced to 0, so the meter falls back instead of
        // keeping its last value. setVolume emits only on a change, which keeps silent users quiet
        // at this rate.
        int level = 0;
        if (user->isMicOn())
            level = user->getUid() == m_localUser->getUid() ? frame->get_mic_level()
                                                             : frame->get_user_mic_level(user->getUid());
        user->setVolume(level);
    }
}
