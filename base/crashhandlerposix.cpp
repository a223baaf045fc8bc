/*
 * Connects the signal handler to the callback given to Init, through a pointer shared by all
 * instances because forward is a plain function. m_installed makes a second Init return false and
 * an UnInit without Init do nothing.
 */
#include "crashhandlerposix.h"

#include "crashsignalhandler.h"

#include <atomic>

namespace KX {
namespace {
std::atomic<CrashHandler::Callback> g_callback{nullptr};

void forward(const char *report, const char *dumpPath)
{
    // Read once, so the check and the call use the same pointer even if UnInit clears it in
    // between.
    const CrashHandler::Callback callback = g_callback.load();
    if (callback)
        callback(std::string(report ? report : ""), std::string(dumpPath ? dumpPath : ""));
}
} // namespace

bool CrashHandlerPosix::Init(const std::string &dump_folder, Callback callback)
{
    if (m_installed)
        return false;
    if (!CrashSignalHandler::install(dump_folder.c_str(), &forward))
        return false;
    m_dumpFolder = dump_folder.substr(0, 1023);
    m_callback = callback;
    g_callback = callback;
    m_installed = true;
    return true;
}

void CrashHandlerPosix::UnInit()
{
    if (!m_installed)
        return;
    CrashSignalHandler::uninstall();
    g_callback = nullptr;
    m_dumpFolder.clear();
    m_callback = nullptr;
    m_installed = false;
}

} // namespace KX
