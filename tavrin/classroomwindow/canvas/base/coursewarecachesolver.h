#pragma once

#include "coursecacheinfo.h"

#include <QObject>
#include <QSharedPointer>

namespace KX {

class CourseCacheTask;
struct CoursewareInfo;

// Decides for one open courseware whether its file comes from the course cache, is downloaded
// into it, or must be opened from its URL (a cache miss; its reason is only logged).
class CoursewareCacheSolver : public QObject
{
    Q_OBJECT
public:
    enum CacheMissReason : int {
        NetError = 2,
        NotCachedNoDownload = 3,
        NoTask = 4,
        FinishedWithoutFile = 6,
        IncompletePackage = 7,
    };
    Q_ENUM(CacheMissReason)

    // The record is the owning view's and must outlive the solver.
    explicit CoursewareCacheSolver(const CoursewareInfo *info, QObject *parent = nullptr);
    ~CoursewareCacheSolver() override;

    void Fetch();
    void SetCoursewareInfo(const CoursewareInfo *info);
    void SetDownloadEnabled(bool enabled) { m_downloadEnabled = enabled; }
    bool IsDownloadEnabled() const { return m_downloadEnabled; }

    const CourseCacheInfo &CacheInfo() const { return m_cacheInfo; }
    // The URL a record is cached by: converted document, packaged deck, or the original file,
    // fully percent-encoded.
    static QString CacheUrl(const CoursewareInfo &info);
    // An extracted package: every file in it, at any depth, holds at least one byte.
    static bool IsFolderComplete(const QString &path);

signals:
    void cacheDownloadFinished(QString cachePath);
    void downloadProgressChanged(QString file_path, qlonglong bytes_sent, qlonglong bytes_total);
    void cacheMiss();
    void downloadStart();

private slots:
    void onDownloadNetError();
    void onTaskFinished(QString filePath);

private:
    void updateCacheInfo();
    void startDownload();
    void emitCacheMiss(int reason);
    bool isPackageIncomplete(const QString &cachePath) const;

    const CoursewareInfo *m_info = nullptr;
    bool m_downloadEnabled = false;
    QSharedPointer<CourseCacheTask> m_task;
    CourseCacheInfo m_cacheInfo;
};

} // namespace KX
