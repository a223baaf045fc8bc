/*
 * Turns the room's news about its users into what the canvas shows and allows. connectParticipants
 * subscribes to the room's signals, and the handlers read the local user's record again to set
 * bars, rights and the pen flag. A received screen arrives as frames on the SDK's thread and meets
 * the GUI thread only under m_videoMutex. The user's own share lends the canvas's panels to a
 * separate window, and onShareClosed takes them back. Big video tiles are kept by uid; the
 * teacher's layout is published to the room, and m_applyingBigState keeps an applied layout from
 * being published again.
 */
#include "canvasview.h"
#include "windoworigin.h"

#include "gadgetsmanager.h"
#include "handupview.h"
#include "klocale.h"
#include "mainbottombarview.h"
#include "maintoolbarview.h"
#include "pclientmanager.h"
#include "pcoursemanager.h"
#include "ppeervideoview.h"
#include "publicchatview.h"
#include "puser.h"
#include "puserlistdialog.h"
#include "pusermanager.h"
#include "roomkeys.h"
#include "screenshareview.h"
#include "toastwidget.h"
#include "logbounds.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QMutexLocker>
#include <QTimer>

#include <cstring>

namespace KX {
namespace {

// The start, stop, record and frame handlers below ignore pictures with any other id.
constexpr uchar kScreenPicture = 1;
// Inclusive: with 30 students comings and goings are still announced, with 31 they are not.
constexpr int kMaxStudentsForNotices = 30;
constexpr uint kAuthorisedBit = 0x10;
constexpr uint kChatAllowedBit = 0x04;
// Either bit is enough: state bits 0x40 masked with 0x50 give 0x40, which is not zero, so the pen
// is allowed without the authorised bit.
constexpr uint kPenRightBits = 0x50; // authorised or pen granted
constexpr int kGadgetBoxId = 100;

QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

// Null when the wrapper has no frame to give, so the callers here test it each time instead of
// keeping it.
MultiSdk::IZoneFrame *room() { return ZoneFrameWrapper::instance()->GetZoneFrame(); }

void reportClientEvent(int id)
{
    WYXHttp::EventData event;
    event.event_id = id;
    PClientManager::getInstance()->reportEvent(event);
}

BigViewState ToCameraState(const PBigViewEntry &e)
{
    BigViewState s;
    s.uid = e.uid;
    s.x = e.x;
    s.y = e.y;
    s.index = e.index;
    s.state = e.state;
    s.width = e.width;
    s.height = e.height;
    s.position = e.position;
    return s;
}

// Rounds up to a multiple of 4: 1917 becomes (1917 + 3) / 4 * 4 = 1920, and 1920 stays 1920. Zero
// and negative values come back unchanged.
int roundUpTo4(int v) { return v <= 0 ? v : (v + 3) / 4 * 4; }

// Sets the flag for the length of a block and puts the former value back, not simply false. A
// block nested in another thus leaves the flag set until the outer one ends. It holds a reference,
// so the flag must outlive it.
class ScopedFlag
{
public:
    explicit ScopedFlag(bool &flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~ScopedFlag() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};

} // namespace

// An identity not named here, the student's among them, gets the default role, with both flags
// off.
CanvasView::LocalRole CanvasView::RoleForIdentity(int identity)
{
    switch (identity) {
    case MultiSdk::identity_teacher: return LocalRole{true, true, 1};
    case MultiSdk::identity_assistant: return LocalRole{false, true, 3};
    case MultiSdk::identity_observer: return LocalRole{false, false, 3};
    default: return LocalRole{false, false, 2};
    }
}

// Call once for a canvas: the connections are not unique, so a second call would make each handler
// run twice.
void CanvasView::connectParticipants()
{
    // Starting a running timer begins its wait anew, so several starts within 10 ms end in a
    // single ReapplyBigViews.
    m_bigViewTimer = new QTimer(this);
    m_bigViewTimer->setObjectName(QStringLiteral("BigViewReapplyTimer"));
    m_bigViewTimer->setSingleShot(true);
    m_bigViewTimer->setInterval(10);
    connect(m_bigViewTimer, &QTimer::timeout, this, &CanvasView::ReapplyBigViews);

    ZoneFrameWrapper *wrapper = ZoneFrameWrapper::instance();
    connect(wrapper, &ZoneFrameWrapper::signal_on_local_user_add, this, &CanvasView::OnAddLocalUser);
    connect(wrapper, &ZoneFrameWrapper::signal_on_remote_user_add, this, &CanvasView::OnAddRemoteUser);
    connect(wrapper, &ZoneFrameWrapper::signal_on_del_user, this, &CanvasView::OnRemoveRemoteUser);
    connect(wrapper, &ZoneFrameWrapper::signal_on_user_auth_state_change, this, &CanvasView::OnUserAuthStateChange);
    connect(wrapper, &ZoneFrameWrapper::signal_on_user_pen_state_change, this, &CanvasView::OnUserPenStateChange);
    connect(wrapper, &ZoneFrameWrapper::signal_on_user_chat_state_change, this, &CanvasView::OnUserChatStateChange);
    connect(wrapper, &ZoneFrameWrapper::signal_on_user_stage_state_change, this, &CanvasView::OnUserStageStateChange);
    connect(wrapper, &ZoneFrameWrapper::signal_on_user_mic_state_change, this, &CanvasView::OnUserMicStateChange);
    connect(wrapper, &ZoneFrameWrapper::signal_on_user_handup, this, &CanvasView::OnUserHandup);
    connect(wrapper, &ZoneFrameWrapper::signal_on_chat_message, this, &CanvasView::OnChatMessage);
    connect(wrapper, &ZoneFrameWrapper::signal_on_vch_start_record, this,
            [this](uchar pic_id, int) { OnVchStartRecord(pic_id); });
    connect(wrapper, &ZoneFrameWrapper::signal_on_vch_start_play, this, &CanvasView::OnVchStartPlay);
    connect(wrapper, &ZoneFrameWrapper::signal_on_vch_stop_play, this, &CanvasView::OnVchStopPlay);
    connect(PUserManager::getInstance(), &PUserManager::sigDataChanged, this,
            [this](uint32_t uid, PUser::ChangeTypes types, QVariant value) { onUserDataChanged(uid, int(types), value); });
    // A canvas made inside a room starts with the local user's bars and rights of the moment.
    MultiSdk::UserInfo local;
    const bool inRoom = readLocalUser(&local);
    if (inRoom)
        applyLocalBars(local.identity);
    applyLocalRights();
    // Called here as well because applyLocalRights returns early without a local user, and the
    // flag must still get a value.
    publishPenFlags();
    if (inRoom)
        SetChatRole(local.identity, local.state_bits);
}

// The order matters: the borrowed views are taken off the share window before it is deleted, since
// a Qt parent deletes its children, and the video filter is removed before the view it feeds.
void CanvasView::destroyParticipants()
{
    if (m_shareSelectWnd) {
        ScreenShareSelectWnd *wnd = m_shareSelectWnd;
        // Cleared before the delete, so whatever runs during the window's destruction finds no
        // share window.
        m_shareSelectWnd = nullptr;
        // What the share window borrowed is the canvas's to delete.
        if (m_handupView && m_handupView->parentWidget() == wnd)
            m_handupView->setParent(this);
        if (m_likesView && m_likesView->parentWidget() == wnd)
            m_likesView->setParent(window());
        delete wnd;
    }
    // The SDK thread must be done with the canvas before its widgets go.
    if (MultiSdk::IZoneFrame *frame = room())
        frame->remove_remote_video_filter(this);
    deleteScreenShareView();
}

// Unlike destroyParticipants this closes the share window instead of deleting it, so that
// onShareClosed hands back the borrowed views and brings the classroom window back.
void CanvasView::clearParticipants()
{
    for (const QPointer<PPeerVideoView> &tile : qAsConst(m_bigViews)) {
        if (tile)
            delete tile.data();
    }
    m_bigViews.clear();
    if (m_screenShareView) {
        deleteScreenShareView();
        PCourseManager::getInstance()->setRemoteScreenShown(false);
    }
    // Its close handler ends the share and lets the window go.
    if (m_shareSelectWnd)
        m_shareSelectWnd->close();
    publishPenFlags();
}

// Works out the one flag about rights that the pen threads read. They look up nothing else, so
// this must follow each change of m_penOperable or of the local user's rights. In a live class
// without bars a teacher is allowed outright and anyone else by either pen bit.
void CanvasView::publishPenFlags()
{
    bool allowed = m_penOperable;
    if (!allowed && mode_ == ClassModeLive && !HasBars()) {
        // Without the bars SetOperable keeps no rights; the room's record of the local user
        // holds them meanwhile.
        MultiSdk::UserInfo local;
        if (readLocalUser(&local))
            allowed = local.identity == MultiSdk::identity_teacher || (local.state_bits & kPenRightBits) != 0;
    }
    m_penAllowed = allowed;
}

// The second of the two flags the pen threads read: while it is set, pen events are posted even if
// the user has no pen right.
void CanvasView::SetAnswerSheetOpen(bool open) { m_answerSheetOpen = open; }

// The SDK call reports success as 0. The info may be used only when this returns true.
bool CanvasView::readLocalUser(MultiSdk::UserInfo *info) const
{
    MultiSdk::IZoneFrame *frame = room();
    return frame && frame->get_local_user(info) == 0;
}

// Without a local user nothing changes, not even the pen flag.
void CanvasView::applyLocalRights()
{
    MultiSdk::UserInfo local;
    if (!readLocalUser(&local))
        return;
    SetOperable(int(local.state_bits), local.identity == MultiSdk::identity_teacher);
    publishPenFlags();
}

// May be called again: the gadget box serves as the sign that the boxes exist, so they are made
// once, while the bottom bar takes the role each time.
void CanvasView::applyLocalBars(int identity)
{
    // The boxes come before the rights: the mode set next decides which of their items show.
    if (m_toolbar && !m_toolbar->boxOf(kGadgetBoxId))
        m_toolbar->createBoxes(identity == MultiSdk::identity_teacher);
    if (m_bottombar) {
        m_bottombar->applyLocalRole(identity);
        m_bottombar->show();
    }
}

void CanvasView::OnAddLocalUser(MultiSdk::UserInfo info)
{
    LOG_INFO(QStringLiteral("uid=%1,identity=%2,state=%3").arg(info.uid).arg(int(info.identity)).arg(info.state_bits));
    // The bars and the chat panel come with a live class only.
    if (mode_ != ClassModeLive)
        return;
    m_localRole = RoleForIdentity(info.identity);
    SetChatRole(info.identity, info.state_bits);
    applyLocalBars(info.identity);
    // The gadgets' role follows m_localRole once the gadgets are part of the canvas.
    LOG_INFO(QStringLiteral("toolBoxes=%1,chatPrivileged=%2,gadgetRole=%3,chatForbidden=%4")
                 .arg(m_localRole.toolBoxes)
                 .arg(m_localRole.chatPrivileged)
                 .arg(m_localRole.gadgetRole)
                 .arg((info.state_bits & kChatAllowedBit) == 0));
    GadgetsManager::getInstance()->setLocalRole(m_localRole.gadgetRole);
    GadgetsManager::getInstance()->setCanvasView(this);
    SetOperable(int(info.state_bits), info.identity == MultiSdk::identity_teacher);
    publishPenFlags();
    // Last, because the bars may only just have been made and shown.
    LayoutBars();
}

// ShowNotice stays silent until m_synced is set, so users reported before that are not announced.
void CanvasView::OnAddRemoteUser(MultiSdk::UserInfo info)
{
    ZoneFrameWrapper *wrapper = ZoneFrameWrapper::instance();
    if (mode_ != ClassModeLive || !wrapper->IsUserVisible(info))
        return;
    if (wrapper->GetStudentCount(false) <= kMaxStudentsForNotices)
        ShowNotice(text("IDS_USER_ENTER_ROOM").arg(QString::fromStdString(info.nick_name)));
}

// The notice depends on a live class and on the number of students, but the indicators below are
// hidden in any mode and however full the room is.
void CanvasView::OnRemoveRemoteUser(MultiSdk::UserInfo info)
{
    ZoneFrameWrapper *wrapper = ZoneFrameWrapper::instance();
    if (!wrapper->IsUserVisible(info))
        return;
    if (mode_ == ClassModeLive && wrapper->GetStudentCount(false) <= kMaxStudentsForNotices)
        ShowNotice(text("IDS_USER_LEAVE_ROOM").arg(QString::fromStdString(info.nick_name)));
    // The pointer an authorised user showed on the boards goes with them.
    if (info.state_bits & kAuthorisedBit) {
        LOG_INFO(QStringLiteral("authorised user left, mouse indicators hidden:uid=%1").arg(info.uid));
        HideMouseIndicators();
    }
}

// For the local user the rights are read from the room's record and the set argument is not used.
// For anyone else only a withdrawal matters. If the local user cannot be read, the change is
// treated as another user's.
void CanvasView::OnUserAuthStateChange(uint uid, bool set)
{
    MultiSdk::UserInfo local;
    const bool haveLocal = readLocalUser(&local);
    LOG_INFO(QStringLiteral("uid=%1,set=%2,local=%3").arg(uid).arg(set).arg(haveLocal ? local.uid : 0));
    if (haveLocal && uid == local.uid) {
        SetOperable(int(local.state_bits), local.identity == MultiSdk::identity_teacher);
        publishPenFlags();
    } else if (!set) {
        LOG_INFO(QStringLiteral("authorisation taken, mouse indicators hidden:uid=%1").arg(uid));
        HideMouseIndicators();
    }
}

// The new value is ignored on purpose: SetOperable wants the whole set of state bits, so they are
// read again from the record.
void CanvasView::OnUserPenStateChange(uint uid, bool)
{
    MultiSdk::UserInfo local;
    if (readLocalUser(&local) && uid == local.uid)
        applyLocalRights();
}

void CanvasView::OnUserChatStateChange(uint uid, bool set)
{
    MultiSdk::UserInfo local;
    if (readLocalUser(&local) && uid == local.uid && mode_ == ClassModeLive) {
        LOG_INFO(QStringLiteral("chat forbidden=%1").arg(!set));
        SetLocalChatAllowed(set);
    }
}

// The hand-up list hears of stage changes only while it is visible, and the same goes for the
// microphone below.
void CanvasView::OnUserStageStateChange(uint uid, bool set)
{
    LOG_DEBUG(QStringLiteral("uid=%1,set=%2").arg(uid).arg(set));
    if (m_handupView && m_handupView->isVisible())
        m_handupView->OnUserStageStateChange(uid, set);
}

void CanvasView::OnUserMicStateChange(uint uid, bool set)
{
    LOG_DEBUG(QStringLiteral("uid=%1,set=%2").arg(uid).arg(set));
    if (m_handupView && m_handupView->isVisible())
        m_handupView->OnUserMicStateChange(uid, set);
}

// Hands are shown to the teacher alone, and only for a user the room can still describe.
void CanvasView::OnUserHandup(uint uid)
{
    ZoneFrameWrapper *wrapper = ZoneFrameWrapper::instance();
    if (!wrapper->IsLocalTeacher())
        return;
    MultiSdk::UserInfo info;
    if (!wrapper->GetUserInfo(uid, &info))
        return;
    LOG_INFO(QStringLiteral("hand up:uid=%1,sharing=%2").arg(uid).arg(PCourseManager::getInstance()->isLocalScreenSharing()));
    if (!m_handupView)
        return;
    m_handupView->onUserHandup(info);
    // The classroom window is hidden during a share, so the list is shown on the share window,
    // which then borrows it until onShareClosed.
    if (PCourseManager::getInstance()->isLocalScreenSharing() && m_shareSelectWnd)
        m_shareSelectWnd->showTopTip(m_handupView);
    // A list that is already visible is left where it is, so another hand does not raise it again.
    if (!m_handupView->isVisible()) {
        m_handupView->raise();
        m_handupView->show();
    }
}

void CanvasView::OnChatMessage(uint sender_id, uint reciver_id, uchar pri, QByteArray txt, uint sender_gid)
{
    Q_UNUSED(reciver_id)
    Q_UNUSED(pri)
    const CmdPtr cmd = ConvertJsonToSyncCmd(txt);
    // The log is limited here, so a stream of unreadable messages cannot flood it.
    if (!cmd) {
        LOG_ERROR_LIMITED(QStringLiteral("parse chat json msg failed: ") + WYX::payloadText(txt));
        return;
    }
    const auto *chat = cmd->type == SyncCmdType::ChatEvent ? dynamic_cast<const ChatEvent *>(cmd.get()) : nullptr;
    if (!chat)
        return;
    // The length is capped at the size of the buffer because a text that fills it need not end in
    // a zero; without the cap the read would run on past msg.
    const QString message = QString::fromUtf8(chat->msg, int(strnlen(chat->msg, sizeof chat->msg)));
    LOG_INFO(QStringLiteral("chat message:sender=%1,gid=%2").arg(sender_id).arg(sender_gid));
    // Shown under the room's sender, whatever uid the body names.
    ReceiveChatMessage(sender_id, txt, sender_gid);
    // The share window's badge is raised by ReceiveChatMessage.
    emit chatMessageReceived(sender_id, message, sender_gid);
}

// Dropped, not kept for later, while m_synced is unset. During a share the toast goes to the share
// window, as the canvas is hidden then. It is centred near the top: a host 1000 wide and a toast
// 300 wide give x = 350.
void CanvasView::ShowNotice(const QString &notice)
{
    if (!m_synced)
        return;
    QWidget *host = this;
    if (PCourseManager::getInstance()->isLocalScreenSharing() && m_shareSelectWnd && m_shareSelectWnd->isVisible())
        host = m_shareSelectWnd;
    auto *toast = new ToastWidget(host, notice, 3000, true);
    toast->move((host->width() - toast->width()) / 2, 20);
    toast->show();
    toast->raise();
}

// Null also for a share window that exists but is hidden, so the caller need not test for both.
ScreenShareSelectWnd *CanvasView::VisibleShareSelectWnd() const
{
    return m_shareSelectWnd && m_shareSelectWnd->isVisible() ? m_shareSelectWnd.data() : nullptr;
}

// ---- a received shared screen ----

void CanvasView::OnVchStartPlay(uint uid, uchar pic_id)
{
    LOG_INFO(QStringLiteral("uid=%1,pic_id=%2").arg(uid).arg(int(pic_id)));
    if (pic_id != kScreenPicture)
        return;
    // A further start while a screen is shown keeps the view and only raises it again.
    if (!m_screenShareView) {
        // Whole before the SDK thread can reach it.
        auto *view = new ScreenShareView(this);
        // Leaves 50 free on each side: a canvas 1280 wide gives the picture 1180, starting at x =
        // 50.
        view->setShowRect(QRect(50, 0, width() - 100, height()));
        view->adjustGeometry();
        // The lock covers only the assignment: on_remote_video sees either no view or a finished
        // one.
        QMutexLocker lock(&m_videoMutex);
        m_screenShareView = view;
    }
    if (MultiSdk::IZoneFrame *frame = room())
        frame->add_remote_video_filter(this);
    m_screenShareView->show();
    m_screenShareView->raise();
    // RequestScreenShare refuses while this is set.
    PCourseManager::getInstance()->setRemoteScreenShown(true);
}

// The lock is held until the view has taken the frame, so deleteScreenShareView waits for a frame
// in progress and the view cannot vanish under it. A frame that comes after the deletion finds
// null and is dropped.
void CanvasView::on_remote_video(uint32_t, uint8_t pic_id, const MultiSdk::VideoFrame &frame)
{
    if (pic_id != kScreenPicture)
        return;
    QMutexLocker lock(&m_videoMutex);
    if (!m_screenShareView)
        return;
    const uint8_t *planes[3] = {frame.y, frame.u, frame.v};
    const int strides[3] = {frame.stride_y, frame.stride_u, frame.stride_v};
    m_screenShareView->onVideoFrame(planes, strides, frame.width, frame.height);
}

// The filter goes first so that no new frames are sent to a view about to be deleted; the mutex
// deals with one already on its way.
void CanvasView::OnVchStopPlay(uint uid, uchar pic_id)
{
    LOG_INFO(QStringLiteral("uid=%1,pic_id=%2").arg(uid).arg(int(pic_id)));
    if (pic_id != kScreenPicture)
        return;
    if (MultiSdk::IZoneFrame *frame = room())
        frame->remove_remote_video_filter(this);
    deleteScreenShareView();
    PCourseManager::getInstance()->setRemoteScreenShown(false);
}

// May be called without a view, since deleting null does nothing. Deletion and reset stay under
// one lock, so the SDK thread never sees a dangling pointer.
void CanvasView::deleteScreenShareView()
{
    QMutexLocker lock(&m_videoMutex);
    delete m_screenShareView;
    m_screenShareView = nullptr;
}

// ---- the local user's own screen share ----

void CanvasView::RequestScreenShare()
{
    // A screen received from someone else rules out sharing one's own; the user is told and
    // nothing is requested.
    if (PCourseManager::getInstance()->isRemoteScreenShown()) {
        ToastWidget::showToast(this, text("IDS_SCREEN_SHARING"), 3000);
        return;
    }
    MultiSdk::IZoneFrame *frame = room();
    if (!frame)
        return;
    // This only asks. The result is logged, and the share window appears when the room reports the
    // start to OnVchStartRecord.
    const int result = frame->request_screen_share(1);
    LOG_INFO(QStringLiteral("request_screen_share:result=%1").arg(result));
    reportClientEvent(10023);
}

void CanvasView::OnVchStartRecord(uchar pic_id)
{
    LOG_INFO(QStringLiteral("pic_id=%1").arg(int(pic_id)));
    // A repeated start while the window exists is ignored, so one share never has two windows.
    if (pic_id != kScreenPicture || m_shareSelectWnd)
        return;
    // Made without a parent because the classroom window is hidden next and would take a child
    // window with it. The canvas must therefore delete it itself, in onShareClosed or
    // destroyParticipants.
    m_shareSelectWnd = new ScreenShareSelectWnd;
    connect(m_shareSelectWnd.data(), &ScreenShareSelectWnd::signal_startShare, this, &CanvasView::onShareStart);
    // Stopping only tells the room; the borrowed views come back when the window reports that it
    // has closed.
    connect(m_shareSelectWnd.data(), &ScreenShareSelectWnd::signal_stopShare, this, [] {
        if (MultiSdk::IZoneFrame *frame = room())
            frame->stop_screen_share();
    });
    connect(m_shareSelectWnd.data(), &ScreenShareSelectWnd::signal_closed, this, &CanvasView::onShareClosed);
    window()->hide();
    m_shareSelectWnd->show();
    PCourseManager::getInstance()->setLocalScreenSharing(true);
}

void CanvasView::onShareStart(const ScreenShareSelectWnd::ShareRect &r)
{
    // The region is in the window's points; the room grabs the screen's own pixels.
    const qreal ratio = m_shareSelectWnd ? m_shareSelectWnd->devicePixelRatioF() : devicePixelRatioF();
    // The region is in the window's own coordinates: where the window really stands on the screen
    // (a window manager may not have put it at the screen's corner) is asked of the server.
    QPoint origin;
    // clientOrigin gives screen pixels and is used as it is. The fallback, mapToGlobal, gives
    // points and has to be multiplied by the ratio before the region is added.
    if (!m_shareSelectWnd || !Platform::WindowOrigin::clientOrigin(m_shareSelectWnd->winId(), &origin))
        origin = m_shareSelectWnd ? m_shareSelectWnd->mapToGlobal(QPoint(0, 0)) * ratio : QPoint();
    const int x = origin.x() + qRound(r.x * ratio);
    const int y = origin.y() + qRound(r.y * ratio);
    // The size is scaled, rounded and then brought up to a multiple of 4: 1279 points at a ratio
    // of 1.5 are 1918.5, rounded to 1919 and captured as 1920. The corner is scaled and rounded
    // only.
    const int w = roundUpTo4(qRound(r.width * ratio));
    const int h = roundUpTo4(qRound(r.height * ratio));
    LOG_INFO(QStringLiteral("capture_rect.x=%1,capture_rect.y=%2,capture_rect.width=%3,capture_rect.height=%4")
                 .arg(x)
                 .arg(y)
                 .arg(w)
                 .arg(h));
    if (MultiSdk::IZoneFrame *frame = room())
        frame->start_screen_capture(x, y, w, h);
    if (m_shareSelectWnd && m_chatView) {
        // The classroom window is hidden meanwhile: the panel floats over the share window.
        m_chatView->setParent(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        m_shareSelectWnd->setChatWidget(m_chatView);
        m_chatView->hide();
    }
    // The list may not have been made yet; it has to exist before it can be lent to the share
    // window.
    EnsureUserListView();
    if (m_shareSelectWnd && user_list_view_) {
        m_shareSelectWnd->setUserListWidget(user_list_view_);
        user_list_view_->hide();
    }
}

// Undoes what OnVchStartRecord and onShareStart did. The borrowed views return to the classroom
// while that window is still hidden, and before the share window goes, as a view still its child
// would be deleted with it.
void CanvasView::onShareClosed()
{
    if (MultiSdk::IZoneFrame *frame = room())
        frame->vch_teardown_3(1);
    reportClientEvent(10024);
    if (m_chatView) {
        m_chatView->setParent(window());
        if (m_shareSelectWnd)
            m_shareSelectWnd->setChatWidget(nullptr);
        m_chatView->hide();
        // The unread count on the bottom bar starts again from nothing after a share.
        if (m_bottombar)
            m_bottombar->resetUnreadChatCount();
    }
    if (m_shareSelectWnd) {
        m_shareSelectWnd->setUserListWidget(nullptr);
        if (user_list_view_)
            user_list_view_->hide();
    }
    // From here on notices, likes and raised hands go to the classroom window again.
    PCourseManager::getInstance()->setLocalScreenSharing(false);
    if (m_handupView) {
        m_handupView->setParent(this);
        m_handupView->hide();
    }
    LayoutBars();
    PositionChatView();
    if (m_likesView) {
        // The parent is changed before the placing, which works in the parent's coordinates.
        m_likesView->setParent(window());
        m_likesView->hide();
        PlaceLikesView();
    }
    window()->show();
    if (m_shareSelectWnd) {
        ScreenShareSelectWnd *wnd = m_shareSelectWnd;
        // OnVchStartRecord refuses a new share while this is set, so it is cleared now and not
        // when the window is finally deleted.
        m_shareSelectWnd = nullptr;
        // Later: this runs inside the window's own close.
        wnd->hide();
        wnd->deleteLater();
    }
}

// A praise ends the handling at once. Otherwise only the local user's own loss of authorisation
// counts, and it stops a share that is running; other users' changes and a newly granted right do
// nothing here.
void CanvasView::onUserDataChanged(uint32_t uid, int types, QVariant)
{
    // A praise is only a praise, whatever else the change carries.
    if (types & PUser::PraiseAdded) {
        ShowLikesTip(uid);
        return;
    }
    if (!(types & PUser::AuthChanged))
        return;
    PUserManager *users = PUserManager::getInstance();
    const PUserManager::UserPtr local = users->getLocalUser();
    if (!local || local->getUid() != uid || local->isAuthorized())
        return;
    if (PCourseManager::getInstance()->isLocalScreenSharing() && m_shareSelectWnd)
        m_shareSelectWnd->stopShare();
}

// ---- big video tiles ----

void CanvasView::onBigViewCreated(QPointer<PPeerVideoView> view, bool isLocal)
{
    LOG_DEBUG(QStringLiteral("Peer:view=%1,isLocal=%2").arg(view ? view->objectName() : QStringLiteral("null")).arg(isLocal));
    if (!view)
        return;
    const uint32_t uid = view->getUid();
    LOG_DEBUG(QStringLiteral("Peer:id=%1").arg(uid));
    if (uid == 0 || m_bigViews.contains(uid))
        return;
    m_bigViews.insert(uid, view);
    connect(view.data(), &PPeerVideoView::sigBigClosed, this, &CanvasView::onBigClosed, Qt::UniqueConnection);
    connect(view.data(), &PPeerVideoView::sigLeaved, this, &CanvasView::onBigClosed, Qt::UniqueConnection);
    connect(view.data(), &PPeerVideoView::sigBigGeometryChanged, this, &CanvasView::onBigGeometryChanged,
            Qt::UniqueConnection);
    if (!view->isBig())
        return;
    // A local tile is fitted to the canvas and its place is published. A tile from elsewhere takes
    // the published place if there is one and is otherwise only fitted, with nothing published.
    if (isLocal) {
        view->adjuestWidthWidget(this);
        PublishBigViewLayout();
        return;
    }
    PBigViewEntry published;
    if (PCourseManager::getInstance()->getBigViewRect(int(uid), published)) {
        // Applying a state can make the tile report a new geometry. The flag makes
        // onBigGeometryChanged ignore that, so a received place is not sent back as a change.
        ScopedFlag applying(m_applyingBigState);
        view->applyBigViewState(this, ToCameraState(published));
    } else {
        view->adjuestWidthWidget(this);
    }
}

// With useCmd the published place wins and is applied again. Without it, or when nothing is
// published for the uid, the tile is fitted to the canvas and the new layout goes out.
void CanvasView::onBigGeometryChanged(uint32_t uid, bool useCmd)
{
    const QPointer<PPeerVideoView> view = m_bigViews.value(uid);
    if (!view || m_applyingBigState)
        return;
    if (useCmd) {
        PBigViewEntry published;
        if (PCourseManager::getInstance()->getBigViewRect(int(uid), published)) {
            ScopedFlag applying(m_applyingBigState);
            view->applyBigViewState(this, ToCameraState(published));
            return;
        }
    }
    view->adjuestWidthWidget(this);
    PublishBigViewLayout();
}

void CanvasView::onBigClosed(uint32_t uid)
{
    // Nothing is removed for a tile already taken out of the map, as by DropBigViews, and then
    // nothing is published either.
    if (m_bigViews.remove(uid) == 0)
        return;
    PublishBigViewLayout();
}

std::shared_ptr<UserCameraStateCmd> CanvasView::BuildUserCameraStateCmd() const
{
    auto cmd = std::make_shared<UserCameraStateCmd>();
    // QMap keeps the uids ascending.
    for (auto it = m_bigViews.constBegin(); it != m_bigViews.constEnd(); ++it) {
        // The map holds guarded pointers, so a tile deleted elsewhere leaves a null entry, which
        // is skipped.
        if (!it.value())
            continue;
        cmd->data.append(it.value()->bigViewState());
    }
    return cmd;
}

// Only the teacher publishes, so the other handlers may call this without asking who is local. An
// empty map deletes the key instead of setting an empty list. Otherwise the room and the course
// manager get the same states from one command, so the two agree.
void CanvasView::PublishBigViewLayout()
{
    ZoneFrameWrapper *wrapper = ZoneFrameWrapper::instance();
    if (!wrapper->IsLocalTeacher())
        return;
    PCourseManager *courses = PCourseManager::getInstance();
    if (m_bigViews.isEmpty()) {
        wrapper->KVDelete(RoomKey::kUserCameraKey);
        courses->resetBigViewLayout();
        return;
    }
    const std::shared_ptr<UserCameraStateCmd> cmd = BuildUserCameraStateCmd();
    wrapper->KVSet(RoomKey::kUserCameraKey, cmd.get());
    auto layout = QSharedPointer<PBigViewLayout>::create();
    for (const BigViewState &s : cmd->data)
        layout->append(PBigViewEntry{s.uid, s.x, s.y, s.index, s.state, s.width, s.height, s.position});
    courses->setBigViewLayout(layout);
}

// A record whose uid has no tile is skipped, and a tile without a record keeps its place. Nothing
// is published from here, because the flag is set for the whole loop.
void CanvasView::ApplyBigViewRecords(const QVector<BigViewState> &records)
{
    ScopedFlag applying(m_applyingBigState);
    for (const BigViewState &record : records) {
        const QPointer<PPeerVideoView> tile = m_bigViews.value(uint32_t(record.uid));
        if (tile)
            tile->applyBigViewState(this, record);
    }
}

void CanvasView::DropBigViews()
{
    // A copy: each tile's close takes it out of the map.
    const QMap<uint32_t, QPointer<PPeerVideoView>> tiles = m_bigViews;
    // Emptied before the tiles are closed: onBigClosed then removes nothing and returns, so
    // dropping the tiles locally does not change the layout published to the room.
    m_bigViews.clear();
    ScopedFlag applying(m_applyingBigState);
    for (const QPointer<PPeerVideoView> &tile : tiles) {
        if (tile)
            tile->doBigChanged(false);
    }
}

// Gives each tile its own present state once more against this canvas. The geometry reports that
// follow are ignored under the flag, so the pass publishes no new geometry.
void CanvasView::ReapplyBigViews()
{
    // A copy: applying a state may close a tile, which edits the map.
    const QMap<uint32_t, QPointer<PPeerVideoView>> tiles = m_bigViews;
    ScopedFlag applying(m_applyingBigState);
    for (const QPointer<PPeerVideoView> &tile : tiles) {
        if (tile)
            tile->applyBigViewState(this, tile->bigViewState());
    }
}

} // namespace KX
