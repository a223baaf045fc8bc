#pragma once

#include <string>

namespace KX {

// Catches the crash of the process, writes a dump into a folder and reports it to a callback.
class CrashHandler
{
public:
    // crash_info: the text report; dump_file_path: the dump; both UTF-8.
    using Callback = void (*)(const std::string &crash_info, const std::string &dump_file_path);

    virtual ~CrashHandler() = default;
    // False, with nothing changed, when this handler is already installed.
    virtual bool Init(const std::string &dump_folder, Callback callback) = 0;
    virtual void UnInit() = 0;
};

} // namespace KX
