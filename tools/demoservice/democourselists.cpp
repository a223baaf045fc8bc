#include "democourselists.h"

#include "demoapi.h"
#include "demoscenario.h"

#include <QJsonArray>

namespace DemoCourseLists {

namespace {

QJsonObject courseById(const DemoScenario &scenario, const QString &id)
{
    for (const QJsonValue &value : scenario.item(QStringLiteral("courses")).toArray()) {
        const QJsonObject course = value.toObject();
        if (course.value(QStringLiteral("course_base_info")).toObject().value(QStringLiteral("course_id")).toString() == id)
            return course;
    }
    return QJsonObject();
}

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

} // namespace

void addRoutes(DemoApi &api, DemoScenario &scenario)
{
    api.addRoute("/course/list", true, [&scenario](const DemoApi::Call &c) {
        const QJsonObject schedule = scenario.item(QStringLiteral("schedule")).toObject();
        const int type = c.body.value(QStringLiteral("type")).toInt();
        const int offset = c.body.value(QStringLiteral("offset")).toInt();
        DemoApi::Result r;
        if (type == 1) {
            r.data = QJsonObject{{QStringLiteral("offset"), -1}, {QStringLiteral("total_count"), 4},
                                 {QStringLiteral("category_list"),
                                  categories(scenario, schedule.value(QStringLiteral("upcoming")).toArray())}};
            return r;
        }
        if (type != 2)
            return DemoApi::Result::fail(1, QStringLiteral("unknown list type"));
        // The offset of a finished page is the number of the page.
        const QJsonArray pages = schedule.value(QStringLiteral("finished_pages")).toArray();
        if (offset < 0 || offset >= pages.size())
            return DemoApi::Result::fail(1, QStringLiteral("no such page"));
        const int next = offset + 1 < pages.size() ? offset + 1 : -1;
        r.data = QJsonObject{{QStringLiteral("offset"), next}, {QStringLiteral("total_count"), 5},
                             {QStringLiteral("category_list"), categories(scenario, pages.at(offset).toArray())}};
        return r;
    });
}

} // namespace DemoCourseLists
