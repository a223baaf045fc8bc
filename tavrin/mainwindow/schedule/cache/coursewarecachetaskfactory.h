#pragma once

#include "coursecachetask.h"

#include <QSharedPointer>

namespace KX {

class CoursewareCacheTaskFactory
{
public:
    // A package task for a zip URL, a plain one otherwise; null for an invalid info. Not started.
    static QSharedPointer<CourseCacheTask> createSharedTask(const CourseCacheInfo &info);
};

} // namespace KX
