#pragma once

#include "downloadstatusdata.h"

#include <QList>
#include <QMap>
#include <QObject>

namespace KX {

class CourseDownloadTag;

// Starts at most one picture download per local path; every card asking for a running path
// gets the same tag and hears from it when the file is there.
class CourseDownloadManager : public QObject
{
    Q_OBJECT
public:
    static CourseDownloadManager *instance();

    // Null for an empty url.
    CourseDownloadTag *download(const QString &url, const QString &localPath);

private slots:
    void onDownloadStatusChanged(const WYXHttp::DownloadStatusData &data);

private:
    CourseDownloadManager();

    QMap<QString, CourseDownloadTag *> m_runningTags;
    QList<WYXHttp::PDownloadId> m_downloadIds;
};

} // namespace KX
