#pragma once

namespace WYXHttp {

// The schedule's list types as the service and the tab bar number them.
enum CourseCategrory : int {
    COURSE_CATEGRORY_FUTURE = 1,
    COURSE_CATEGRORY_HISTORY = 2,
};

} // namespace WYXHttp
