// The course paths of the demo service: a course's record, entering its room and fetching a
// replay's record.
#include "demoapi.h"
#include "demoroomticket.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
constexpr int kNoSuchCourse = 1101;
constexpr int kCourseOver = 1102;
constexpr int kNoRoomTicket = 1103;
constexpr int kCourseOverStatus = 3;
constexpr int kRunningStatus = 1;
// The room's identity codes.
constexpr int kObserver = 3;
constexpr int kStudent = 6;
constexpr int kTeacher = 9;

QJsonObject baseOf(const QJsonObject &course) { return course.value(QStringLiteral("course_base_info")).toObject(); }

// A course as the service answers it: with its clock, from which the classroom counts the class's
// time since its start. The demo's courses have no planned start, so a class its host has not
// begun yet goes without (its time then counts from the entry).
QJsonObject withServerTime(QJsonObject course)
{
    QJsonObject base = baseOf(course);
    if (base.value(QStringLiteral("course_time")).toDouble() <= 0
        && base.value(QStringLiteral("course_real_time")).toDouble() <= 0)
        return course;
    base.insert(QStringLiteral("server_time"), double(QDateTime::currentSecsSinceEpoch()));
    course.insert(QStringLiteral("course_base_info"), base);
    return course;
}
} // namespace

void DemoApi::addCourse()
{
    // A course of the scenario by its id, or by its invitation code when the id is empty.
    const auto findCourse = [this](const QJsonObject &body, QJsonObject *found, bool *monitored = nullptr) {
        const QString id = body.value(QStringLiteral("course_id")).toString();
        const QString code = body.value(QStringLiteral("invitation_code")).toString();
        for (const QJsonValue &value : m_scenario.item(QStringLiteral("courses")).toArray()) {
            const QJsonObject base = baseOf(value.toObject());
            const bool match = id.isEmpty() ? (!code.isEmpty() && base.value(QStringLiteral("course_invitation_code")).toString() == code)
                                            : base.value(QStringLiteral("course_id")).toString() == id;
            if (match) {
                *found = withServerTime(value.toObject());
                if (monitored)
                    *monitored = false;
                return true;
            }
        }
        // A running course of the organisation that a supervisor may enter by its id.
        for (const QJsonValue &value : m_scenario.item(QStringLiteral("monitored_courses")).toArray()) {
            QJsonObject base = value.toObject();
            if (id.isEmpty() || base.value(QStringLiteral("course_id")).toString() != id)
                continue;
            base.insert(QStringLiteral("course_status"), kRunningStatus);
            if (!base.contains(QStringLiteral("course_name")))
                base.insert(QStringLiteral("course_name"), base.value(QStringLiteral("host_name")).toString() + QStringLiteral("的会议"));
            *found = withServerTime(QJsonObject{{QStringLiteral("course_base_info"), base}});
            if (monitored)
                *monitored = true;
            return true;
        }
        return false;
    };

    addRoute("/course/info", true, [findCourse](const Call &c) {
        QJsonObject course;
        if (c.body.value(QStringLiteral("course_id")).toString().isEmpty() || !findCourse(c.body, &course))
            return Result::fail(kNoSuchCourse, QStringLiteral("会议不存在"));
        Result r;
        r.data = QJsonObject{{QStringLiteral("course_info"), course}};
        return r;
    });

    addRoute("/course/room/connect", true, [this, findCourse](const Call &c) {
        QJsonObject course;
        bool monitored = false;
        if (!findCourse(c.body, &course, &monitored))
            return Result::fail(kNoSuchCourse, QStringLiteral("会议不存在"));
        const QJsonObject base = baseOf(course);
        if (base.value(QStringLiteral("course_status")).toInt() == kCourseOverStatus)
            return Result::fail(kCourseOver, QStringLiteral("会议已结束"));
        const QJsonObject account = accountOf(c);
        const QJsonValue uid = account.value(QStringLiteral("uid"));
        // The host teaches; a supervisor who entered a monitored course looks on; everybody
        // else is a student of the course.
        const int identity = monitored ? kObserver
                             : base.value(QStringLiteral("host_uid")).toInt() == uid.toInt() ? kTeacher
                                                                                              : kStudent;
        if (!m_roomTickets || !m_roomTickets->isOpen())
            return Result::fail(kNoRoomTicket, QStringLiteral("房间不可用"));
        // The room data is the room server's ticket: the room admits the uid with the identity
        // it names, and the demo's classes let everybody chat until the teacher says otherwise.
        const QByteArray ticket = m_roomTickets->sign(quint32(base.value(QStringLiteral("room_id")).toDouble()),
                                                      quint32(uid.toDouble()), identity, true);
        Result r;
        r.data = QJsonObject{{QStringLiteral("course_info"), course},
                             {QStringLiteral("room_info"), QJsonObject{{QStringLiteral("data"), QString::fromUtf8(ticket)}}},
                             {QStringLiteral("user_info"), QJsonObject()}};
        return r;
    });
    addRoute("/course/record/info", true, [findCourse](const Call &c) {
        QJsonObject course;
        if (!findCourse(c.body, &course))
            return Result::fail(kNoSuchCourse, QStringLiteral("会议不存在"));
        Result r;
        r.data = QJsonObject{{QStringLiteral("course_info"), course}};
        return r;
    });
}
