/*
 * Takes a user's wish to enter a class or watch a replay through the server requests it needs.
 * Each launch method sends one request and stores its id; the course manager's answers reach every
 * listener, so the slots compare ids to find their own. A launch by course id first fetches the
 * course and then goes on through launch(), while a replay goes through onGetRecordInfoReply().
 * Both ways end in openForCourse(), which makes no window itself but emits classroomWindowMissing.
 * m_pendingCourse blocks further launches while a room request is out.
 */
#include "classroomlauncher.h"

#include "classroomwindow.h"
#include "klocale.h"
#include "nicknamevalidator.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "ploginmanager.h"
#include "wyxlog.h"

namespace KX {
namespace {
QString courseIdOf(const QSharedPointer<PCourse> &course)
{
    // A null course gives an empty id, so callers can compare ids without checking the pointer
    // first.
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
    if (!window || !window->GetCourse())
        return false;
    // The open class is the user's own when the user hosts it.
    return window->GetCourse()->getBaseInfo().host_uid == PLoginManager::getInstance()->getInfo().uid;
}

// A pending course without an id does not count, so it does not block the next launch.
bool ClassroomLauncher::isPending() const { return m_pendingCourse && !courseIdOf(m_pendingCourse).isEmpty(); }

// Brings the open window to the front if it holds this course. False means nothing was touched and
// the caller should go on launching.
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
    // Comes before the name check, so a user can return to a class already open whatever the
    // nickname is.
    if (activateIfCourseOpen(courseIdOf(course)))
        return LAUNCH_ALREADY_OPEN;
    // Checked before the old window is closed: a rejected name leaves the present class open.
    if (m_nameCheckEnabled && !checkLocalNickname()) {
        emit sigCheckNameRejected(course);
        return LAUNCH_NAME_REJECTED;
    }
    if (ClassroomWindow *window = ClassroomWindow::currentWindow())
        window->close();
    m_pendingCourse = course;
    m_enterType = type;
    // m_enterType goes back to the default once an answer comes; this copy keeps the type of the
    // last launch.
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
    // No pending course is set while this request is out. A second call replaces the id, and the
    // answer to the first one then matches nothing and is ignored.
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
    // The course is not marked pending here; if it were, the launch() that follows the answer
    // would return LAUNCH_PENDING.
    m_courseInfoUuid = PCourseManager::getInstance()->requestCourseInfo(courseId);
    return LAUNCH_STARTED;
}

void ClassroomLauncher::slotCourseRequestOk(const QUuid &id, QVariant)
{
    // The stored id is null before the first request, so without the null test an answer with a
    // null id would match it.
    if (!id.isNull() && id == m_roomConnectUuid) {
        LOG_INFO(QStringLiteral("m_roomConnectUuid=%1").arg(id.toString()));
        openForCourse(PCourseManager::getInstance()->getCurrentCourse(), false);
    }
    // Any successful answer ends the pending state, also one to another part's request.
    m_pendingCourse.reset();
    m_enterType = WYXHttp::ENTER_ROOM_DEFAULT;
}

void ClassroomLauncher::slotCourseRequestError(const QUuid &id, int, QString msg)
{
    if (id.isNull())
        return;
    // Unlike a success, an error ends the pending state only if it belongs to one of the
    // launcher's own requests.
    if (id == m_roomConnectUuid) {
        emit enterRoomRejected(msg);
        m_pendingCourse.reset();
        m_enterType = WYXHttp::ENTER_ROOM_DEFAULT;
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
    // launch() repeats its checks here, since a window may have opened or a launch begun while the
    // course was being fetched.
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
    // Blocks other launches while the reply is handled; each branch below reaches the reset at the
    // end.
    m_pendingCourse = course;
    const auto record = course->getRecordInfo();
    ClassroomWindow *window = ClassroomWindow::currentWindow();
    // The record is judged before the windows: a replay that is not set or has no address yet is
    // refused and no window is touched.
    if (record.record_status != 1) {
        emit enterReplayRejected(text("IDS_COURSE_REPLAY_NOT_SET"));
    } else if (record.record_url.isEmpty()) {
        emit enterReplayRejected(text("IDS_COURSE_REPLAY_NOT_READY"));
    } else if (!window) {
        openForCourse(course, true);
    } else if (window->isReplay()) {
        if (openCourseId(window) == courseIdOf(course)) {
            window->show();
            window->activateWindow();
        } else {
            // The next replay opens once the old window object is gone.
            connect(window, &QObject::destroyed, this, [this, course] { openForCourse(course, true); });
            window->close();
        }
    } else if (openCourseId(window) == courseIdOf(course)) {
        // The class itself is open live, so its window is brought back in normal size and no
        // replay starts.
        window->hide();
        window->showNormal();
    } else {
        // A live class of another course is not closed for a replay; the request is refused with a
        // message.
        emit enterReplayRejected(text("IDS_PLEASE_LEAVE_CLASS"));
    }
    // Safe for the delayed opening above, because its lambda holds its own reference to the
    // course.
    m_pendingCourse.reset();
}

void ClassroomLauncher::openForCourse(QSharedPointer<PCourse> course, bool replay)
{
    LOG_WARNING(QStringLiteral("ClassroomLauncher:no classroom window in this build,course_id=%1,replay=%2")
                 .arg(courseIdOf(course))
                 .arg(replay));
    emit classroomWindowMissing(course, replay);
}

} // namespace KX
