#pragma once

#include "demohttp.h"

class DemoApi;
class DemoPush;
class DemoScenario;

// The schedule of the demo account: the upcoming meetings and the finished ones in pages, and
// the quick meetings the account starts.
namespace DemoCourseLists {

// "/course/list" and "/course/create" (a quick meeting, hosted by the account, running at once
// and listed first among today's meetings).
void addRoutes(DemoApi &api, DemoScenario &scenario);

// Control "course/over" with {"course_id"}: the course is over, leaves the upcoming list for
// today's group at the top of the first finished page, and is pushed as message 164. A class that
// was held carries when it began and how long it ran. False when op is not this one.
bool control(const QByteArray &op, const QJsonObject &body, DemoScenario &scenario, DemoPush &push,
             DemoHttp::Reply *reply);

// The course's class begins now (its host came in), unless it began already: the record keeps
// the start as "course_real_time", and as "course_time" when the course has no planned time.
void markHeld(DemoScenario &scenario, const QString &courseId, qint64 nowSecs);

} // namespace DemoCourseLists
