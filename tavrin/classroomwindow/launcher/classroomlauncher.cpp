/*
 * Takes a launch request through the course manager's answers to an open classroom window. The
 * launch methods send a request and keep its id, and the slots act when an answer carries one of
 * those ids. A course-info answer goes back into launch(), a room-connect answer opens the live
 * window, and a record answer is checked before a replay opens. The pending course blocks further
 * launches until its answer or error arrives.
 */
#include "classroomlauncher.h"

#include "classroomwindow.h"
#include "klocale.h"
#include "nicknamevalidator.h"
#include "pclientmanager.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "ploginmanager.h"
#include "pusermanager.h"
#include "wyxlog.h"

namespace KX {
namespace {
// A null course gives an empty id, so callers can compare ids without testing the pointer.
QString courseIdOf(const QSharedPointer<PCourse> &course)
{
    return course ? course->getBaseInfo().course_id : QString();
}

QString openCourseId(ClassroomWindow *window)
{
    return window ? courseIdOf(window->GetCourse()) : QString();
}

QString text(const char *id) { return Locale::GetInstance().GetStringFromID(QLatin1String(id)); }
} // namespace

ClassroomLauncher::ClassroomLauncher(QObject *parent) : QObject(parent)
{
    PCourseManager *courses = PCourseManager::getInstance();
    connect(courses, &PCourseManager::sigCourseRequestOk, this, &ClassroomLauncher::slotCourseRequestOk);
    connect(courses, &PCourseManager::sigCourseRequestError, this, &ClassroomLauncher::slotCourseRequestError);
    connect(courses, &PCourseManager::sigCourseWithInfoOk, this, &ClassroomLauncher::slotCourseWithInfoOk);
}

bool ClassroomLauncher::checkLocalNickname()
{
    return NickNameValidator::isValidNickName(PLoginManager::getInstance()->getInfo().nick_name, false);
}

bool ClassroomLauncher::currentCourseMatchesLocalUser()
{
    ClassroomWindow *window = ClassroomWindow::currentWindow();
    if (!window || window->isReplay() || !window->GetCourse())
        return false;
    // The open class is the user's own while the user sits in its room as a member of the class;
    // an observer only looks on.
    return PUserManager::getInstance()->isLocalClassMember();
}

// A stored course with an empty id does not count as pending and so does not block the next
// launch.
bool ClassroomLauncher::isPending() const { return m_pendingCourse && !courseIdOf(m_pendingCourse).isEmpty(); }

bool ClassroomLauncher::activateIfCourseOpen(const QString &courseId)
{
    ClassroomWindow *window = ClassroomWindow::currentWindow();
    if (!window || openCourseId(window) != courseId)
        return false;
    window->show();
    window->activateWindow();
    return true;
}

ClassroomLauncher::LaunchResult ClassroomLauncher::launch(QSharedPointer<PCourse> course, WYXHttp::EnterRoomType type)
{
    WYX::AutoTimer timer(QLatin1String(Q_FUNC_INFO), QLatin1String(__FILE__), QString::number(__LINE__));
    if (isPending())
        return LAUNCH_PENDING;
    if (activateIfCourseOpen(courseIdOf(course)))
        return LAUNCH_ALREADY_OPEN;
    // Checked after the already-open test, so a user can return to an open class whatever the
    // name, and before the close below, so a refusal leaves the current window alone.
    if (m_nameCheckEnabled && !checkLocalNickname()) {
        emit sigCheckNameRejected(course);
        return LAUNCH_NAME_REJECTED;
    }
    if (ClassroomWindow *window = ClassroomWindow::currentWindow())
        window->close();
    m_pendingCourse = course;
    m_enterType = type;
    // endPending() resets m_enterType once the answer is in; this copy stays for lastEnterType().
    m_lastEnterType = type;
    const QString code = course ? course->getBaseInfo().course_invitation_code : QString();
    m_roomConnectUuid = PCourseManager::getInstance()->requestRoomConnect(courseIdOf(course), code);
    LOG_INFO(QStringLiteral("m_roomConnectUuid=%1").arg(m_roomConnectUuid.toString()));
    return LAUNCH_STARTED;
}

ClassroomLauncher::LaunchResult ClassroomLauncher::launchReplay(QSharedPointer<PCourse> course)
{
    WYX::AutoTimer timer(QLatin1String(Q_FUNC_INFO), QLatin1String(__FILE__), QString::number(__LINE__));
    if (isPending())
        return LAUNCH_PENDING;
    if (ClassroomWindow *window = ClassroomWindow::currentWindow())
        window->close();
    // A later request overwrites this id, and an answer to the earlier one is then ignored.
    m_recordInfoUuid = PCourseManager::getInstance()->requestRecordInfo(courseIdOf(course));
    return LAUNCH_STARTED;
}

ClassroomLauncher::LaunchResult ClassroomLauncher::launchByCourseId(const QString &courseId)
{
    if (isPending())
        return LAUNCH_PENDING;
    if (activateIfCourseOpen(courseId))
        return LAUNCH_ALREADY_OPEN;
    if (ClassroomWindow *window = ClassroomWindow::currentWindow())
        window->close();
    // Fetches just the course data; slotCourseWithInfoOk() hands it to launch(), which repeats the
    // checks and asks for the room.
    m_courseInfoUuid = PCourseManager::getInstance()->requestCourseInfo(courseId);
    return LAUNCH_STARTED;
}

void ClassroomLauncher::slotCourseRequestOk(const QUuid &id, QVariant)
{
    // Only the answer of our own room-connect request ends the pending launch: an answer to a
    // request of another part of the program must not let a second launch through meanwhile.
    if (id.isNull() || id != m_roomConnectUuid)
        return;
    LOG_INFO(QStringLiteral("m_roomConnectUuid=%1").arg(m_roomConnectUuid.toString()));
    // Copied first because endPending() sets m_enterType back to the default, which would suppress
    // the event below.
    const WYXHttp::EnterRoomType type = m_enterType;
    endPending();
    // The pending course is already dropped here; the window gets the course the manager holds as
    // current.
    ClassroomWindow::OpenForCourse(PCourseManager::getInstance()->getCurrentCourse(), ClassModeLive);
    if (type != WYXHttp::ENTER_ROOM_DEFAULT) {
        WYXHttp::EventData event;
        event.event_id = 10057;
        // The enter type travels as the character of that code, not as its digits.
        event.param1 = QString(QChar(ushort(type)));
        PClientManager::getInstance()->reportEvent(event);
    }
}

void ClassroomLauncher::endPending()
{
    m_pendingCourse.reset();
    m_enterType = WYXHttp::ENTER_ROOM_DEFAULT;
}

void ClassroomLauncher::slotCourseRequestError(const QUuid &id, int, QString msg)
{
    // The stored ids start out null, so a null id would match a request that was never sent.
    if (id.isNull())
        return;
    if (id == m_roomConnectUuid) {
        endPending();
        emit enterRoomRejected(msg);
    }
    if (id == m_courseInfoUuid)
        emit fetchCourseInfoNetError();
    if (id == m_recordInfoUuid) {
        emit enterReplayRejected(msg);
        m_pendingCourse.reset();
    }
}

void ClassroomLauncher::slotCourseWithInfoOk(const QUuid &id, QSharedPointer<PCourse> course)
{
    if (id.isNull())
        return;
    // The default entry type means that a launch by course id reports no enter event. The result
    // is dropped, but a refused name still reaches the owner through sigCheckNameRejected.
    if (id == m_courseInfoUuid)
        launch(course, WYXHttp::ENTER_ROOM_DEFAULT);
    else if (id == m_recordInfoUuid)
        onGetRecordInfoReply(course);
}

void ClassroomLauncher::onGetRecordInfoReply(QSharedPointer<PCourse> course)
{
    if (!course) {
        LOG_INFO(QStringLiteral("\"course is null\"=%1").arg(true));
        return;
    }
    // Set while the outcome is decided, so that a slot called directly by enterReplayRejected
    // finds isPending() true and cannot start another launch. It is reset at the end on each path
    // from here.
    m_pendingCourse = course;
    const auto record = course->getRecordInfo();
    // launchReplay() has already closed the window that was current then, so one found here
    // outlived that call or was opened after it.
    ClassroomWindow *window = ClassroomWindow::currentWindow();
    // The status is tested before the address: with any status other than 1 the user is told that
    // no replay is set, even if an address exists.
    if (record.record_status != 1) {
        emit enterReplayRejected(text("IDS_COURSE_REPLAY_NOT_SET"));
    } else if (record.record_url.isEmpty()) {
        emit enterReplayRejected(text("IDS_COURSE_REPLAY_NOT_READY"));
    } else if (!window) {
        ClassroomWindow::OpenForCourse(course, ClassModeReplay);
    } else if (window->isReplay()) {
        if (openCourseId(window) == courseIdOf(course)) {
            window->show();
            window->activateWindow();
        } else {
            // The next replay opens once the old window object is gone.
            connect(window, &QObject::destroyed, this,
                    [course] { ClassroomWindow::OpenForCourse(course, ClassModeReplay); });
            window->close();
        }
    } else if (openCourseId(window) == courseIdOf(course)) {
        // The live class of this same course is open: it is brought back in its normal size and no
        // replay is opened.
        window->hide();
        window->showNormal();
    } else {
        // A live class of another course is not closed for a replay; the user is asked to leave it
        // first.
        emit enterReplayRejected(text("IDS_PLEASE_LEAVE_CLASS"));
    }
    m_pendingCourse.reset();
}

} // namespace KX
