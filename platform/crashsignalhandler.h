#pragma once

#include <cstddef>
#include <ctime>

// Fatal-signal handling for one process: on SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT the
// handler runs on an alternate stack (of the thread that installed it; other threads use their
// own stack), writes a dump file and a text report into the dump folder, calls the callback,
// then lets the signal take its default action.
//
// Up to the callback the handler is async-signal-safe: fixed buffers, raw system calls, the time
// zone offset and system texts read at install time. The callback itself runs after both files
// are on disk, so a failure inside it loses nothing that was already written.
//
// Files: "YYYY_MM_DD_HH_MM.dmp" (local time of the crash) and "YYYY_MM_DD_HH_MM_report.txt";
// a name already taken gets "_1", "_2", ... so two crashes in one minute keep both dumps.
class CrashSignalHandler
{
public:
    // report: the text report (UTF-8, NUL-terminated); dumpPath: the dump file's path.
    using Callback = void (*)(const char *report, const char *dumpPath);

    // False when a handler is already installed (nothing changes then).
    static bool install(const char *dumpFolder, Callback callback);
    // Puts the previous handlers back.
    static void uninstall();
    static bool isInstalled();

    // Creates the dump file for a time stamp, taking the first free name; returns the open
    // descriptor (or -1) and the path in pathOut. Used by the handler; exposed for tests.
    static int openDumpFile(const char *folder, const struct tm &localTime, char *pathOut,
                            std::size_t pathSize);
};
