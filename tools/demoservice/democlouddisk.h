#pragma once

#include "demohttp.h"

#include <QByteArray>
#include <QJsonObject>

class DemoApi;
class DemoPush;
class DemoScenario;

// The cloud disk of each user, kept in the scenario's "cloud_disk" item by uid: folders (paths
// ending in "/") and files with their states. Listing and moving on the "netdisk/" paths; the
// control path changes a file's state and pushes it as message 166 or 167.
namespace DemoCloudDisk {

// "/netdisk/dir/cd" and "/netdisk/file/move".
void addRoutes(DemoApi &api, DemoScenario &scenario);

// Control "netdisk/state" with {"path", "message" (166 or 167), and any file keys to change}:
// the changed record is pushed as {"file": {...}}. False when op is not this one.
bool control(const QByteArray &op, const QJsonObject &body, DemoScenario &scenario, DemoPush &push,
             DemoHttp::Reply *reply);

} // namespace DemoCloudDisk
