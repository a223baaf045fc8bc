/*
 * Keeps one room user's state as bits in m_userInfo.state_bits, with values such as praise and
 * volume beside it, and reports changes as combinations of change types. Flag changes run through
 * setStates(), which widens the requested flags, changes the bits, refreshes m_visible, sends to
 * the room if asked, and emits sigDataChanged last. isVisible() works out visibility from role,
 * flags, course and stage rotation; m_visible stores the result for others to read. Video
 * callbacks form a separate part, guarded by m_mutex.
 */
#include "puser.h"

#include "kxdebugstring.h"
#include "pcoursemanager.h"
#include "pstagemanager.h"
#include "pusermanager.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QStringList>

namespace {

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Pads to eight binary digits: 5 becomes "00000101b". Larger values simply grow longer.
QString binText(uint bits) { return QStringLiteral("%1b").arg(bits, 8, 2, QLatin1Char('0')); }

QString joined(const QStringList &parts) { return parts.join(QLatin1Char(',')); }

// What a user other than a teacher loses together with the stage; setStates() adds these to the
// request.
const PUser::FlagList kStageDropFlags{MultiSdk::mic, MultiSdk::big_head, MultiSdk::pen, MultiSdk::auth};

} // namespace

namespace MultiSdk {

QDebug operator<<(QDebug debug, const UserInfo &info)
{
    // Restores the caller's spacing and quoting settings when the function ends.
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << joined({QStringLiteral("uid=%1").arg(info.uid),
                                         QStringLiteral("identity=%1").arg(int(info.identity)),
                                         QStringLiteral("nick_name=%1").arg(QString::fromStdString(info.nick_name)),
                                         QStringLiteral("group_id=%1").arg(info.group_id),
                                         QStringLiteral("group_name=%1").arg(QString::fromStdString(info.group_name)),
                                         QStringLiteral("state_bits=%1").arg(info.state_bits),
                                         QStringLiteral("state_bits_bin=%1").arg(binText(info.state_bits))});
    return debug;
}

} // namespace MultiSdk

QDebug operator<<(QDebug debug, const PUser &user)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << user.toString();
    return debug;
}

// ---- BigPos ----

PUser::BigPos::BigPos(qint32 index)
{
    // A negative index means no cell and leaves row and column at their declared defaults.
    if (index < 0)
        return;
    // Cells are counted down each column first. With 4 rows, index 5 gives row 1, column 1, and
    // position() returns 1 + 4 * 1 = 5. Index 12 gives column 3, which isValid() rejects.
    const int rows = gridSize().height();
    row = index % rows;
    column = index / rows;
}

const QSize &PUser::BigPos::gridSize()
{
    // Width 3 is the number of columns and height 4 the number of rows, so valid positions run
    // from 0 to 11.
    static const QSize size(3, 4);
    return size;
}

bool PUser::BigPos::isValid() const
{
    const QSize &size = gridSize();
    return row >= 0 && row < size.height() && column >= 0 && column < size.width();
}

qint32 PUser::BigPos::position() const
{
    if (row < 0 && column < 0)
        return -1;
    return row + gridSize().height() * column;
}

// Two invalid positions do not compare equal, so BigPos() == BigPos() is false. Use isValid() to
// ask whether a position is set.
bool PUser::BigPos::operator==(const BigPos &other) const
{
    return isValid() && other.isValid() && row == other.row && column == other.column;
}

// ---- PUser ----

PUser::PUser(QObject *parent) : PUser(MultiSdk::UserInfo(), parent) {}

PUser::PUser(const MultiSdk::UserInfo &info, QObject *parent) : QObject(parent), m_userInfo(info)
{
    // The change signal's argument types, for queued receivers and spies.
    static const bool registered = [] {
        qRegisterMetaType<uint32_t>("uint32_t");
        qRegisterMetaType<PUser::ChangeTypes>("PUser::ChangeTypes");
        return true;
    }();
    Q_UNUSED(registered)
    m_lastMicState = isTeacher() || isAssistant();
    m_visible = isVisible();
    connect(PStageManager::getInstance(), &PStageManager::sigRotatingChanged, this, &PUser::onRotatingChanged);
}

PUser::~PUser() = default;

void PUser::UpdateData(const MultiSdk::UserInfo &info, bool force)
{
    LOG_DEBUG(joined({QStringLiteral("userInfo=%1").arg(KX::toDebugString(info)),
                      QStringLiteral("force=%1").arg(boolText(force))}));
    // Data of another user is ignored unless forced. With force this object takes over the other
    // uid, while praise, volume and the other separate values stay.
    if (info.uid != m_userInfo.uid && !force)
        return;
    m_userInfo = info;
    m_visible = true;
    emitChanged(UserInfoChanged);
}

void PUser::setAFKState(uint state)
{
    // Anything but 1 counts as 0, so a state of 2 on a user already at 0 is no change.
    const uint temp = state == 1 ? 1 : 0;
    if (temp == m_afkState)
        return;
    LOG_ERROR(joined({QStringLiteral("m_afkState=%1").arg(m_afkState), QStringLiteral("state=%1").arg(state),
                      QStringLiteral("tempState=%1").arg(0)}));
    m_afkState = temp;
    emitChanged(AFKChanged);
}

void PUser::setDevAuthState(uint bits)
{
    if (bits == m_devAuthStateBits)
        return;
    LOG_ERROR(joined({QStringLiteral("m_devAuthStateBits=%1").arg(m_devAuthStateBits),
                      QStringLiteral("state=%1").arg(bits)}));
    m_devAuthStateBits = bits;
    emitChanged(DevAuthChanged);
}

// added separates a praise just given from a count that is merely brought up to date; the number
// stored is the same either way.
void PUser::setPraiseCount(int count, bool added)
{
    if (count == m_praiseCount)
        return;
    LOG_DEBUG(joined({QStringLiteral("m_praiseCount=%1").arg(m_praiseCount), QStringLiteral("count=%1").arg(count),
                      QStringLiteral("m_userInfo=%1").arg(KX::toDebugString(m_userInfo))}));
    m_praiseCount = count;
    emitChanged(added ? PraiseAdded : PraiseCountChanged);
}

void PUser::setPKTeam(int team)
{
    if (team == m_pkTeam)
        return;
    m_pkTeam = team;
    emitChanged(PKTeamChanged);
}

void PUser::setVolume(int level)
{
    if (level == m_volume)
        return;
    m_volume = level;
    emitChanged(VolumeChanged);
}

void PUser::setBigPos(const BigPos &pos)
{
    LOG_DEBUG(QStringLiteral("TEST_PEER:pos.position()=%1,m_bigHeadPos.position()=%2")
                  .arg(pos.position())
                  .arg(m_bigHeadPos.position()));
    m_bigHeadPos = pos;
}

// A raised hand is an event without stored state, so repeated calls are each reported.
void PUser::doHandup()
{
    LOG_DEBUG(QStringLiteral("m_userInfo.uid=%1").arg(m_userInfo.uid));
    emitChanged(HandUp);
}

void PUser::leave()
{
    m_visible = false;
    // Assigning replaces the whole set, so stage, microphone and the other flags go at once. This
    // bypasses setStates(), and nothing is sent to the room.
    m_userInfo.state_bits = MultiSdk::kick;
    emitChanged(ChangeTypes(UserLeft) | StateChanged);
}

// Rotation is one of the inputs of isVisible(), so the stored value is refreshed. The change is
// reported even when the result stays the same.
void PUser::onRotatingChanged(bool open)
{
    Q_UNUSED(open)
    m_visible = isVisible();
    LOG_DEBUG(joined({QStringLiteral("m_userInfo=%1").arg(KX::toDebugString(m_userInfo)),
                      QStringLiteral("m_visible=%1").arg(boolText(m_visible))}));
    emitChanged(StateChanged);
}

// ---- state flags ----

void PUser::setStates(const FlagList &flags, bool set, bool sync)
{
    // Works on a copy that may grow; the caller's list stays as given and is logged beside the
    // widened one.
    FlagList temp = flags;
    if (set && temp.contains(MultiSdk::stage)) {
        if (!temp.contains(MultiSdk::mic) && PCourseManager::getInstance()->isRoomMicOpen())
            temp.append(MultiSdk::mic);
    }
    // Leaving the stage closes the microphone and drops the lock flags; a teacher keeps them.
    if (!set && temp.contains(MultiSdk::stage) && !isTeacher()) {
        for (Flag flag : kStageDropFlags) {
            if (!temp.contains(flag))
                temp.append(flag);
        }
    }

    // updates gathers the flags that really changed, plus a kick. Setting stage and mic on a user
    // whose microphone is already on gives just stage, so the room is not told again about the
    // microphone.
    bool changed = false;
    FlagList updates;
    uint updateFlags = 0;
    for (Flag flag : qAsConst(temp)) {
        const bool held = hasFlag(flag);
        if (set != held) {
            if (set)
                m_userInfo.state_bits |= uint(flag);
            else
                m_userInfo.state_bits &= ~uint(flag);
            changed = true;
            updateFlags |= uint(flag);
            updates.append(flag);
        }
        // A kick always counts and is always sent.
        if (flag == MultiSdk::kick) {
            updateFlags |= uint(flag);
            changed = true;
            if (!updates.contains(flag))
                updates.append(flag);
        }
    }

    // Must follow the bit changes, since isVisible() reads them, and precede the signal, whose
    // receivers may read m_visible.
    m_visible = isVisible();
    ChangeTypes types;
    for (Flag flag : qAsConst(updates))
        types |= toChangeType(flag);
    if (changed)
        types |= StateChanged;
    // updates holds big_head only on a real change, so setting it again keeps the cell the user
    // already has. Taking it away resets the position.
    if (updates.contains(MultiSdk::big_head))
        setBigPos(set ? PUserManager::getInstance()->nextFreeBigPos() : BigPos());
    // Remembers who made the last synced choice: a change with sync false leaves this field alone.
    if (types.testFlag(BigHeadChanged) && sync)
        m_bigHeadSetLocally = set;

    LOG_DEBUG(joined({QStringLiteral("flags=%1").arg(KX::toLogString(flags)), QStringLiteral("set=%1").arg(boolText(set)),
                      QStringLiteral("sync=%1").arg(boolText(sync)),
                      QStringLiteral("tempFlags=%1").arg(KX::toLogString(temp)),
                      QStringLiteral("updateFlags=%1").arg(updateFlags), QStringLiteral("*this=%1").arg(toString()),
                      QStringLiteral("changed=%1").arg(boolText(changed)), QStringLiteral("visibleChanged=true"),
                      QStringLiteral("updateFlagList=%1").arg(KX::toLogString(updates))}));

    // Runs before the signal because it may still change the microphone bit, types and changed,
    // all passed by reference.
    if (sync && !updates.isEmpty())
        sendMicAndHead(updates, types, changed, set);

    if (changed)
        emit sigDataChanged(m_userInfo.uid, types, QVariant(true));
}

// The send step: a big head taken away returns the microphone to what it was before.
void PUser::sendMicAndHead(FlagList &updates, ChangeTypes &types, bool &changed, bool set)
{
    // m_lastMicState holds the microphone state from before the big head. Suppose the microphone
    // is off and one call sets big_head and mic: both are in updates, so the remembered state
    // stays false. When big_head is later cleared, the microphone is on but the remembered state
    // is off, so the mic bit is cleared and mic joins the flags sent.
    bool needOpenMic = false;
    const bool hasMic = updates.contains(MultiSdk::mic);
    const bool hasHead = updates.contains(MultiSdk::big_head);
    // A microphone change that comes together with a big head is part of the big head, so it must
    // not overwrite the remembered state.
    if (hasMic && !hasHead) {
        LOG_DEBUG(QStringLiteral("TEST_MIC:") + joined({QStringLiteral("m_lastMicState=%1").arg(boolText(m_lastMicState)),
                                                        QStringLiteral("set=%1").arg(boolText(set))}));
        m_lastMicState = set;
    }
    if (hasHead && !set && isMicOn() != m_lastMicState) {
        LOG_DEBUG(QStringLiteral("TEST_MIC:") + joined({QStringLiteral("IsMicOpen()=%1").arg(boolText(isMicOn())),
                                                        QStringLiteral("m_lastMicState=%1").arg(boolText(m_lastMicState))}));
        LOG_DEBUG(QStringLiteral("reset old mic state:")
                  + joined({QStringLiteral("uid=%1").arg(m_userInfo.uid),
                            QStringLiteral("m_lastMicState=%1").arg(boolText(m_lastMicState))}));
        needOpenMic = m_lastMicState;
        if (m_lastMicState) {
            // The list goes out below with set false, so mic has to leave it; otherwise the room
            // would be told to close the microphone that is being restored.
            updates.removeAll(MultiSdk::mic);
            LOG_DEBUG(QStringLiteral("TEST_MIC_REMOVE MIC FLAG:")
                      + joined({QStringLiteral("uid=%1").arg(m_userInfo.uid),
                                QStringLiteral("m_lastMicState=%1").arg(boolText(m_lastMicState))}));
            if (!isMicOn()) {
                m_userInfo.state_bits |= MultiSdk::mic;
                changed = true;
                types |= MicChanged;
            }
        } else if (isMicOn()) {
            m_userInfo.state_bits &= ~uint(MultiSdk::mic);
            changed = true;
            types |= MicChanged;
            updates.append(MultiSdk::mic);
        }
    }
    KX::ZoneFrameWrapper *room = KX::ZoneFrameWrapper::instance();
    // One call carries one value for the whole list. Reopening the microphone needs true while the
    // list carries false, hence the separate call after it.
    room->SetUserCtlValue(m_userInfo.uid, updates, set);
    if (needOpenMic) {
        LOG_DEBUG(QStringLiteral("TEST_MIC:") + joined({QStringLiteral("uid=%1").arg(m_userInfo.uid),
                                                        QStringLiteral("need_open_mic=%1").arg(boolText(needOpenMic))}));
        room->SetUserCtlValue(m_userInfo.uid, MultiSdk::mic, true);
    }
}

// In a group course, going on stage sets group_stage and stage, plus mic if the room allows it,
// but coming off clears group_stage alone. Elsewhere stage itself is cleared, and setStates()
// widens that to the flags dropped with it.
void PUser::setOnStage(bool on, bool sync)
{
    PCourseManager *course = PCourseManager::getInstance();
    const bool group = course->isCurrentGroupCourse();
    const bool micOpen = course->isRoomMicOpen();
    FlagList flags;
    if (group) {
        flags << MultiSdk::group_stage;
        if (on) {
            flags << MultiSdk::stage;
            if (micOpen)
                flags << MultiSdk::mic;
        }
    } else {
        flags << MultiSdk::stage;
        if (on && micOpen)
            flags << MultiSdk::mic;
    }
    // Outside a group course the room's answer sets the flags.
    if (on && sync && !group) {
        // Only the request goes out here; the local bits stay as they are, so a caller must not
        // expect isOnStage() to be true right after.
        KX::ZoneFrameWrapper::instance()->SetUserCtlValue(m_userInfo.uid, flags, true);
        return;
    }
    setStates(flags, on, sync);
}

// Rules are tried in order and the first match decides. A teacher shows even off stage, other
// users must be on stage, and assistants and locked users then show without regard to the course.
bool PUser::isVisible() const
{
    // Marks in the log which rule decided. It stays 0, printed as empty, for a user shown by the
    // ordinary on-stage rule outside a group course.
    int line = 0;
    bool visible = false;
    // The first rules decide without asking the course or the list, so that the list's own
    // placeholder user can be made while the list itself is being made.
    if (isTeacher()) {
        line = 276;
        visible = true;
    } else if (!isOnStage()) {
        line = 280;
    } else if (isAssistant()) {
        line = 290;
        visible = true;
    } else if (isLocked()) {
        line = 296;
        visible = true;
    } else {
        PCourseManager *course = PCourseManager::getInstance();
        PUserManager *users = PUserManager::getInstance();
        if (!course->isCurrentGroupCourse()) {
            visible = true;
        } else if (course->isCurrentCourseReplay()) {
            line = 303;
        } else if (users->isLocalObserver()) {
            line = 308;
        } else if (PStageManager::getInstance()->isRotating()) {
            // During rotation a local teacher or assistant sees the users holding group_stage,
            // while other local users depend on what the user list shows them.
            if (users->isLocalTeacher() || users->isLocalAssistant()) {
                line = 315;
                visible = isGroupStage();
            } else {
                line = 320;
                visible = users->isVisibleForLocal(m_userInfo.uid);
            }
        } else if (users->isLocalStudent()) {
            line = 328;
            visible = users->isVisibleForLocal(m_userInfo.uid);
        } else {
            // Without rotation, a local user who is neither student nor observer does not see
            // ordinary stage users of a group course; the earlier rules still show teachers,
            // assistants and big heads.
            line = 330;
        }
    }
    LOG_DEBUG(joined({QStringLiteral("visible=%1").arg(boolText(visible)),
                      QStringLiteral("line=%1").arg(line ? QString::number(line) : QString()),
                      QStringLiteral("*this=%1").arg(toString())}));
    return visible;
}

// In a group course just the big head locks a user; elsewhere pen, big head or authorisation is
// enough. Thus a user with only the pen is locked in an ordinary course but not in a group course.
bool PUser::isLocked() const
{
    if (PCourseManager::getInstance()->isCurrentGroupCourse())
        return isBigHead();
    return !activeLockFlags().isEmpty();
}

// Group mode accepts stage, group_stage and big_head; outside it any flag passes.
bool PUser::isVisibleType(Flag flag, bool groupMode)
{
    bool valid = false;
    if (flag == MultiSdk::stage) {
        LOG_INFO(QStringLiteral("break on this line"));
        valid = true;
    } else if (!groupMode) {
        LOG_INFO(QStringLiteral("break on this line"));
        valid = true;
    } else {
        LOG_INFO(QStringLiteral("break on this line"));
        valid = flag == MultiSdk::big_head || flag == MultiSdk::group_stage;
    }
    LOG_DEBUG(joined({QStringLiteral("flag=%1").arg(uint(flag)), QStringLiteral("valid=%1").arg(boolText(valid))}));
    return valid;
}

PUser::FlagList PUser::lockFlags() { return FlagList{MultiSdk::pen, MultiSdk::big_head, MultiSdk::auth}; }

PUser::FlagList PUser::activeLockFlags() const
{
    FlagList active;
    for (Flag flag : lockFlags()) {
        if (hasFlag(flag))
            active.append(flag);
    }
    return active;
}

PUser::ChangeType PUser::toChangeType(Flag flag)
{
    switch (flag) {
    case MultiSdk::mic: return MicChanged;
    case MultiSdk::stage: return StageChanged;
    case MultiSdk::kick: return KickChanged;
    case MultiSdk::auth: return AuthChanged;
    case MultiSdk::big_head: return BigHeadChanged;
    case MultiSdk::pen: return PenChanged;
    case MultiSdk::group_stage: return GroupStageChanged;
    // Zero adds nothing when combined with other types, so a flag without its own type is reported
    // by StateChanged alone.
    default: return ChangeType(0);
    }
}

PUser::ChangeTypes PUser::toChangeTypes(const FlagList &flags)
{
    ChangeTypes types;
    for (Flag flag : flags)
        types |= toChangeType(flag);
    return types;
}

// Appends to a copy and skips flags already present, so the result gains no duplicates.
PUser::FlagList PUser::addHeadAndAuthFlags(const FlagList &flags)
{
    FlagList result = flags;
    for (Flag flag : {MultiSdk::big_head, MultiSdk::auth}) {
        if (!result.contains(flag))
            result.append(flag);
    }
    return result;
}

// ---- video ----

QUuid PUser::registerVideoCB(const VideoCallback &callback)
{
    LOG_DEBUG(QStringLiteral("on_video:*this=%1").arg(toString()));
    std::lock_guard<std::mutex> locker(m_mutex);
    const QUuid id = QUuid::createUuid();
    m_videoCallbacks.insert(id, callback);
    // The caller must keep this id, as it is the key that unregisterVideoCB() needs.
    return id;
}

void PUser::unregisterVideoCB(const QUuid &id)
{
    // Takes the same lock as onVideoFrame(), so once this returns the callback is neither running
    // nor called again.
    std::lock_guard<std::mutex> locker(m_mutex);
    m_videoCallbacks.remove(id);
}

void PUser::onVideoFrame(uint8_t pic_id, const MultiSdk::VideoFrame &frame)
{
    // The lock is held while the callbacks run. A callback must therefore not register or
    // unregister on this same user, because std::mutex cannot be locked twice by one thread, and a
    // slow callback holds up both operations.
    std::lock_guard<std::mutex> locker(m_mutex);
    for (const VideoCallback &callback : qAsConst(m_videoCallbacks)) {
        if (callback)
            callback(pic_id, frame);
    }
}

// ---- log texts ----

QString PUser::stateBitsToString() const
{
    return joined({QStringLiteral("mic=%1").arg(boolText(isMicOn())), QStringLiteral("stage=%1").arg(boolText(isOnStage())),
                   QStringLiteral("chat=%1").arg(boolText(hasChat())), QStringLiteral("kick=%1").arg(boolText(isKicked())),
                   QStringLiteral("auth=%1").arg(boolText(isAuthorized())), QStringLiteral("pen=%1").arg(boolText(hasPen())),
                   QStringLiteral("big_head=%1").arg(boolText(isBigHead())),
                   QStringLiteral("group_stage=%1").arg(boolText(isGroupStage())),
                   QStringLiteral("bin=%1").arg(binText(m_userInfo.state_bits))});
}

// Prints the stored m_visible on purpose: isVisible() logs through this function, so calling it
// from here would recurse without end.
QString PUser::toString() const
{
    return joined({QStringLiteral("m_visible=%1").arg(boolText(m_visible)),
                   QStringLiteral("m_praiseCount=%1").arg(m_praiseCount),
                   QStringLiteral("state_bit_str=%1").arg(stateBitsToString()),
                   QStringLiteral("m_afkState=%1").arg(m_afkState),
                   QStringLiteral("m_devAuthStateBits=%1").arg(m_devAuthStateBits),
                   QStringLiteral("m_userInfo=%1").arg(KX::toDebugString(m_userInfo))});
}
