/*
 * Turns three kinds of background events into something the user sees or the replay needs: stage
 * rotation errors become toasts, the pushed course clock becomes a countdown badge for the
 * teacher, and the answer to a replay report yields the id for later reports. connectNotices ties
 * the slots to singletons that outlive a single event, so each slot first checks whether the event
 * concerns this window. The replay slot shares its request uuid, replay id and report time with
 * the code that sends the reports.
 */
#include "classroomwindow.h"

#include "classovernotificationwidget.h"
#include "finishdata.h"
#include "klocale.h"
#include "pcoursemanager.h"
#include "pstagemanager.h"
#include "pusermanager.h"
#include "pwebsocketmanager.h"
#include "wyxhttpcourse.h"
#include "wyxhttptool.h"
#include "wyxlog.h"

namespace KX {

ClassOverNotificationWidget *ClassroomWindow::classTimeWidget() const { return m_classTimeWidget.data(); }

void ClassroomWindow::connectNotices()
{
    connect(PStageManager::getInstance(), &PStageManager::sigRotateErrorHappend, this,
            &ClassroomWindow::onRotateErrorHappend);
    connect(PWebSocketManager::getInstance(), &PWebSocketManager::sigPushCounterDataChanged, this,
            &ClassroomWindow::onPushCounterDataChanged);
    connect(PCourseManager::getInstance(), &PWyxBaseRequest::sigRequestFinished, this,
            &ClassroomWindow::onRequestFinished);
}

void ClassroomWindow::onRotateErrorHappend(int type)
{
    const char *id = nullptr;
    // Types without a text leave id null, so they are logged with an empty error and show no
    // toast.
    if (type == 3)
        id = "IDS_LOCKED_MAX_STAGE_TOOLTIP";
    else if (type == 4 || type == 5)
        id = "IDS_LOCKED_MAX_ROTATE_STATE_TOOLTIP";
    const QString error =
        id ? Locale::GetInstance().GetStringFromID(QLatin1String(id)).arg(PStageManager::getInstance()->getStageCount())
           : QString();
    LOG_INFO(QStringLiteral("type=%1").arg(type) + QLatin1Char(',') + QStringLiteral("error=%1").arg(error));
    if (!error.isEmpty())
        showToastWidget(error, 3000);
}

void ClassroomWindow::onPushCounterDataChanged(WYXHttp::PushCounterData info)
{
    if (!PCourseManager::getInstance()->isCurrentCourse(info.course_id) || info.course_end_time <= 0)
        return;
    // Both times come from the server's message, which keeps a wrong local clock out of the
    // countdown. An end of 1000 with a server time of 940 leaves 60 seconds.
    const qint64 remaining = info.course_end_time - info.server_time;
    if (remaining <= 0 || !PUserManager::getInstance()->isLocalTeacher())
        return;
    // Far ends are no countdown; the badge only shows minutes and seconds anyway.
    const int seconds = int(qMin<qint64>(remaining, INT_MAX));
    // The badge is created once and then reused; a later push only corrects its remaining time and
    // brings it to the front again.
    if (!m_classTimeWidget)
        m_classTimeWidget = new ClassOverNotificationWidget(seconds, this);
    m_classTimeWidget->setRemainingSeconds(seconds);
    m_classTimeWidget->raise();
    m_classTimeWidget->show();
}

// The signal covers the course manager's other requests too, so the uuid picks out the answer to
// the last replay report. The null test comes first because two null uuids would be equal.
void ClassroomWindow::onRequestFinished(WYXHttp::FinishData data)
{
    // The tool list and card answers have their own handlers (classroomwindowroom.cpp, classroomwindowboard.cpp).
    if (data.uuid.isNull() || data.uuid != m_replayRequestUuid || !data.success)
        return;
    // Cleared so that the same answer is not taken twice.
    m_replayRequestUuid = QUuid();
    const WYXHttp::RspReplayReport answer = data.data.canConvert<WYXHttp::RspReplayReport>()
                                                ? data.data.value<WYXHttp::RspReplayReport>()
                                                : WYXHttp::RspReplayReport();
    m_replayId = answer.replay_id;
    // Restarts the interval that ReportReplayProgress measures.
    m_replayReportTime = QDateTime::currentDateTime();
}

} // namespace KX
