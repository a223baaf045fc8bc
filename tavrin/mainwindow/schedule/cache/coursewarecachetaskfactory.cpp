/*
 * Checks an info before choosing its task class, since the CourseCacheTask constructor only logs
 * an invalid one and would still build a task for it.
 */
#include "coursewarecachetaskfactory.h"

#include "coursecompressedcachetask.h"
#include "wyxlog.h"

namespace KX {

QSharedPointer<CourseCacheTask> CoursewareCacheTaskFactory::createSharedTask(const CourseCacheInfo &info)
{
    if (!info.isValid()) {
        LOG_INFO(QStringLiteral("CoursewareCacheTaskFactory::createSharedTask"));
        return {};
    }
    if (isCourseCacheZip(info))
        return QSharedPointer<CourseCacheTask>(new CourseCompressedCacheTask(info));
    return QSharedPointer<CourseCacheTask>(new CourseCacheTask(info));
}

} // namespace KX
