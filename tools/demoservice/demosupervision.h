#pragma once

#include "demohttp.h"

#include <QByteArray>
#include <QJsonObject>

class DemoApi;
class DemoPush;
class DemoScenario;

// What the supervision window asks of the service: the monitored courses of an organisation and
// its configuration (subjects, grades, the department tree, the supervisor's organisations).
// The control path starts and finishes monitored courses, which changes the list and sends
// push 160 or 161 to the connected client.
namespace DemoSupervision {

// "/course/monitor/list" and "/course/org/config".
void addRoutes(DemoApi &api, DemoScenario &scenario);

// Control operations "monitor/start" and "monitor/finish" with {"course": {...}}; false when op
// is not one of them.
bool control(const QByteArray &op, const QJsonObject &body, DemoScenario &scenario, DemoPush &push,
             DemoHttp::Reply *reply);

} // namespace DemoSupervision
