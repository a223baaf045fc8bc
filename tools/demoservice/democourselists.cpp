/*
 * Keeps the scenario's courses and its schedule in step while courses are listed, created, begun
 * and ended. Full records are stored in "courses", while "schedule" holds only ids grouped by
 * category, so a listing joins the two by course_id. A quick meeting enters both when it is
 * created. markHeld stamps the real start, from which control later derives the length before it
 * moves the id from the upcoming groups to the first finished page and pushes the record. JSON
 * values are copies, so a change counts only once setItem has stored it.
 */
#include "democourselists.h"

#include "demoapi.h"
#include "demopush.h"
#include "demoscenario.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>

namespace DemoCourseLists {

namespace {

// Searches in order and returns the first match. An empty object means there is none, which
// categories relies on to leave out ids without a record.
QJsonObject courseById(const DemoScenario &scenario, const QString &id)
{
    for (const QJsonValue &value : scenario.item(QStringLiteral("courses")).toArray()) {
        const QJsonObject course = value.toObject();
        if (course.value(QStringLiteral("course_base_info")).toObject().value(QStringLiteral("course_id")).toString() == id)
            return course;
    }
    return QJsonObject();
}

// Turns groups of ids into groups of full records, keeping the order of both. An id without a
// record is dropped, but its category stays, if need be with an empty list.
QJsonArray categories(const DemoScenario &scenario, const QJsonArray &groups)
{
    QJsonArray out;
    for (const QJsonValue &group : groups) {
        const QJsonObject g = group.toObject();
        QJsonArray courses;
        for (const QJsonValue &id : g.value(QStringLiteral("courses")).toArray()) {
            const QJsonObject course = courseById(scenario, id.toString());
            if (!course.isEmpty())
                courses.append(course);
        }
        out.append(QJsonObject{{QStringLiteral("category_name"), g.value(QStringLiteral("category_name"))},
                               {QStringLiteral("display_name"), g.value(QStringLiteral("display_name"))},
                               {QStringLiteral("course_list"), courses}});
    }
    return out;
}

// The values of course_status: quickMeeting starts a course as kRunning, control sets kOver, and
// markHeld leaves a course that is kOver alone.
constexpr int kRunning = 1;
constexpr int kOver = 3;
constexpr quint16 kCourseUpdateMessage = 164;
// Courses are shown in the organisation's time zone, UTC+08:00.
constexpr int kOrganisationUtcOffset = 8 * 3600;

QJsonObject baseOf(const QJsonObject &course) { return course.value(QStringLiteral("course_base_info")).toObject(); }

// A record without an id gives an empty string. Callers that search for an id from outside must
// therefore rule out an empty one first, or it would match such a record.
QString courseIdOf(const QJsonValue &course)
{
    return baseOf(course.toObject()).value(QStringLiteral("course_id")).toString();
}

// Takes the id out of every category of the list; true when it was there.
bool removeFromGroups(QJsonArray &groups, const QString &id)
{
    bool removed = false;
    for (int g = 0; g < groups.size(); ++g) {
        QJsonObject group = groups.at(g).toObject();
        QJsonArray ids = group.value(QStringLiteral("courses")).toArray();
        // Runs backwards because removeAt shifts the later entries down; going forwards would skip
        // the entry after each removal. Repeated ids all go.
        for (int i = ids.size() - 1; i >= 0; --i) {
            if (ids.at(i).toString() == id) {
                ids.removeAt(i);
                removed = true;
            }
        }
        // Both the ids and the group are copies and have to be put back. A category that loses its
        // last id stays in the list.
        group.insert(QStringLiteral("courses"), ids);
        groups.replace(g, group);
    }
    return removed;
}

// Only builds the record, with the scenario's account as host; the caller stores it. The number
// gives both the id and the room, so 3 makes "q-3" and room 6003. There is no course_real_time
// yet: markHeld adds it when the class is held.
QJsonObject quickMeeting(const DemoScenario &scenario, int number)
{
    const QJsonObject account = scenario.account();
    const QString nick = account.value(QStringLiteral("nick_name")).toString();
    // Seven digits, as the service's invitation codes are.
    const QString code = QString::number(QRandomGenerator::global()->bounded(1000000, 10000000));
    const QJsonObject base{
        {QStringLiteral("course_id"), QStringLiteral("q-%1").arg(number)},
        {QStringLiteral("room_id"), 6000 + number},
        {QStringLiteral("course_name"), QStringLiteral("%1的快速会议").arg(nick)},
        {QStringLiteral("course_time"), double(QDateTime::currentSecsSinceEpoch())},
        {QStringLiteral("course_duration"), 3600},
        {QStringLiteral("course_status"), kRunning},
        {QStringLiteral("host_uid"), account.value(QStringLiteral("uid"))},
        {QStringLiteral("host_name"), nick},
        {QStringLiteral("host_phone"), account.value(QStringLiteral("phone"))},
        {QStringLiteral("host_photo"), account.value(QStringLiteral("photo_url"))},
        {QStringLiteral("course_invitation_code"), code}};
    // Room on the stage for six students beside the host.
    return QJsonObject{{QStringLiteral("course_base_info"), base},
                       {QStringLiteral("course_config_info"), QJsonObject{{QStringLiteral("stage_count"), 7}}},
                       {QStringLiteral("course_record_info"),
                        QJsonObject{{QStringLiteral("record_status"), 0}, {QStringLiteral("record_url"), QString()}}}};
}

} // namespace

// The handlers hold the scenario by reference, so it must outlive the routes.
void addRoutes(DemoApi &api, DemoScenario &scenario)
{
    api.addRoute("/course/list", true, [&scenario](const DemoApi::Call &c) {
        const QJsonObject schedule = scenario.item(QStringLiteral("schedule")).toObject();
        const int type = c.body.value(QStringLiteral("type")).toInt();
        const int offset = c.body.value(QStringLiteral("offset")).toInt();
        DemoApi::Result r;
        // Upcoming courses come in one answer, whatever offset was asked for; -1 tells that no
        // page follows.
        if (type == 1) {
            r.data = QJsonObject{{QStringLiteral("offset"), -1}, {QStringLiteral("total_count"), 4},
                                 {QStringLiteral("category_list"),
                                  categories(scenario, schedule.value(QStringLiteral("upcoming")).toArray())}};
            return r;
        }
        // A missing type reads as 0 and ends here too.
        if (type != 2)
            return DemoApi::Result::fail(1, QStringLiteral("unknown list type"));
        // The offset of a finished page is the number of the page.
        const QJsonArray pages = schedule.value(QStringLiteral("finished_pages")).toArray();
        // Must come before pages.at(offset), which needs a valid index. A missing offset reads as
        // 0, the first page, and even that fails when there are no pages.
        if (offset < 0 || offset >= pages.size())
            return DemoApi::Result::fail(1, QStringLiteral("no such page"));
        // With three pages, offset 0 answers 1, offset 1 answers 2 and offset 2 answers -1.
        const int next = offset + 1 < pages.size() ? offset + 1 : -1;
        r.data = QJsonObject{{QStringLiteral("offset"), next}, {QStringLiteral("total_count"), 5},
                             {QStringLiteral("category_list"), categories(scenario, pages.at(offset).toArray())}};
        return r;
    });

    api.addRoute("/course/create", true, [&scenario](const DemoApi::Call &) {
        QJsonArray courses = scenario.item(QStringLiteral("courses")).toArray();
        // Finds the lowest free number: with "q-1" and "q-3" present it stops at 2. Since the room
        // number is derived from it as well, quick meetings with different ids get different
        // rooms.
        int number = 1;
        while (true) {
            const QString id = QStringLiteral("q-%1").arg(number);
            if (std::none_of(courses.begin(), courses.end(), [&](const QJsonValue &c) { return courseIdOf(c) == id; }))
                break;
            ++number;
        }
        const QJsonObject course = quickMeeting(scenario, number);
        courses.append(course);
        scenario.setItem(QStringLiteral("courses"), courses);

        QJsonObject schedule = scenario.item(QStringLiteral("schedule")).toObject();
        QJsonArray upcoming = schedule.value(QStringLiteral("upcoming")).toArray();
        // The meeting joins the first upcoming group, whatever that is called; a group named
        // "today" is made only when there are none.
        QJsonObject today = upcoming.isEmpty()
                                ? QJsonObject{{QStringLiteral("category_name"), QStringLiteral("today")},
                                              {QStringLiteral("display_name"), QStringLiteral("今天")}}
                                : upcoming.at(0).toObject();
        QJsonArray ids = today.value(QStringLiteral("courses")).toArray();
        // Put in front, so the newest meeting is listed first.
        ids.prepend(courseIdOf(course));
        today.insert(QStringLiteral("courses"), ids);
        if (upcoming.isEmpty())
            upcoming.append(today);
        else
            upcoming.replace(0, today);
        // The nested values are written back from the inside out: ids into the group, the group
        // into the list, the list into the schedule, the schedule into the scenario. Leaving out
        // one step would lose the change.
        schedule.insert(QStringLiteral("upcoming"), upcoming);
        scenario.setItem(QStringLiteral("schedule"), schedule);

        DemoApi::Result r;
        r.data = QJsonObject{{QStringLiteral("course_info"), course}};
        return r;
    });
}

// The result tells only whether the op belongs here; an unknown course also returns true, with the
// failure in the reply. The record and the schedule are stored before the push, so a client that
// asks for the list on receiving the message finds the course already moved.
bool control(const QByteArray &op, const QJsonObject &body, DemoScenario &scenario, DemoPush &push,
             DemoHttp::Reply *reply)
{
    if (op != "course/over")
        return false;
    const QString id = body.value(QStringLiteral("course_id")).toString();
    QJsonArray courses = scenario.item(QStringLiteral("courses")).toArray();
    int at = -1;
    // Stops at the first match. An empty id matches nothing and ends in the 404 reply.
    for (int i = 0; i < courses.size() && at < 0; ++i)
        if (!id.isEmpty() && courseIdOf(courses.at(i)) == id)
            at = i;
    if (at < 0) {
        *reply = DemoHttp::Reply::json(DemoHttp::envelope(404, QStringLiteral("no such course")), 404);
        return true;
    }
    QJsonObject course = courses.at(at).toObject();
    QJsonObject base = baseOf(course);
    base.insert(QStringLiteral("course_status"), kOver);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // A class that was held lasted from its start until now.
    const qint64 began = qint64(base.value(QStringLiteral("course_real_time")).toDouble());
    // A course that markHeld never stamped reads as 0 and gets no duration. One begun at 1000 and
    // ended at 4600 gets 3600; a start later than now gives 0 instead of a negative length.
    if (began > 0)
        base.insert(QStringLiteral("course_real_duration"), double(qMax<qint64>(0, now - began)));
    course.insert(QStringLiteral("course_base_info"), base);
    courses.replace(at, course);
    scenario.setItem(QStringLiteral("courses"), courses);

    QJsonObject schedule = scenario.item(QStringLiteral("schedule")).toObject();
    QJsonArray upcoming = schedule.value(QStringLiteral("upcoming")).toArray();
    // The id is added to the finished page only if it was taken from the upcoming groups, so
    // ending a course again does not list it twice. The call changes the local copy, which is
    // stored further down together with the pages.
    if (removeFromGroups(upcoming, id)) {
        QJsonArray pages = schedule.value(QStringLiteral("finished_pages")).toArray();
        QJsonArray first = pages.isEmpty() ? QJsonArray() : pages.at(0).toArray();
        // Finished courses are grouped by the day they were held (in the organisation's time zone,
        // as the program shows times): today's group, made when the first page does not begin with it.
        const QDate today = QDateTime::fromSecsSinceEpoch(now, Qt::OffsetFromUTC, kOrganisationUtcOffset).date();
        // At 20:00 UTC on 5 March it is already 6 March at UTC+08:00, so the group is "d0306". The
        // month and day are padded here, but not in the display name.
        const QString todayName = QStringLiteral("d") + today.toString(QStringLiteral("MMdd"));
        const bool haveToday = !first.isEmpty()
                               && first.at(0).toObject().value(QStringLiteral("category_name")).toString() == todayName;
        QJsonObject top = haveToday ? first.at(0).toObject()
                                    : QJsonObject{{QStringLiteral("category_name"), todayName},
                                                  {QStringLiteral("display_name"),
                                                   QStringLiteral("%1月%2日").arg(today.month()).arg(today.day())}};
        QJsonArray ids = top.value(QStringLiteral("courses")).toArray();
        ids.prepend(id);
        top.insert(QStringLiteral("courses"), ids);
        if (haveToday)
            first.replace(0, top);
        else
            first.prepend(top);
        // Only the first page changes. It simply grows, and nothing moves on to the later pages,
        // so their offsets stay valid.
        if (pages.isEmpty())
            pages.append(first);
        else
            pages.replace(0, first);
        schedule.insert(QStringLiteral("upcoming"), upcoming);
        schedule.insert(QStringLiteral("finished_pages"), pages);
        scenario.setItem(QStringLiteral("schedule"), schedule);
    }

    // Carries the record as changed above, with its final status and, if the class was held, its
    // duration.
    const QJsonObject message{{QStringLiteral("update_type"), 0}, {QStringLiteral("course_info"), course}};
    // The number delivered is only reported; the op answers "ok" whatever it is.
    const int delivered = push.send(kCourseUpdateMessage, QJsonDocument(message).toJson(QJsonDocument::Compact));
    *reply = DemoHttp::Reply::json(
        DemoHttp::envelope(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("delivered"), delivered}}));
    return true;
}

// Records the moment a class really began. An empty or unknown id changes nothing, as the scenario
// is written only after a match.
void markHeld(DemoScenario &scenario, const QString &courseId, qint64 nowSecs)
{
    QJsonArray courses = scenario.item(QStringLiteral("courses")).toArray();
    for (int i = 0; i < courses.size(); ++i) {
        if (courseId.isEmpty() || courseIdOf(courses.at(i)) != courseId)
            continue;
        QJsonObject course = courses.at(i).toObject();
        QJsonObject base = baseOf(course);
        // The first start counts: a later call must not move it, or the duration computed at the
        // end would come out too short. A finished course is not given a start afterwards.
        if (base.value(QStringLiteral("course_real_time")).toDouble() > 0
            || base.value(QStringLiteral("course_status")).toInt() == kOver)
            return;
        base.insert(QStringLiteral("course_real_time"), double(nowSecs));
        // A planned time is kept; only a course without one takes the real start as its
        // course_time.
        if (base.value(QStringLiteral("course_time")).toDouble() <= 0)
            base.insert(QStringLiteral("course_time"), double(nowSecs));
        course.insert(QStringLiteral("course_base_info"), base);
        courses.replace(i, course);
        scenario.setItem(QStringLiteral("courses"), courses);
        return;
    }
}

} // namespace DemoCourseLists
