#pragma once

#include "demohttp.h"

#include <QByteArray>
#include <QJsonObject>

class DemoApi;
class DemoScenario;

// Uploads into the cloud disk of the "cloud_disk" item. The pre-upload check on
// "/netdisk/file/upload" answers 0 when some file of the user's disk has the announced MD5 (the
// file is then placed at once, ready) and 24 when none has (the contents must be sent); a switch
// on the path gives any other code. A transfer that the file service confirmed for the cloud
// disk puts its file into the folder as still processed (file_upload_status 1) until a control
// "netdisk/state" makes it ready. "/netdisk/file/info" gives one file's record.
namespace DemoCloudUploads {

constexpr int kNotFoundMd5 = 24;

void addRoutes(DemoApi &api, DemoScenario &scenario);

// A transfer the file service confirmed, as its headers name it. The record placed in the
// folder, or an empty object when the transfer was not one for the cloud disk. The record's
// address is fileUrl, where the stored file is served.
QJsonObject transferConfirmed(DemoScenario &scenario, const DemoHttp::Request &request, qint64 size,
                              const QByteArray &md5, const QString &fileUrl);

} // namespace DemoCloudUploads
