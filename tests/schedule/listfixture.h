/*
 * Builds the JSON replies a TestService hands out for course-list requests and counts those
 * requests. A test writes its list as a short string, page() turns that into the data object and
 * ok() wraps it with code 0, while refused() carries a non-zero code and no data at all.
 */
#pragma once

#include "testservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace ListFixture {

inline TestService::Reply ok(const QJsonObject &data)
{
    return TestService::Reply::json(QJsonDocument(QJsonObject{{"code", 0}, {"msg", "done"}, {"data", data}}).toJson());
}

inline TestService::Reply refused()
{
    return TestService::Reply::json(R"({"code":3001,"msg":"refused"})");
}

// A course-list page written as "A:1,2|B:3": categories and the ids of their courses.
inline QJsonObject page(const QString &groups, int offset, int status = 0)
{
    QJsonArray categories;
    // Empty parts are skipped, so "" gives a page with no categories and "A:" gives category A
    // with an empty course_list. Ids stay strings, and total_count is 0 whatever the groups hold.
    for (const QString &group : groups.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        QJsonArray courses;
        for (const QString &id : group.section(QLatin1Char(':'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            courses.append(QJsonObject{{"course_base_info",
                                        QJsonObject{{"course_id", id}, {"course_name", "Course " + id},
                                                    {"course_status", status}}}});
        const QString name = group.section(QLatin1Char(':'), 0, 0);
        categories.append(QJsonObject{{"category_name", name}, {"display_name", "Day " + name}, {"course_list", courses}});
    }
    return QJsonObject{{"offset", offset}, {"total_count", 0}, {"category_list", categories}};
}

inline int listRequests(const TestService &service)
{
    return service.requests("/course/list").size();
}

} // namespace ListFixture
