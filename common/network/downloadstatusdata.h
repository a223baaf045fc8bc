#pragma once

#include "http_wyx/wyxhttpcommon.h"

#include <QMetaType>

namespace WYXHttp {

// One report of the download manager: a progress step, or the one final report of a download.
struct DownloadStatusData
{
    bool success = true;    // false only in the final report of a failed or cancelled download
    bool finished = false;  // true in the final report
    int progress = 0;       // percent
    qulonglong complete = 0;
    qulonglong fileSize = 0;
    int httpStatus = 0;     // the server's status in the final report of a failed download; 0 when none came
    PDownloadId id;
};

} // namespace WYXHttp

Q_DECLARE_METATYPE(WYXHttp::DownloadStatusData)
