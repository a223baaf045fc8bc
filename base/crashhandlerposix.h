#pragma once

#include "crashhandler.h"

namespace KX {

// The crash handler on POSIX signals (see CrashSignalHandler): one per process may be installed.
class CrashHandlerPosix : public CrashHandler
{
public:
    CrashHandlerPosix() = default;
    ~CrashHandlerPosix() override = default;

    bool Init(const std::string &dump_folder, Callback callback) override;
    void UnInit() override;
    bool IsInstalled() const { return m_installed; }

private:
    bool m_installed = false;
    std::string m_dumpFolder;
    Callback m_callback = nullptr;
};

} // namespace KX
