#pragma once

// A download of some other file through the program's download manager: its end is what a
// listener of the manager must tell from the end of its own.
#include "downloadstatusdata.h"
#include "pdownloadmanager.h"

#include <QSignalSpy>
#include <QtTest>

// Downloads url to path; true once the manager reports it finished well.
inline bool downloadOtherFile(const QString &url, const QString &path, int timeoutMs = 10000)
{
    PDownloadManager *downloads = PDownloadManager::getInstance();
    QSignalSpy reports(downloads, &PDownloadManager::sigDownloadStatusChanged);
    const WYXHttp::PDownloadId id = downloads->downloadFile(url, path, false);
    return QTest::qWaitFor(
        [&] {
            for (const QList<QVariant> &args : reports) {
                const auto data = args.at(0).value<WYXHttp::DownloadStatusData>();
                if (data.finished && data.id == id)
                    return data.success;
            }
            return false;
        },
        timeoutMs);
}
