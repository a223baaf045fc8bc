#pragma once

namespace WYXHttp {

// Registers by name the records that start-up hands through queued signals and push messages:
// "WYXHttp::FileInfo", "WYXHttp::MonitorCourseInfo" and "WYXHttp::PushCounterData".
void registerMetaTypes();

} // namespace WYXHttp
