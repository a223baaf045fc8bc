/*
 * Holds one course's state and turns service JSON into it. The three Info update methods each
 * replace one part from its own JSON object and share isEmptyObject as a guard, while the setters
 * change single values. None of these functions emits sigDataChagned; that is left to the code
 * that applies an update.
 */
#include "pcourse.h"

#include "wyxlog.h"

namespace {
bool isEmptyObject(const QJsonObject &obj)
{
    // QJsonValue::toObject() yields an empty object for a missing key, so a reply without a
    // section leaves the former values standing.
    if (!obj.isEmpty())
        return false;
    LOG_WARNING(QStringLiteral("obj is empty"));
    return true;
}

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

void PCourse::Info::updateCourseInfo(const QJsonObject &obj)
{
    if (isEmptyObject(obj))
        return;
    // The id from setCourseId lies in this part too, so it is overwritten along with the rest.
    course_info = WYXHttp::CourseInfo::fromJson(obj);
}

void PCourse::Info::updateCourseUserInfo(const QJsonObject &obj)
{
    if (isEmptyObject(obj))
        return;
    course_user_info = WYXHttp::GroupInfo::fromJson(obj);
}

void PCourse::Info::updateRoomInfo(const QJsonObject &obj)
{
    if (isEmptyObject(obj))
        return;
    room_data = WYXHttp::RoomInfo::fromJson(obj).data;
}

bool PCourse::Info::isGroupCourse() const { return course_info.courseBaseInfo.course_type == 3; }

int PCourse::Info::getStudentStageCount() const
{
    const int stages = course_info.courseConfigInfo.stage_count;
    // A stage_count of 7 gives 6 student seats and 2 gives 1; 1, 0 or a negative count gives 0.
    return stages >= 2 ? stages - 1 : 0;
}

PCourse::PCourse(QObject *parent) : QObject(parent) {}

void PCourse::setCourseId(const QString &id)
{
    if (m_info.course_info.courseBaseInfo.course_id != id)
        m_info.course_info.courseBaseInfo.course_id = id;
}

void PCourse::setCurrentCourseEnterType(bool live)
{
    // Logged before the assignment so that the line shows the new value beside the old one.
    LOG_INFO(QStringLiteral("isRealtimeCourse=%1").arg(boolText(live)) + QLatin1Char(',')
             + QStringLiteral("m_info.isRealtimeCourse=%1").arg(boolText(m_info.isRealtimeCourse)));
    m_info.isRealtimeCourse = live;
}

void PCourse::setCurrentReplaySpeed(float speed)
{
    LOG_INFO(QStringLiteral("speed=%1").arg(speed) + QLatin1Char(',')
             + QStringLiteral("m_info.replay_speed=%1").arg(m_info.replay_speed));
    m_info.replay_speed = speed;
}

void PCourse::setRoomMicOpenState(bool on)
{
    LOG_INFO(QStringLiteral("on=%1").arg(boolText(on)) + QLatin1Char(',')
             + QStringLiteral("m_info.openAllMicState=%1").arg(boolText(m_info.openAllMicState)));
    m_info.openAllMicState = on;
}

QString PCourse::toLogString() const { return m_info.course_info.courseBaseInfo.toLogString(); }
