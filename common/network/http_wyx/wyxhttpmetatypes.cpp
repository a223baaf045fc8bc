/*
 * Registers three record types with Qt under their qualified names, as queued signal arguments
 * need before first use.
 */
#include "wyxhttpmetatypes.h"

#include "wyxhttpcommon.h"
#include "wyxhttpcourse.h"

namespace WYXHttp {

void registerMetaTypes()
{
    qRegisterMetaType<WYXHttp::FileInfo>("WYXHttp::FileInfo");
    qRegisterMetaType<WYXHttp::MonitorCourseInfo>("WYXHttp::MonitorCourseInfo");
    qRegisterMetaType<WYXHttp::PushCounterData>("WYXHttp::PushCounterData");
}

} // namespace WYXHttp
