/*
 * Opens a classroom for a course and binds a course to the window, live or replay. Opening starts
 * the user and stage managers, then either hands the course to the window already open or builds,
 * shows and registers a new one. Binding first records the course in the shared course manager and
 * the log, then splits by the window's own mode: a replay goes on to its recording, a live class
 * joins the room.
 */
#include "classroomwindow.h"

#include "canvasview.h"

#include "classroomwindownotifier.h"
#include "classroomwndtitlebar.h"
#include "izoneframe.h"
#include "klocale.h"
#include "log.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "pcourseusermanager.h"
#include "psignalmiddleware.h"
#include "pstagemanager.h"
#include "pusermanager.h"
#include "wyxlog.h"

namespace KX {

void ClassroomWindow::OpenForCourse(QSharedPointer<PCourse> course, ClassMode mode)
{
    PUserManager::getInstance()->init();
    PStageManager::getInstance()->init();
    PCourseUserManager::getInstance()->requestStudents();
    // Sent before the window lookup, so a rejoin announces itself too; the signal id is the mode's
    // number plus 2.
    emit PSignalMiddleware::getInstance()->sigPublicSignal(int(mode) + 2, QVariant(QString()));

    if (ClassroomWindow *open = currentWindow()) {
        // A rejoin: the open window keeps its mode and widgets.
        open->SetCourse(course);
        return;
    }
    auto *window = new ClassroomWindow(mode, nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Set before show(), so the title is in place and the join or replay entry has been called
    // when the window appears.
    window->SetCourse(course);
    window->show();
    window->activateWindow();
    ClassroomWindowNotifier::getInstance()->watchWindow(window);
}

void ClassroomWindow::SetCourse(QSharedPointer<PCourse> course)
{
    // Stored even when null: the window then has no course, while the titles and the course
    // manager keep their former values.
    m_currentCourse = course;
    if (!course) {
        LOG_WARNING(QStringLiteral("course is null"));
        return;
    }
    const WYXHttp::CourseBaseInfo base = course->getBaseInfo();
    PCourseManager *courses = PCourseManager::getInstance();
    courses->setCurrentCourseId(base.course_id);
    courses->setCurrentCourseEnterType(m_classMode == ClassModeLive);
    courses->setCurrentReplaySpeed(1.0f);
    // Logs uploaded from now on say which class they come from.
    Log::GetInstance().SetOrderId(base.course_id);
    m_courseName = base.course_name;
    LOG_INFO(QStringLiteral("course_id=%1,mode=%2").arg(base.course_id).arg(int(m_classMode)));
    if (m_classMode == ClassModeReplay) {
        const QString title = m_courseName + QStringLiteral(" - ")
                              + Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_COURSE_REPLAY"));
        m_titleBar->setTitle(title);
        setWindowTitle(title);
        if (m_canvas)
            m_canvas->SetCourse(course);
        enterReplay();
        return;
    }
    QString title = m_courseName;
    if (!base.course_invitation_code.isEmpty())
        title += Locale::GetInstance()
                     .GetStringFromID(QStringLiteral("IDS_CLASSROOM_INVITE_CODE_TITLE"))
                     .arg(base.course_invitation_code);
    m_titleBar->setTitle(title);
    setWindowTitle(m_courseName);
    if (m_canvas)
        m_canvas->SetCourse(course);
    joinRoom();
    PUserManager::getInstance()->requestPraise();
    if (m_canvas)
        m_canvas->UpdateCourse(course);
    // Only a live class gets here; the replay branch has already returned.
    m_joinTime = QDateTime::currentDateTime();
}

uint ClassroomWindow::GetRoomId() const { return m_zoneFrame ? m_zoneFrame->get_room_id() : 0; }

} // namespace KX
