#pragma once

#include <QObject>
#include <QString>

namespace KX {

// One running picture download, shared by every card that asked for its local path.
class CourseDownloadTag : public QObject
{
    Q_OBJECT
public:
    CourseDownloadTag(const QString &url, const QString &localPath, QObject *parent)
        : QObject(parent), url(url), localPath(localPath) {}

    QString url;
    QString localPath;

signals:
    void downloadFinished();
    void downloadNetError();
};

} // namespace KX
