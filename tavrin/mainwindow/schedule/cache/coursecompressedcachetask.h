#pragma once

#include "coursecachetask.h"

namespace KX {

// A zipped course package: downloaded like any cache file, then unpacked on the global thread
// pool; the cache entry becomes a folder and finished follows only a whole unpacking.
class CourseCompressedCacheTask : public CourseCacheTask
{
    Q_OBJECT
public:
    explicit CourseCompressedCacheTask(const CourseCacheInfo &info, QObject *parent = nullptr);

    // Named by the cache key as well, so two packages of one name never share it.
    static QString extractionPath(const CourseCacheInfo &info);

    void notifyFinished() override;

private slots:
    void onUncompressFinished();
    void onUncompressFailed();
};

} // namespace KX
