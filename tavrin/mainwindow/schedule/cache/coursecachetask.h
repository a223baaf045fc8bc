#pragma once

#include "coursecacheinfo.h"
#include "downloadtask.h"

namespace KX {

// Downloads one course file into the per-user cache folder under "V1_" + name + "_" + key.
class CourseCacheTask : public DownloadTask
{
    Q_OBJECT
public:
    explicit CourseCacheTask(const CourseCacheInfo &info, QObject *parent = nullptr);

    static QString cachePath(const CourseCacheInfo &info);
    static QString localPath(const CourseCacheInfo &info) { return cachePath(info); }
    static bool isCached(const CourseCacheInfo &info);

    // The finished file is renamed to its cache path followed by the MD5 of its contents.
    void setRenameWithMd5() { m_renameWithMd5 = true; }
    bool renameWithMd5() const { return m_renameWithMd5; }
    const CourseCacheInfo &info() const { return m_info; }

    QString localPath() const override;
    void notifyFinished() override;

protected:
    void renameToContentMd5();
    void setFinishedPath(const QString &path) { m_finishedPath = path; }

private:
    CourseCacheInfo m_info;
    bool m_renameWithMd5 = false;
    QString m_finishedPath; // empty: the base's local path
};

} // namespace KX
