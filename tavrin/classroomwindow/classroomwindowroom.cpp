/*
 * Takes the window through joining, losing, rebuilding and leaving its live room. joinRoom hands
 * the parameters to the room object, whose notifications return through the slots wired in
 * connectRoomSignals. A failed or dropped connection goes to Rejoin, which leaves the room, masks
 * the window and asks the course manager for a new connection; the answer is matched by uuid and
 * reopens the course. A kick-out, a lock or the end of class reports an event, calls LeaveRoom and
 * shows a box that closes the window.
 */
#include "classroomwindow.h"
#include "localrecordcontrol.h"

#include "canvasview.h"
#include "classroomwndtitlebar.h"
#include "custommsgbox.h"
#include "gadgetsmanager.h"
#include "izoneframe.h"
#include "klocale.h"
#include "pclientmanager.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "pkteammap.h"
#include "ploginmanager.h"
#include "ppeerlistviewh.h"
#include "pstagemanager.h"
#include "pusermanager.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QEventLoop>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace KX {
namespace {

QString tr_(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }

constexpr uint kRoomNotReady = 107;
constexpr int kRetryDelayMs = 1000;

} // namespace

// Wires the retry timer, the room's notifications and the course manager's answers to this window.
// A second call would add another timer and duplicate the connections.
void ClassroomWindow::connectRoomSignals()
{
    m_connectRetryTimer = new QTimer(this);
    m_connectRetryTimer->setObjectName(QStringLiteral("ConnectRetryTimer"));
    m_connectRetryTimer->setSingleShot(true);
    m_connectRetryTimer->setInterval(kRetryDelayMs);
    // Counting happens when the delay has run out, so the rejoin that follows is already charged
    // as the one retry OnConnectNotify allows.
    connect(m_connectRetryTimer, &QTimer::timeout, this, [this] {
        ++m_connectRetryCount;
        Rejoin();
    });

    ZoneFrameWrapper *room = m_zoneFrameWrapper;
    connect(room, &ZoneFrameWrapper::signal_on_connect_notify, this, &ClassroomWindow::OnConnectNotify);
    connect(room, &ZoneFrameWrapper::signal_on_disconnect_notify, this, &ClassroomWindow::OnDisconnectNotify);
    connect(room, &ZoneFrameWrapper::signal_on_reconnect_notify, this, &ClassroomWindow::OnReconnectNotify);
    connect(room, &ZoneFrameWrapper::signal_on_kickout_notify, this, &ClassroomWindow::OnKickoutNotify);
    connect(room, &ZoneFrameWrapper::signal_on_error, this, &ClassroomWindow::OnError);
    connect(room, &ZoneFrameWrapper::signal_on_lock_notify, this, &ClassroomWindow::OnLockNotify);
    connect(room, &ZoneFrameWrapper::signal_on_class_over, this, &ClassroomWindow::OnRoomClassOver);
    connect(m_titleBar, &ClassroomWndTitlebar::signal_finishClass, this, &ClassroomWindow::OnFinishClass);

    PCourseManager *courses = PCourseManager::getInstance();
    // Answers for older rebuilds are ignored: only the last request's uuid counts.
    connect(courses, &PCourseManager::sigCourseRequestOk, this, [this](QUuid id, QVariant) {
        // The null test comes first because m_roomConnectUuid is itself null while no request is
        // pending, and two null ids would match.
        if (id.isNull() || id != m_roomConnectUuid)
            return;
        m_roomConnectUuid = QUuid();
        if (m_rebuildMaskGif)
            m_rebuildMaskGif->hide();
        if (m_rebuildMaskText)
            m_rebuildMaskText->setText(tr_("IDS_BIG_RECONNECTING"));
        ProcessCameraViewRebuild();
        QSharedPointer<PCourse> course = m_currentCourse;
        if (m_canvas) {
            m_canvas->ClearCanvas();
            if (m_canvas->GetCourse())
                course = m_canvas->GetCourse();
        }
        OpenForCourse(course, ClassModeLive);
    });
    connect(courses, &PCourseManager::sigCourseRequestError, this, [this](QUuid id, int code, QString msg) {
        // A negative code leaves m_roomConnectUuid in place, so a later answer to the same request
        // is still accepted.
        if (id.isNull() || id != m_roomConnectUuid || code < 0)
            return;
        m_roomConnectUuid = QUuid();
        const QString courseId = m_currentCourse ? m_currentCourse->getBaseInfo().course_id : QString();
        reportClassroomEvent(11, courseId);
        showClosingBox(QStringLiteral("IDS_TIP"), msg, -1);
    });
    // The class's running gadgets; only from this answer on can gadgets be opened.
    connect(courses, &PWyxBaseRequest::sigRequestFinished, this, [this](WYXHttp::FinishData data) {
        if (data.uuid.isNull() || data.uuid != m_classToolRequestUuid || !data.success)
            return;
        m_classToolRequestUuid = QUuid();
        GadgetsManager::getInstance()->setInitialState(data.data.value<WYXHttp::RspCourseTool>());
    });
    connect(courses, &PWyxBaseRequest::sigRequestFinished, this, [this](WYXHttp::FinishData data) {
        if (data.uuid.isNull() || data.uuid != m_finishRequestUuid)
            return;
        m_finishRequestUuid = QUuid();
        if (data.success) {
            reportClassOverOnce();
            OnClassOver();
        } else {
            showToastWidget(data.msg, 3000);
        }
    });
}

// Without a current course just the uid is set, and the other fields keep the values the caller's
// object came with.
void ClassroomWindow::FillJoinParams(MultiSdk::JoinParameters &params) const
{
    const auto login = PLoginManager::getInstance()->getInfo();
    params.uid = uint(login.uid);
    if (!m_currentCourse)
        return;
    const WYXHttp::CourseBaseInfo base = m_currentCourse->getBaseInfo();
    params.room_id = uint(base.room_id);
    params.course_id = base.course_id.toStdString();
    params.course_name = base.course_name.toStdString();
    params.room_data = m_currentCourse->getRoomData().toStdString();
    params.nick_name = (login.nick_name.isEmpty() ? login.phone : login.nick_name).toStdString();
    params.flag_a = 1;
    params.flag_b = 0;
    params.reserved.clear();
    const WYXHttp::GroupInfo group = m_currentCourse->getCourseUserInfo();
    params.group_id = uint(group.group_id);
    params.group_name = group.group_name.toStdString();
}

// A zero result ends the work here, and the outcome of the connection arrives in OnConnectNotify.
// Any other result is final: it gets no retry, and the box closes the window.
void ClassroomWindow::joinRoom()
{
    if (!m_zoneFrame) {
        LOG_WARNING(QStringLiteral("no room object, the class is not joined"));
        return;
    }
    MultiSdk::JoinParameters params;
    FillJoinParams(params);
    const int result = m_zoneFrame->join_room(&params);
    LOG_INFO(QStringLiteral("join_room:room_id=%1,result=%2").arg(params.room_id).arg(result));
    if (result == 0)
        return;
    reportClassroomEvent(4, QString());
    m_zoneFrame->leave_room();
    showClosingBox(QStringLiteral("IDS_TIP"), tr_("IDS_ENTER_CLASSROOM_FAILED"), -1);
}

// Confirming the box closes the window. A step of 0 or more is reported at that moment, not when
// the box appears; -1 reports nothing. The guarded pointer covers a window destroyed while the box
// is open.
void ClassroomWindow::showClosingBox(const QString &titleId, const QString &text, int step)
{
    QPointer<ClassroomWindow> self(this);
    ShowCustomMsgBox(
        this, Locale::GetInstance().GetStringFromID(titleId), text,
        [self, step] {
            if (!self)
                return;
            if (step >= 0)
                self->reportClassroomEvent(step, QString());
            self->close();
        },
        {}, 1);
}

// Allows one retry before giving up. With the count at 0, result 107 starts the timer; a second
// later the count is 1 and Rejoin runs. If that join fails too, 1 is no longer below the limit, so
// the room is left and the closing box appears. Success puts the count back to 0.
void ClassroomWindow::OnConnectNotify(uint result)
{
    LOG_INFO(QStringLiteral("result=%1,retry=%2").arg(result).arg(m_connectRetryCount));
    if (result == 0) {
        m_connectRetryCount = 0;
        if (m_zoneFrame) {
            MultiSdk::UserInfo local;
            m_zoneFrame->get_local_user(&local);
        }
        return;
    }
    if (m_connectRetryCount < 1) {
        if (result == kRoomNotReady) {
            m_connectRetryTimer->start();
        } else {
            ++m_connectRetryCount;
            Rejoin();
        }
        return;
    }
    // Must come before LeaveRoom: with an empty course id the report asks PCourseManager for the
    // current one, and LeaveRoom uninitializes that manager.
    reportClassroomEvent(11, QString());
    LeaveRoom();
    showClosingBox(QStringLiteral("IDS_TIP"),
                   tr_("IDS_ENTER_CLASSROOM_FAILED") + QStringLiteral(", ") + ZoneFrameWrapper::GetErrorString(result),
                   -1);
}

// The drop itself uses up the retry: the count is now at least 1, so a failed connect after this
// rejoin ends in the closing box.
void ClassroomWindow::OnDisconnectNotify()
{
    ++m_connectRetryCount;
    Rejoin();
}

// Code 0 announces that reconnecting has begun, any other value that it succeeded. Only success
// resets state, and unlike Rejoin it neither leaves the room nor requests a new connection.
void ClassroomWindow::OnReconnectNotify(qulonglong notify_code)
{
    LOG_INFO(QStringLiteral("notify_code=%1").arg(notify_code));
    showToastWidget(tr_(notify_code == 0 ? "IDS_RECONNECTING" : "IDS_RECONNECT_SUCCEED"), 1000);
    if (notify_code == 0 || isReplay())
        return;
    // Back in the room: its full state follows, as on a join, and the board is rebuilt from it
    // rather than laid over what the window still shows.
    PKTeamMap::instance().clear();
    // Who is present comes again as well; the likes' quota went with the users, so it is asked
    // for again as on a join.
    PUserManager::getInstance()->uninitialize();
    PUserManager::getInstance()->requestPraise();
    ProcessCameraViewRebuild();
    if (m_canvas)
        m_canvas->ClearCanvas();
}

// Tears the room down and requests a new connection; joining again waits for the answer handled in
// connectRoomSignals. A window that is no longer current must stop at the check, because LeaveRoom
// resets managers shared through getInstance and would wipe state the current window relies on.
void ClassroomWindow::Rejoin()
{
    if (currentWindow() != this)
        return;
    PKTeamMap::instance().clear();
    LeaveRoom();
    // The mask goes up before PrepareRebuild so that the canvas is not seen coming apart. Its
    // first showing runs a nested event loop, so other events can be handled before the next line.
    ShowRebuildMask();
    if (m_canvas)
        m_canvas->PrepareRebuild();
    const QString courseId = m_currentCourse ? m_currentCourse->getBaseInfo().course_id : QString();
    m_roomConnectUuid = PCourseManager::getInstance()->requestRoomConnect(courseId, QString());
    LOG_INFO(QStringLiteral("course_id=%1,uuid=%2").arg(courseId, m_roomConnectUuid.toString()));
}

// Covers everything below the title bar. The first call builds the mask and returns after its
// fade-in; later calls reuse it, refit it to the window and raise it without a fade.
void ClassroomWindow::ShowRebuildMask()
{
    if (!m_rebuildMask) {
        auto *mask = new QFrame(this);
        mask->setObjectName(QStringLiteral("RebuildMask"));
        // Opaque even where no style sheet paints it: the canvas below is being torn down.
        mask->setAutoFillBackground(true);
        auto *effect = new QGraphicsOpacityEffect(mask);
        effect->setOpacity(0.0);
        mask->setGraphicsEffect(effect);
        auto *gif = new QLabel(mask);
        gif->setFixedSize(48, 48);
        // QLabel does not take ownership of a movie, so the label is also made its parent.
        auto *movie = new QMovie(QStringLiteral(":/Image/Main/ReloadIcon.gif"), QByteArray(), gif);
        gif->setMovie(movie);
        movie->start();
        auto *text = new QLabel(tr_("IDS_REBUILD_TEXT"), mask);
        text->setObjectName(QStringLiteral("RebuildText"));
        text->setTextFormat(Qt::PlainText);
        auto *layout = new QVBoxLayout(mask);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(30);
        layout->addStretch();
        layout->addWidget(gif, 0, Qt::AlignHCenter);
        layout->addWidget(text, 0, Qt::AlignHCenter);
        layout->addStretch();
        m_rebuildMask = mask;
        m_rebuildMaskText = text;
        m_rebuildMaskGif = gif;
        const int top = m_titleBar ? m_titleBar->height() : 26;
        mask->setGeometry(0, top, width(), height() - top);
        mask->show();
        mask->raise();
        auto *fade = new QPropertyAnimation(effect, "opacity", mask);
        fade->setDuration(250);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        // The loop lets the fade run while this method waits. It ends after about 250 ms, or at
        // 500 ms if the fade has not finished by then.
        QEventLoop wait;
        connect(fade, &QAbstractAnimation::finished, &wait, &QEventLoop::quit);
        // Never longer than the fade itself: its animation stalls when another window's render
        // loop drives the animations and stops drawing, and it goes if the mask goes.
        QTimer::singleShot(2 * fade->duration(), &wait, &QEventLoop::quit);
        // The animation deletes itself once stopped and the effect goes with the mask, so both are
        // touched after the loop only if they still exist. The final opacity of 1.0 completes a
        // fade that was cut short.
        QPointer<QPropertyAnimation> running(fade);
        QPointer<QGraphicsOpacityEffect> shown(effect);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        wait.exec();
        if (running)
            running->stop();
        if (shown)
            shown->setOpacity(1.0);
    }
    if (!m_rebuildMask)
        return;
    const int top = m_titleBar ? m_titleBar->height() : 26;
    m_rebuildMask->setGeometry(0, top, width(), height() - top);
    m_rebuildMask->show();
    m_rebuildMask->raise();
}

void ClassroomWindow::ProcessCameraViewRebuild()
{
    // createPeerViewList replaces the strip at its old place, or below the title bar.
    createPeerViewList();
}

// Clears the shared state tied to the room but keeps the room object, so joinRoom can use it
// again. It can run twice in a row, as when the connect after a Rejoin fails.
void ClassroomWindow::LeaveRoom()
{
    if (PCourseManager::getInstance()->isCurrentCourseReplay()) {
        WYXHttp::EventData event;
        event.event_id = 10052;
        PClientManager::getInstance()->reportEvent(event);
    }
    if (m_zoneFrame)
        m_zoneFrame->leave_room();
    PUserManager::getInstance()->uninitialize();
    PCourseManager::getInstance()->uninitialize();
    PStageManager::getInstance()->uninitialize();
    if (m_peerViewList) {
        // Nulling the pointer lets a repeated call skip the deletion, and makes InitSize count a
        // camera height of 0 until a new strip exists.
        m_contentLayout->removeWidget(m_peerViewList);
        delete m_peerViewList;
        m_peerViewList = nullptr;
    }
}

void ClassroomWindow::OnKickoutNotify(uint uid)
{
    const uint local = uint(PLoginManager::getInstance()->getInfo().uid);
    if (uid != local) {
        // Only a notice about this user removes this user.
        LOG_INFO(QStringLiteral("kick out of another participant ignored:uid=%1,local=%2").arg(uid).arg(local));
        return;
    }
    reportClassroomEvent(6, QString());
    LeaveRoom();
    showClosingBox(QStringLiteral("IDS_TIP"), tr_("IDS_KICKED_OUT_ROOM"), -1);
}

// Codes 100 to 110 inclusive end the session, with step 7 reported once the box is confirmed.
// Others, such as 111, only raise a toast and the window stays open.
void ClassroomWindow::OnError(uint code)
{
    const QString text = ZoneFrameWrapper::GetErrorString(code);
    LOG_WARNING(QStringLiteral("Server return error: %1 detail: %2").arg(code).arg(text));
    if (code >= 100 && code <= 110)
        showClosingBox(QStringLiteral("IDS_TIP"), text, 7);
    else
        showToastWidget(text, 3000);
}

void ClassroomWindow::OnLockNotify()
{
    reportClassroomEvent(8, QString());
    LeaveRoom();
    showClosingBox(QStringLiteral("IDS_TIP"), tr_("IDS_ROOM_LOCKED"), -1);
}

// A successful finish request and the room's class-over signal both lead here. For a teacher the
// first one reports and sets the flag, and the second returns early.
void ClassroomWindow::reportClassOverOnce()
{
    // The flag is set for a teacher only; it holds after the room was left and the role is gone.
    if (m_classOverReported)
        return;
    if (m_zoneFrameWrapper->IsLocalTeacher())
        m_classOverReported = true;
    reportClassroomEvent(3, QString());
}

void ClassroomWindow::OnRoomClassOver()
{
    reportClassOverOnce();
    OnClassOver();
}

// Sends the request only. The class ends when the answer carrying this uuid succeeds; a failure
// shows a toast and leaves the room joined.
void ClassroomWindow::OnFinishClass()
{
    const QString courseId = m_currentCourse ? m_currentCourse->getBaseInfo().course_id : QString();
    m_finishRequestUuid = PCourseManager::getInstance()->requestFinishCourse(courseId);
}

// The H5 contexts are closed while the room is still joined, and a running local recording is
// stopped before the box is shown.
void ClassroomWindow::OnClassOver()
{
    if (m_canvas)
        m_canvas->CloseH5Contexts();
    LeaveRoom();
    if (m_localRecord && m_localRecord->isRecording())
        stopLocalRecordImp(QStringLiteral("class over"));
    showClosingBox(QStringLiteral("IDS_TIP"), tr_("IDS_CLASS_END"), -1);
    emit signal_endClass();
}

} // namespace KX
