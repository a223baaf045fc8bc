/*
 * Answers the supervision requests from scenario items and lets the control path change the
 * monitored courses. The link between the two is the scenario's monitored_courses item: control()
 * rewrites it, and the list route reads it afresh on each request, so a started course shows up in
 * the next answer. control() stores the new list first and then pushes the course.
 */
#include "demosupervision.h"

#include "demoapi.h"
#include "demopush.h"
#include "demoscenario.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
constexpr int kNoSuchOrg = 1201;
constexpr quint16 kCourseStarted = 160;
constexpr quint16 kCourseFinished = 161;

const QString kCourses = QStringLiteral("monitored_courses");
const QString kConfigs = QStringLiteral("org_configs");

// -1 stands for the organisation the account is in.
int resolveOrg(const DemoScenario &scenario, const QJsonObject &body)
{
    // A missing or non-integer org_id also reads as -1, so such a request gets the account's
    // organisation and not an error.
    const int orgId = body.value(QStringLiteral("org_id")).toInt(-1);
    return orgId == -1 ? scenario.account().value(QStringLiteral("org_id")).toInt() : orgId;
}

bool isKnownOrg(const DemoScenario &scenario, int orgId)
{
    for (const QJsonValue &org : scenario.item(QStringLiteral("organisations")).toArray())
        if (org.toObject().value(QStringLiteral("org_id")).toInt() == orgId)
            return true;
    return false;
}

QByteArray envelope(int code, const QString &msg, const QJsonObject &data = QJsonObject())
{
    QJsonObject obj{{QStringLiteral("code"), code}, {QStringLiteral("msg"), msg}};
    // A failure carries just code and msg, without a data key.
    if (code == 0)
        obj.insert(QStringLiteral("data"), data);
    return QJsonDocument(obj).toJson(QJsonDocument::Compact);
}
} // namespace

void DemoSupervision::addRoutes(DemoApi &api, DemoScenario &scenario)
{
    // The handlers keep a reference to the scenario, so it must outlive the routes.
    api.addRoute("/course/monitor/list", true, [&scenario](const DemoApi::Call &c) {
        const int orgId = resolveOrg(scenario, c.body);
        if (!isKnownOrg(scenario, orgId))
            return DemoApi::Result::fail(kNoSuchOrg, QStringLiteral("没有这个机构"));
        // A known organisation without courses gets a success with an empty list; just an unknown
        // one fails.
        QJsonArray list;
        for (const QJsonValue &course : scenario.item(kCourses).toArray())
            if (course.toObject().value(QStringLiteral("org_id")).toInt() == orgId)
                list.append(course);
        DemoApi::Result r;
        r.data = QJsonObject{{QStringLiteral("course_list"), list}};
        return r;
    });
    api.addRoute("/course/org/config", true, [&scenario](const DemoApi::Call &c) {
        const int orgId = resolveOrg(scenario, c.body);
        if (!isKnownOrg(scenario, orgId))
            return DemoApi::Result::fail(kNoSuchOrg, QStringLiteral("没有这个机构"));
        // Configurations are keyed by the id as text, so organisation 7 is looked up under "7".
        // Without an entry the object starts empty and is filled below.
        QJsonObject config = scenario.item(kConfigs).toObject().value(QString::number(orgId)).toObject();
        config.insert(QStringLiteral("org_id"), orgId);
        config.insert(QStringLiteral("org_list"), scenario.item(QStringLiteral("organisations")));
        // Stored lists are kept; a missing one becomes an empty array, so the answer has all three
        // keys.
        for (const char *key : {"subject_list", "grade_list", "dept_list"})
            if (!config.contains(QLatin1String(key)))
                config.insert(QLatin1String(key), QJsonArray());
        DemoApi::Result r;
        r.data = config;
        return r;
    });
}

bool DemoSupervision::control(const QByteArray &op, const QJsonObject &body, DemoScenario &scenario,
                              DemoPush &push, DemoHttp::Reply *reply)
{
    const bool start = op == "monitor/start";
    // On false, reply is left untouched. From here on the result is true even for a bad body,
    // because the operation was recognised and reply holds its answer.
    if (!start && op != "monitor/finish")
        return false;
    const QJsonObject course = body.value(QStringLiteral("course")).toObject();
    const QString id = course.value(QStringLiteral("course_id")).toString();
    if (id.isEmpty()) {
        *reply = DemoHttp::Reply::json(envelope(400, QStringLiteral("no course_id")), 400);
        return true;
    }
    QJsonArray courses = scenario.item(kCourses).toArray();
    QJsonObject sent = course;
    if (start) {
        courses.append(course);
    } else {
        // The push carries the course as it was listed, when it was.
        for (int i = 0; i < courses.size(); ++i) {
            // Takes out the first entry with this id. For an id that is not listed, the list stays
            // as it was and the posted course is pushed.
            if (courses.at(i).toObject().value(QStringLiteral("course_id")).toString() == id) {
                sent = courses.at(i).toObject();
                courses.removeAt(i);
                break;
            }
        }
    }
    // courses is a copy, so the change counts only once it is set back.
    scenario.setItem(kCourses, courses);
    const int delivered = push.send(start ? kCourseStarted : kCourseFinished,
                                    QJsonDocument(sent).toJson(QJsonDocument::Compact));
    *reply = DemoHttp::Reply::json(envelope(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("delivered"), delivered}}));
    return true;
}
