/*
 * Holds one course list in a frame and joins it to what makes it reload: a direct call, a short
 * delay timer or the system resuming. Entering by code goes to the list unless a classroom window
 * is open, in which case the result is sent out through PSignalMiddleware. Creating a quick
 * meeting is a request with a later reply: its id is kept and compared in both reply slots, and
 * the list's trial entrance is disabled until one of them matches.
 */
#include "scheduleviewv2.h"

#include "appstatuslistener.h"
#include "classroomlauncher.h"
#include "classroomwindow.h"
#include "courselistfuturewidget.h"
#include "courselisthistorywidget.h"
#include "klocale.h"
#include "mainwindow.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "psignalmiddleware.h"
#include "supervisionwindow.h"
#include "toastwidget.h"

#include <QTimer>
#include <QVBoxLayout>

namespace KX {

ScheduleViewV2::ScheduleViewV2(int listType, QWidget *parent) : QFrame(parent)
{
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(200);
    m_statusListener = AppStatusListener::Create(this);
    setObjectName(QStringLiteral("ScheduleView"));
    if (listType == 1)
        m_listWidget = new CourseListHistoryWidget(this);
    else
        m_listWidget = new CourseListFutureWidget(this);
    connect(m_listWidget, &CourseListBaseWidget::sigTreeRefreshDone, this, &ScheduleViewV2::sigTreeRefreshDone);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(18);
    layout->setSpacing(0);
    layout->addWidget(m_listWidget);

    connect(m_refreshTimer, &QTimer::timeout, this, &ScheduleViewV2::onRefreshTimeout);
    PCourseManager *courses = PCourseManager::getInstance();
    connect(courses, &PCourseManager::sigCourseWithInfoOk, this, &ScheduleViewV2::slotCourseWithInfoOk);
    connect(courses, &PCourseManager::sigCourseRequestError, this, &ScheduleViewV2::slotCourseRequestError);
    if (m_statusListener)
        connect(m_statusListener, &AppStatusListener::systemResume, this, &ScheduleViewV2::refresh);
    connect(m_listWidget, &CourseListBaseWidget::openTrialEntrance, this, [this] { m_listWidget->setTryDisabled(false); });
    connect(m_listWidget, &CourseListBaseWidget::closeTrialEntrance, this, [this] { m_listWidget->setTryDisabled(true); });
}

void ScheduleViewV2::refresh()
{
    m_listWidget->refresh();
    // Cleared as soon as the call returns, without a wait for sigTreeRefreshDone.
    m_dirty = false;
}

// Calling this again during the 200 ms starts the wait over, so calls at 0, 100 and 150 ms lead to
// one refresh at about 350 ms.
void ScheduleViewV2::startDelayedRefresh() { m_refreshTimer->start(); }

void ScheduleViewV2::onRefreshTimeout()
{
    // The timer is not single-shot, so without the stop it would reload the list every 200 ms.
    m_refreshTimer->stop();
    refresh();
}

void ScheduleViewV2::enterByCode(QString code, bool replay)
{
    // A pasted "12 34" becomes "1234", so that it can equal course_id below.
    code.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
    ClassroomWindow *classroom = ClassroomWindow::currentWindow();
    if (!classroom) {
        m_listWidget->requestByCode(code);
        return;
    }
    const int signalId = replay ? PSignalMiddleware::SIG_OPEN_REPLAY_RESULT : PSignalMiddleware::SIG_ENTER_LIVE_COURSE_RESULT;
    const QSharedPointer<PCourse> course = classroom->GetCourse();
    // The user is already in the course asked for: the result goes out with an empty text and the
    // window is raised instead of entering again.
    if (course && course->getBaseInfo().course_id == code) {
        emit PSignalMiddleware::getInstance()->sigPublicSignal(signalId, QString());
        // Hiding and showing again brings the classroom to the front.
        classroom->hide();
        classroom->showNormal();
        return;
    }
    const Locale &locale = Locale::GetInstance();
    emit PSignalMiddleware::getInstance()->sigPublicSignal(
        signalId, locale.GetStringFromID(QStringLiteral("IDS_ALREADY_IN_CLASS")) + QLatin1Char(',')
                      + locale.GetStringFromID(QStringLiteral("IDS_PLEASE_LEAVE_CLASS")));
}

void ScheduleViewV2::createQuickMeeting()
{
    // Only a reply with this id is acted on; a second call replaces it, and the earlier reply is
    // then ignored.
    m_quickMeetingRequest = PCourseManager::getInstance()->requestCreateTrialCourse();
    m_listWidget->setTryDisabled(true);
}

void ScheduleViewV2::slotCourseWithInfoOk(const QUuid &id, QSharedPointer<PCourse> course)
{
    // PCourseManager is shared, so replies to other requests can arrive here. The null test
    // matters before the first quick meeting, when the stored id is itself null.
    if (id.isNull() || id != m_quickMeetingRequest)
        return;
    if (MainWindow *window = MainWindow::instance())
        window->EnterRoom(course, WYXHttp::ENTER_ROOM_DEFAULT);
    m_listWidget->setTryDisabled(false);
}

void ScheduleViewV2::slotCourseRequestError(const QUuid &id, int code, QString msg)
{
    Q_UNUSED(code)
    if (id.isNull() || id != m_quickMeetingRequest)
        return;
    ToastWidget::showToast(this, msg, 3000);
    m_listWidget->setTryDisabled(false);
}

void ScheduleViewV2::openSupervision()
{
    if (ClassroomLauncher::currentCourseMatchesLocalUser()) {
        ToastWidget::showToast(this, Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_PLEASE_LEAVE_CLASS")), 3000);
        return;
    }
    SupervisionWindow::showSupervisionWindow();
}

} // namespace KX
