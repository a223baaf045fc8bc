// The classroom window's routing of room traffic: the full key-value state after a join, later
// key operations, control messages and granted ids, each to the part that handles it.
#include "classroomwindow.h"

#include "boardeventhandler.h"
#include "boardglobaldata.h"
#include "canvasview.h"
#include "classroomwndtitlebar.h"
#include "gadgetsmanager.h"
#include "izoneframe.h"
#include "klocale.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "ploginmanager.h"
#include "ppeerlistviewh.h"
#include "ppeerlistviewhandler.h"
#include "pusermanager.h"
#include "pstagemanager.h"
#include "roomkeys.h"
#include "synctypeconvert.h"
#include "logbounds.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QEventLoop>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <vector>

namespace KX {
namespace {

using CmdPtr = std::shared_ptr<BaseCmd>;

// The two spans run one after the other: with no newer full state in between, the mask is gone
// about 1250 ms after OnKVSyncNotify starts the timer.
constexpr int kMaskFadeDelayMs = 1000;
constexpr int kMaskFadeMs = 250;
// One bit within state_bits, so it is tested with & and not with ==: state bits of 0x30 pass the
// test in AcceptsCtrlSender, 0x20 do not.
constexpr uint kBoardAuthorisation = 0x10;

// Gives the concrete command when both the type tag and the dynamic type agree, otherwise null. An
// empty pointer also gives null, which lets OnKVSyncNotify pass a rotation that was not in the
// state. The result is borrowed from cmd and lasts no longer than the command does.
template <typename T>
const T *as(const CmdPtr &cmd, SyncCmdType type)
{
    return cmd && cmd->type == type ? dynamic_cast<const T *>(cmd.get()) : nullptr;
}

// The same double check for a command held by reference, as AcceptsCtrlSender and namesSender
// receive it.
template <typename T>
const T *as(const BaseCmd &cmd, SyncCmdType type)
{
    return cmd.type == type ? dynamic_cast<const T *>(&cmd) : nullptr;
}

// A receiver that comes with a later part of the classroom: noted, then dropped.
void notYetHandled(const QString &what, qint32 type)
{
    LOG_DEBUG(QStringLiteral("receiver=%1,type=%2").arg(what).arg(type));
}

void logRotation(const RotateStageData &data)
{
    LOG_DEBUG(QStringLiteral("rotate_stage_data->is_on=%1").arg(data.is_on ? QStringLiteral("true") : QStringLiteral("false"))
              + QLatin1Char(',') + QStringLiteral("rotate_stage_data->time_in_seconds=%1").arg(data.time));
}

// Callers must have a filled UserInfo before they ask; AcceptsCtrlSender therefore tests known
// first. OnAddLocalUser uses the narrower test for 9 alone, so the two are not interchangeable.
bool isManager(int identity) { return identity == 9 || identity == 12; }

// The uid a command names as its own author, for the commands that carry one.
bool namesSender(const BaseCmd &cmd, uint sender_id)
{
    // Stays -1 for a command of another type, which makes the function answer false for it.
    qint32 uid = -1;
    if (const auto *handup = as<HandupCmd>(cmd, SyncCmdType::HandupCmd))
        uid = handup->uid;
    else if (const auto *afk = as<UserAFKStateChangedCmd>(cmd, SyncCmdType::UserAFKStateChangedCmd))
        uid = afk->uid;
    else if (const auto *race = as<RaceGadgetStartCmd>(cmd, SyncCmdType::RaceGadgetStartCmd))
        uid = race->uid;
    // The sign is checked before the cast: -1 would turn into 4294967295 and could equal a sender
    // id of that value.
    return uid >= 0 && quint32(uid) == sender_id;
}

} // namespace

// Decides whether a control message may act, from the sender id the room delivers and not from
// what the body says. OnCtrlMessage calls it after parsing and before its switch, so a handler
// there can rely on the rule for its type having held. A new command that needs a certain role has
// to be given a case here as well as there.
bool ClassroomWindow::AcceptsCtrlSender(uint sender_id, const BaseCmd &cmd)
{
    MultiSdk::UserInfo sender;
    // A sender the room does not know is no manager, whatever the default identity in the struct;
    // the commands reserved for managers are then refused.
    const bool known = ZoneFrameWrapper::instance()->GetUserInfo(sender_id, &sender);
    const bool manager = known && isManager(sender.identity);
    switch (syncCmdType(cmd.type)) {
    case SyncCmdType::PraiseCmd:
    case SyncCmdType::ReportEchoCmd:
    case SyncCmdType::ScoreSyncCmd:
    case SyncCmdType::GadgetDestroyCmd:
    case SyncCmdType::DiceGadgetPlayCmd:
    case SyncCmdType::RaceGadgetFinishCmd:
    case SyncCmdType::TimerGadgetStartCmd:
    case SyncCmdType::PreOpenCameraCmd: return manager;
    case SyncCmdType::AnswerCardSyncCmd: {
        // Anyone may say the card was committed; everything else is the teacher's.
        const auto *card = as<AnswerCardSyncCmd>(cmd, SyncCmdType::AnswerCardSyncCmd);
        return manager || (card && card->state == 1);
    }
    case SyncCmdType::RaceGadgetStartCmd: {
        const auto *race = as<RaceGadgetStartCmd>(cmd, SyncCmdType::RaceGadgetStartCmd);
        if (!race)
            return false;
        // A race start with student set is a participant's own entry, so its uid must be the
        // sender's: sender 7 may send uid 7 but not uid 8. Without student it starts the race and
        // needs a manager.
        return race->student ? namesSender(cmd, sender_id) : manager;
    }
    // The state bits mean something only when GetUserInfo filled the struct, hence the test for
    // known before the mask.
    case SyncCmdType::PPTTriggerSyncCommand: return manager || (known && (sender.state_bits & kBoardAuthorisation));
    case SyncCmdType::HandupCmd:
    // No role is needed here, but a participant can speak only for itself. This also guarantees
    // that the uid is not negative when OnCtrlMessage casts it to uint.
    case SyncCmdType::UserAFKStateChangedCmd: return namesSender(cmd, sender_id);
    // Of the types OnCtrlMessage handles, UserDeviceAuthorizationStateCmd is the one that ends up
    // here; its handler uses the sender id in place of a uid from the body. Types with no case
    // there are let through and then dropped by its own default.
    default: return true;
    }
}

// Works in two passes: the first sorts the entries by command type, the second hands them on in a
// fixed order that does not depend on their keys. Courseware goes first, then answer sheets,
// camera, rotation, ranking, PK packages and PK meta. There is no return between the two
// setSyncReady calls; one added there would leave local media held back.
void ClassroomWindow::OnKVSyncNotify(QMap<uint, QByteArray> kv_data)
{
    std::vector<CmdPtr> metas;
    std::vector<CmdPtr> states;
    std::vector<CmdPtr> sheetUsers;
    CmdPtr total, camera, rotation, ranking, sheetBoard, sheetAction, pkMeta;
    QMap<uint, QByteArray> pkPackages;
    // Local media stay quiet while the room's state is put on the boards.
    BoardEventHandler::setSyncReady(false);

    // QMap walks its keys in ascending order, so "the last one" is the one of the highest key.
    for (auto it = kv_data.constBegin(); it != kv_data.constEnd(); ++it) {
        // Packages are kept as raw bytes and must be taken out before the JSON conversion, since
        // HandlePKPackage receives the bytes themselves. The map keeps them sorted by key for the
        // second pass.
        if (RoomKey::kindOf(it.key()) == RoomKey::PKPackage) {
            pkPackages.insert(it.key(), it.value());
            continue;
        }
        CmdPtr cmd = ConvertJsonToSyncCmd(it.value());
        // An entry that cannot be parsed costs only itself; the rest of the room's state is still
        // applied.
        if (!cmd) {
            LOG_ERROR_LIMITED(QStringLiteral("parse kv sync json data failed: ") + WYX::payloadText(it.value()));
            continue;
        }
        switch (syncCmdType(cmd->type)) {
        case SyncCmdType::CWMetaSyncCmd: metas.push_back(cmd); break;
        case SyncCmdType::CWStateSyncCmd: states.push_back(cmd); break;
        // Single-value types are overwritten, so with the same type under keys 5 and 9 the command
        // from key 9 remains. Types collected in vectors keep each entry, in key order.
        case SyncCmdType::CWTotalStateSyncCmd: total = cmd; break;
        case SyncCmdType::UserCameraStateCmd: camera = cmd; break;
        case SyncCmdType::RotateStageData: rotation = cmd; break;
        case SyncCmdType::PraiseRankingData: ranking = cmd; break;
        case SyncCmdType::AnswerSheetUserCmd: sheetUsers.push_back(cmd); break;
        case SyncCmdType::AnswerSheetBoardCmd: sheetBoard = cmd; break;
        case SyncCmdType::AnswerSheetActionCmd: sheetAction = cmd; break;
        case SyncCmdType::PKMetaSyncCmd: pkMeta = cmd; break;
        default: break;
        }
    }

    // Called even when both vectors are empty and total is null, so the canvas also hears of a
    // room without courseware.
    if (m_canvas)
        m_canvas->HandleCWSyncBatch(metas, states, total);
    else
        notYetHandled(QStringLiteral("courseware batch"), wireType(SyncCmdType::CWMetaSyncCmd));
    // Also without any: a room with no sheet board starts its sheets at the first id again.
    if (m_canvas)
        m_canvas->HandleAnswerSheetBatch(sheetUsers, sheetBoard, sheetAction);
    if (camera)
        HandleUserCameraStateCmd(camera);
    // The rotation belongs to the stage manager and is applied without a canvas, as it is in
    // OnKVOpNotify.
    if (const auto *data = as<RotateStageData>(rotation, SyncCmdType::RotateStageData)) {
        logRotation(*data);
        PStageManager::getInstance()->setRotating(data->is_on, false);
    }
    if (ranking && m_canvas)
        m_canvas->HandlePraiseRankingData(ranking);
    // Every package, in ascending number, before the meta: a joiner rebuilds all members.
    if (m_canvas) {
        // The canvas gets the package number taken out of the key, not the key itself.
        for (auto it = pkPackages.constBegin(); it != pkPackages.constEnd(); ++it)
            m_canvas->HandlePKPackage(RoomKey::pkPackageIdOf(it.key()), it.value());
    }
    if (pkMeta && m_canvas)
        m_canvas->HandlePKMetaCmd(pkMeta);

    BoardEventHandler::setSyncReady(true);
    // The timer is single-shot and start() sets it back: a second full state 400 ms after the
    // first puts the fade off to 1000 ms after the second.
    if (m_rebuildMask)
        m_maskFadeTimer->start();
    // Comes last because the top board can be chosen only when the boards from the steps above are
    // in place.
    if (m_canvas)
        m_canvas->ActivateTopBoardView();
}

// Fades the mask and returns when it is gone, waiting in a nested event loop. Other events, room
// notifications among them, are still handled during that wait, so code after the loop could not
// assume that the window's state is unchanged. Without a mask it does nothing, which makes a
// second timeout harmless.
void ClassroomWindow::FadeOutRebuildMask()
{
    if (!m_rebuildMask)
        return;
    // An effect already on the mask is used again; a new one passes into the widget's ownership
    // through setGraphicsEffect.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_rebuildMask->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_rebuildMask);
        m_rebuildMask->setGraphicsEffect(effect);
    }
    // The mask can be deleted while the loop below runs, and this copy then turns null by itself.
    QPointer<QWidget> mask = m_rebuildMask;
    auto *fade = new QPropertyAnimation(effect, "opacity", mask);
    fade->setDuration(kMaskFadeMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    QEventLoop wait;
    connect(fade, &QAbstractAnimation::finished, &wait, &QEventLoop::quit);
    // With the window as context object, the lambda is disconnected if the window is destroyed
    // first. The text and the picture are cleared along with the mask, so that no stale pointers
    // stay behind for later checks.
    connect(fade, &QAbstractAnimation::finished, this, [this, mask] {
        if (mask)
            mask->deleteLater();
        m_rebuildMask = nullptr;
        m_rebuildMaskText = nullptr;
        m_rebuildMaskGif = nullptr;
    });
    // The mask may go with the window while the animation runs.
    connect(mask, &QObject::destroyed, &wait, &QEventLoop::quit);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    // A quit() that comes before exec() has no effect. If the animation is not running after
    // start(), its finished signal may already have passed and the loop would have nothing left to
    // end it.
    if (fade->state() == QAbstractAnimation::Running)
        wait.exec();
}

// Shared by the full state and the single key operation; the command is forwarded only if its
// dynamic type matches its tag, and is dropped while there is no canvas.
void ClassroomWindow::HandleUserCameraStateCmd(const std::shared_ptr<BaseCmd> &cmd)
{
    if (m_canvas && as<UserCameraStateCmd>(cmd, SyncCmdType::UserCameraStateCmd))
        m_canvas->HandleUserCameraStateCmd(cmd);
}

// Applies one changed key where OnKVSyncNotify applies the whole state. A set is routed by the
// type inside its data, a delete by its key alone. Other operations are ignored.
void ClassroomWindow::OnKVOpNotify(uint op, uint key, QByteArray data)
{
    if (op == MultiSdk::kv_op_set) {
        // Must come before the JSON conversion, as in the full state: the package is handed on as
        // raw bytes.
        if (RoomKey::kindOf(key) == RoomKey::PKPackage) {
            if (m_canvas)
                m_canvas->HandlePKPackage(RoomKey::pkPackageIdOf(key), data);
            return;
        }
        const CmdPtr cmd = ConvertJsonToSyncCmd(data);
        if (!cmd) {
            LOG_ERROR_LIMITED(QStringLiteral("parse kv json failed: ") + WYX::payloadText(data));
            return;
        }
        // The cases below use m_canvas without testing it, and this check is what allows that.
        // Rotation is exempt because it goes to the stage manager; a new case that needs no canvas
        // has to be exempted here too, or it is dropped while the canvas is absent.
        if (!m_canvas && cmd->type != SyncCmdType::RotateStageData) {
            notYetHandled(QStringLiteral("canvas"), cmd->type);
            return;
        }
        switch (syncCmdType(cmd->type)) {
        case SyncCmdType::CWMetaSyncCmd:
        case SyncCmdType::CWStateSyncCmd: m_canvas->HandleCWCmd(cmd); break;
        case SyncCmdType::CWTotalStateSyncCmd: m_canvas->HandleCWTotalStateCmd(cmd); break;
        case SyncCmdType::UserCameraStateCmd: HandleUserCameraStateCmd(cmd); break;
        case SyncCmdType::RotateStageData:
            if (const auto *rotation = as<RotateStageData>(cmd, SyncCmdType::RotateStageData)) {
                logRotation(*rotation);
                PStageManager::getInstance()->setRotating(rotation->is_on, false);
            }
            break;
        case SyncCmdType::PraiseRankingData: m_canvas->HandlePraiseRankingData(cmd); break;
        case SyncCmdType::AnswerSheetUserCmd:
        case SyncCmdType::AnswerSheetBoardCmd:
        case SyncCmdType::AnswerSheetActionCmd: m_canvas->HandleAnswerSheetCmd(cmd); break;
        case SyncCmdType::PKMetaSyncCmd: m_canvas->HandlePKMetaCmd(cmd); break;
        default: break;
        }
    } else if (op == MultiSdk::kv_op_delete) {
        if (m_canvas)
            m_canvas->OnKVDelete(key);
        // A deleted rotation key means that the rotation is off; there is no command to read that
        // from, so the state is set directly. This also happens without a canvas.
        if (key == RoomKey::kRotateStageKey)
            PStageManager::getInstance()->setRotating(false, false);
    }
}

CanvasView *ClassroomWindow::GetCanvasView() const { return m_canvas.data(); }

// Takes a control message through three stages: parse, check the sender, dispatch by type. A
// message that fails one of the first two is logged and has no effect. Handlers sit partly behind
// the room wrapper's signals, partly in the gadgets manager and the canvas.
void ClassroomWindow::OnCtrlMessage(uint sender_id, uint reciver_id, uchar pri, QByteArray data)
{
    Q_UNUSED(reciver_id)
    Q_UNUSED(pri)
    const CmdPtr cmd = ConvertJsonToSyncCmd(data);
    if (!cmd) {
        LOG_ERROR_LIMITED(QStringLiteral("parse ctrl json data failed: ") + WYX::payloadText(data));
        return;
    }
    if (!AcceptsCtrlSender(sender_id, *cmd)) {
        LOG_WARNING_LIMITED(QStringLiteral("ctrl message refused:sender_id=%1,type=%2").arg(sender_id).arg(cmd->type));
        return;
    }
    ZoneFrameWrapper *room = ZoneFrameWrapper::instance();
    switch (syncCmdType(cmd->type)) {
    case SyncCmdType::HandupCmd:
        if (const auto *handup = as<HandupCmd>(cmd, SyncCmdType::HandupCmd))
            room->OnUserHandup(uint(handup->uid));
        break;
    case SyncCmdType::PraiseCmd:
        if (const auto *praise = as<PraiseCmd>(cmd, SyncCmdType::PraiseCmd))
            room->OnUserPraised(uint(praise->uid));
        break;
    case SyncCmdType::ReportEchoCmd:
        if (const auto *echo = as<ReportEchoCmd>(cmd, SyncCmdType::ReportEchoCmd)) {
            const qint32 local = PLoginManager::getInstance()->getInfo().uid;
            // The request goes out only on the client whose user the command names, and not in a
            // replay, where an old message would ask for the report again.
            if (isReplay() || echo->uid != local)
                break;
            // The window's own course comes first; the course manager's current id serves when the
            // window has none.
            const QString courseId = m_currentCourse ? m_currentCourse->getBaseInfo().course_id
                                                     : PCourseManager::getInstance()->getCurrentCourseId();
            PCourseManager::getInstance()->requestEchoReport(courseId, true);
            showToastWidget(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_REPORT_ECHO_TIP")), 3000);
        }
        break;
    case SyncCmdType::AnswerCardSyncCmd:
        if (const auto *card = as<AnswerCardSyncCmd>(cmd, SyncCmdType::AnswerCardSyncCmd))
            emit room->signal_sync_answer_card(*card);
        break;
    case SyncCmdType::ScoreSyncCmd:
        if (const auto *score = as<ScoreSyncCmd>(cmd, SyncCmdType::ScoreSyncCmd))
            emit room->signal_sync_score(*score);
        break;
    case SyncCmdType::GadgetDestroyCmd:
    case SyncCmdType::DiceGadgetPlayCmd:
    case SyncCmdType::RaceGadgetStartCmd:
    case SyncCmdType::RaceGadgetFinishCmd:
    // The gadget commands share one entry point, which tells them apart itself. It gets a bare
    // pointer, while cmd keeps the object alive for the duration of the call.
    case SyncCmdType::TimerGadgetStartCmd: GadgetsManager::getInstance()->handleCommand(cmd.get()); break;
    case SyncCmdType::PPTTriggerSyncCommand:
        if (m_canvas)
            m_canvas->HandlePPTTriggerCmd(cmd);
        break;
    case SyncCmdType::UserAFKStateChangedCmd:
        if (const auto *afk = as<UserAFKStateChangedCmd>(cmd, SyncCmdType::UserAFKStateChangedCmd)) {
            LOG_DEBUG(QStringLiteral("cmd->afkState=%1").arg(afk->state) + QLatin1Char(',')
                      + QStringLiteral("sender_id=%1").arg(sender_id));
            emit room->signal_on_user_afk_state_changed(uint(afk->uid), uint(afk->state));
        }
        break;
    case SyncCmdType::UserDeviceAuthorizationStateCmd:
        // The state belongs to whoever sent the message, not to a uid the body could claim.
        if (const auto *auth = as<UserDeviceAuthorizationStateCmd>(cmd, SyncCmdType::UserDeviceAuthorizationStateCmd))
            emit room->signal_on_user_dev_auth_state_changed(sender_id, auth->state_bits);
        break;
    case SyncCmdType::PreOpenCameraCmd: room->PreOpenCamera(); break;
    default: break;
    }
}

// Every grant is applied through applyBoardGrant; a block of board object ids is first written to
// the room's key-value state.
void ClassroomWindow::OnAtomicIdNotify(uint type, uint base, uint limit)
{
    if (type != MultiSdk::atomic_board_object_ids) {
        applyBoardGrant(type, base, limit);
        LOG_DEBUG(QStringLiteral("receiver=z order,base=%1").arg(base));
        return;
    }
    // Claims the granted block in the room so every participant knows whose ids these are.
    BoardTagSyncEvent tag;
    // The object id keeps only the low 16 bits, read as signed: a base of 40000 becomes -25536.
    // The base field beside it holds the full 40000.
    tag.object_id = qint16(quint16(base));
    tag.base = qint32(base);
    tag.limit = qint32(limit);
    tag.creator_id = PLoginManager::getInstance()->getInfo().uid;
    // The key is built from the base of the block, so grants with different bases are stored
    // apart.
    ZoneFrameWrapper::instance()->KVSet(RoomKey::make(RoomKey::BoardObject, base), &tag);
    applyBoardGrant(type, base, limit);
    LOG_DEBUG(QStringLiteral("receiver=board id range,base=%1,limit=%2").arg(base).arg(limit));
}

// Needs m_zoneFrameWrapper, and the canvas if there is one. Run it once, before the first full
// state arrives: OnKVSyncNotify starts the timer created here, and a second run would connect the
// slots twice.
void ClassroomWindow::connectDispatchSignals()
{
    m_maskFadeTimer = new QTimer(this);
    m_maskFadeTimer->setObjectName(QStringLiteral("RebuildMaskFadeTimer"));
    m_maskFadeTimer->setSingleShot(true);
    m_maskFadeTimer->setInterval(kMaskFadeDelayMs);
    connect(m_maskFadeTimer, &QTimer::timeout, this, &ClassroomWindow::FadeOutRebuildMask);
    ZoneFrameWrapper *room = m_zoneFrameWrapper;
    connect(room, &ZoneFrameWrapper::signal_on_room_state_init_notify, this, &ClassroomWindow::OnRoomStateInitNotify);
    connect(room, &ZoneFrameWrapper::signal_on_room_state_change_notify, this,
            &ClassroomWindow::OnRoomStateChangeNotify);
    connect(room, &ZoneFrameWrapper::signal_on_local_user_add, this, &ClassroomWindow::OnAddLocalUser);
    connect(room, &ZoneFrameWrapper::signal_on_remote_user_add, this, &ClassroomWindow::OnAddRemoteUser);
    connect(room, &ZoneFrameWrapper::signal_on_del_user, this, &ClassroomWindow::OnDelUser);
    connect(room, &ZoneFrameWrapper::signal_on_open_local_mic_notify, this, &ClassroomWindow::OnOpenLocalMicNotify);
    connect(room, &ZoneFrameWrapper::signal_on_close_local_mic_notify, this, &ClassroomWindow::OnCloseLocalMicNotify);
    connect(room, &ZoneFrameWrapper::signal_on_open_remote_mic_notify, this, &ClassroomWindow::OnOpenRemoteMicNotify);
    connect(room, &ZoneFrameWrapper::signal_on_close_remote_mic_notify, this,
            &ClassroomWindow::OnCloseRemoteMicNotify);
    connect(room, &ZoneFrameWrapper::signal_on_mic_queue_notify, this, &ClassroomWindow::OnMicQueueNotify);
    connect(room, &ZoneFrameWrapper::signal_on_user_auth_state_change, this, &ClassroomWindow::OnUserAuthStateChange);
    connect(room, &ZoneFrameWrapper::signal_on_user_head_state_change, this, &ClassroomWindow::OnUserHeadStateChange);
    // The canvas is looked at once, at this moment. One created later would not receive answer
    // cards through this connection.
    if (m_canvas)
        connect(room, &ZoneFrameWrapper::signal_sync_answer_card, m_canvas.data(), &CanvasView::OnSyncAnswerCard);
}

// Reads two bits of the room mode, 0x100 for the chat ban and 0x200 for the open microphones. The
// mode is a complete state and not a change: 0x300 sets both, and a following 0x200 lifts the ban.
// The initial flag tells the canvas whether this is the state on entry or a later change.
void ClassroomWindow::applyRoomMode(ushort room_mode, bool initial)
{
    if (m_canvas)
        m_canvas->SetChatGlobalProhibit((room_mode & 0x100) != 0, initial);
    PCourseManager::getInstance()->setRoomMicOpenState((room_mode & 0x200) != 0);
}

void ClassroomWindow::OnRoomStateInitNotify(uint room_id, ushort room_mode, ushort room_state)
{
    Q_UNUSED(room_id)
    Q_UNUSED(room_state)
    applyRoomMode(room_mode, true);
}

void ClassroomWindow::OnRoomStateChangeNotify(uint room_id, ushort room_mode, ushort room_state)
{
    Q_UNUSED(room_id)
    Q_UNUSED(room_state)
    applyRoomMode(room_mode, false);
}

// Asks for the count afresh on each arrival and departure in place of adding or subtracting one,
// so a repeated notification cannot make the figure drift.
void ClassroomWindow::updateStudentCount()
{
    if (m_titleBar)
        m_titleBar->setStudentCount(ZoneFrameWrapper::instance()->GetStudentCount(false));
}

// Runs when the local user's entry is known, and so does the part of the window's setup that
// depends on the role.
void ClassroomWindow::OnAddLocalUser(MultiSdk::UserInfo user_info)
{
    const bool teacher = user_info.identity == 9;
    LOG_INFO(QStringLiteral("local user:uid=%1,identity=%2").arg(user_info.uid).arg(user_info.identity));
    if (m_peerViewList)
        m_peerViewList->setOperatorEnable(teacher);
    QPointer<ClassroomWindow> self(this);
    // The list is loaded 250 ms later and not within this call. Window and list may be gone by
    // then, so both are tested again inside.
    QTimer::singleShot(250, this, [self] {
        if (self && self->m_peerViewList)
            self->m_peerViewList->loadUsers();
    });
    updateStudentCount();
    if (m_titleBar) {
        // Now the role is known: the teacher's record and finish buttons, the managers' count.
        m_titleBar->showRoleButtons();
        m_titleBar->updateClassTimeVisible(PUserManager::getInstance()->getLocalUser());
    }
}

void ClassroomWindow::OnAddRemoteUser(MultiSdk::UserInfo user_info)
{
    Q_UNUSED(user_info)
    updateStudentCount();
}

void ClassroomWindow::OnDelUser(MultiSdk::UserInfo user_info)
{
    Q_UNUSED(user_info)
    updateStudentCount();
}

// This and the next three slots pass the room's microphone orders on to the zone frame; without
// one the order is dropped.
void ClassroomWindow::OnOpenLocalMicNotify()
{
    if (m_zoneFrame)
        m_zoneFrame->open_local_mic();
}

void ClassroomWindow::OnCloseLocalMicNotify()
{
    if (m_zoneFrame)
        m_zoneFrame->close_local_mic();
}

void ClassroomWindow::OnOpenRemoteMicNotify(uint uid)
{
    if (m_zoneFrame)
        m_zoneFrame->open_remote_mic(uid);
}

void ClassroomWindow::OnCloseRemoteMicNotify(uint uid)
{
    if (m_zoneFrame)
        m_zoneFrame->close_remote_mic(uid);
}

// Only logs the queue, as comma-separated ids; nothing in the window changes.
void ClassroomWindow::OnMicQueueNotify(QVector<uint> ids_vec)
{
    QStringList ids;
    for (uint id : ids_vec)
        ids << QString::number(id);
    LOG_DEBUG(QStringLiteral("ids_vec=%1").arg(ids.join(QLatin1Char(','))));
}

void ClassroomWindow::OnUserAuthStateChange(uint uid, bool set)
{
    Q_UNUSED(uid)
    // A participant given the board needs object ids of its own before it can draw.
    if (set && !ZoneFrameWrapper::instance()->IsLocalTeacher() && !BoardGlobalData::getInstance()->hasIdRange())
        ZoneFrameWrapper::instance()->RequestBoardObjectIdBlock();
}

void ClassroomWindow::OnUserHeadStateChange(uint uid, bool set)
{
    // An enlarged tile of the local user is sent at the course's larger video size.
    MultiSdk::UserInfo local;
    // get_local_user reports success with 0. The uid is compared after that, because local is not
    // filled before.
    if (!m_zoneFrame || m_zoneFrame->get_local_user(&local) != 0 || uid != local.uid)
        return;
    const QSize size = PCourseManager::getInstance()->getCourseVideoSize(set);
    m_zoneFrame->set_local_video_size(0, 0, size.width(), size.height());
}

} // namespace KX
