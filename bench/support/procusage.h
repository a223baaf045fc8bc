#pragma once

#include <QtGlobal>

#include <sys/types.h>

// What a running process has used so far, read from /proc: CPU time of the whole process and of
// its main thread (a Qt program's GUI thread), and its resident memory.
namespace bench {

struct Usage
{
    bool ok = false;
    double cpuSeconds = 0;  // user and system, all threads
    double mainSeconds = 0; // the same for the main thread alone
    long rssKiB = 0;
    qint64 atNs = 0;        // CLOCK_MONOTONIC when read
};

Usage usageOf(pid_t pid);

// Between two reads: the share of one core the process and its main thread used.
struct Share
{
    double process = 0;
    double main = 0;
};
Share shareBetween(const Usage &from, const Usage &to);

} // namespace bench
