/*
 * Holds the log callback in an atomic, shared by every thread that logs.
 */
#include "mrlog.h"

#include "mediafilerecorder.h"

#include <atomic>
#include <string>

namespace {
std::atomic<MR_LogCallBack> g_callback{nullptr};
}

void MR_SetLogCallBack(MR_LogCallBack callback) { g_callback.store(callback); }

namespace MediaFileRecorder {

void mrLog(int level, const QString &text)
{
    // Read once: a second load could return null after the test.
    const MR_LogCallBack callback = g_callback.load();
    if (!callback)
        return;
    const std::wstring wide = text.toStdWString();
    callback(level, wide.c_str());
}

} // namespace MediaFileRecorder
