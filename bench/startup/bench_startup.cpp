// Times the program from its start to its login window and to its end, against a bare Qt
// widgets window built beside this benchmark, both as whole processes under an Xvfb of our own,
// taken in turn; prints each run, the medians and the ratio program/bare.
//   bench_startup [runs, default 5]
//   bench_startup --help

#include "benchxvfb.h"
#include "singleapplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A limit for the whole run, not for each wait: waitForMap() and waitForEnd() compare it with the
// same clock, started before the process. A window that appears after 15 s leaves 5 s for the end.
constexpr int kTimeoutMs = 20000;

// Both times count from the same start, so whole includes toWindow. They stay 0 only if the
// process could not be forked; otherwise they are filled in even when ok is false.
struct Run
{
    bool ok = false;
    double toWindow = 0;  // seconds from the start to the first window mapped
    double whole = 0;     // seconds from the start to the end of the process
};

// Returns the child's id, or -1 if the fork failed. A program that cannot be executed is not
// reported here: its child ends with status 127. execv() does not search PATH, so the first
// argument has to be a usable path.
pid_t spawn(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    // The pointers lead into the strings of args, which outlive the call to execv(). The cast is
    // there only because execv() wants non-const pointers.
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execv(argv[0], argv.data());
        // _exit() skips the exit handlers and the stdio buffers that the child copied from this
        // process.
        _exit(127);
    }
    return pid;
}

// Sees windows appear through an X connection of its own, without help from the program being
// timed. connect() has to succeed first; then each run calls drain() before it starts its process
// and waitForMap() after.
class MapWatcher
{
public:
    bool connect(const std::string &display)
    {
        m_connection = xcb_connect(display.c_str(), nullptr);
        // xcb_connect() gives back an object even when it fails, so the error has to be asked for,
        // and the destructor still releases it.
        if (xcb_connection_has_error(m_connection))
            return false;
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        // On the root window this mask reports the mapping of its direct children, the top-level
        // windows, whichever client they belong to. The first one mapped ends the wait, whatever
        // it shows.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
        // Requests wait in a buffer. Without the flush the mask might not reach the server before
        // the first program maps its window.
        xcb_flush(m_connection);
        return true;
    }
    ~MapWatcher()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    // Map events left over from the run before would otherwise pass for the window of the next
    // one.
    void drain()
    {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            std::free(event);
    }
    // True once a window is mapped within the time left.
    bool waitForMap(const QElapsedTimer &clock, pid_t child)
    {
        const int fd = xcb_get_file_descriptor(m_connection);
        while (clock.elapsed() < kTimeoutMs) {
            // The queue is emptied before sleeping, because xcb may already have read events from
            // the socket; poll() would not wake for those.
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                // The top bit marks events sent by another client, so it is masked off: 0x93 and
                // 0x13 both count as the map event, number 19.
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                std::free(event);
                if (mapped)
                    return true;
            }
            if (waitpid(child, nullptr, WNOHANG) == child)
                return false;
            pollfd p{fd, POLLIN, 0};
            // Wakes as soon as the server sends something, and after 5 ms at the latest, so the
            // time limit is still checked on a silent display.
            poll(&p, 1, 5);
        }
        return false;
    }

private:
    xcb_connection_t *m_connection = nullptr;
};

// Returns true only if the child ended by itself within the limit; status then holds how it ended,
// for the caller to judge.
bool waitForEnd(pid_t pid, const QElapsedTimer &clock, int &status)
{
    while (clock.elapsed() < kTimeoutMs) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return true;
        // Half a millisecond between looks bounds the error this adds to the measured end, and
        // keeps the loop from taking a core from the process being timed.
        usleep(500);
    }
    // The second, blocking wait collects the killed child, so no process is left over to disturb
    // the next run.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
}

Run runProgram(MapWatcher &watcher)
{
    Run run;
    // Done before the clock starts, so that clearing old events is not timed.
    watcher.drain();
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = spawn({TAVRIN_PROGRAM, "noCheckUpdate"});
    if (pid < 0)
        return run;
    const bool mapped = watcher.waitForMap(clock, pid);
    run.toWindow = double(clock.nsecsElapsed()) / 1e9;
    // Ended the way a second copy ends it, so the whole orderly shut-down is timed.
    bool told = false;
    if (mapped) {
        KX::SingleApplication sender(QStringLiteral("tavrin"));
        // The sender lives only inside this block and is gone before the wait for the end begins.
        // The time it takes to deliver the message counts in whole.
        told = sender.isRunning() && sender.sendMessage(QStringLiteral("app_exit"));
    }
    // A program that never got the message would run on to the limit. Killing it saves that time,
    // and told keeps the run marked as failed.
    if (!told)
        kill(pid, SIGKILL);
    int status = 0;
    const bool ended = waitForEnd(pid, clock, status);
    run.whole = double(clock.nsecsElapsed()) / 1e9;
    // A process ended by a signal fails WIFEXITED, so a killed run cannot pass as a good one.
    run.ok = mapped && told && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Needs no message, unlike runProgram(): the bare window quits by itself after its first paint.
Run runBare(MapWatcher &watcher)
{
    Run run;
    watcher.drain();
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = spawn({BARE_PROGRAM});
    if (pid < 0)
        return run;
    const bool mapped = watcher.waitForMap(clock, pid);
    run.toWindow = double(clock.nsecsElapsed()) / 1e9;
    int status = 0;
    const bool ended = waitForEnd(pid, clock, status);
    run.whole = double(clock.nsecsElapsed()) / 1e9;
    run.ok = mapped && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty. An even
// number of values gives the upper of the middle two: 1, 2, 3, 4 yields 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double fastest(const std::vector<double> &values) { return *std::min_element(values.begin(), values.end()); }

void usage(FILE *to)
{
    std::fprintf(to, "usage: bench_startup [runs]\n"
                     "  Starts the program (noCheckUpdate) and a bare Qt widgets window in turn, each as a\n"
                     "  whole process under an Xvfb of its own, in a fresh home; times each to its first\n"
                     "  window on screen and to its end (the program is ended with \"app_exit\"), and prints\n"
                     "  the medians, the ratio program/bare and that of the fastest runs. One untimed run of\n"
                     "  each warms the caches.\n"
                     "  Default: 5 runs. Needs Xvfb.\n");
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage(stdout);
            return 0;
        }
    }
    // Text that does not start with a number reads as 0 and is refused below together with
    // negative counts.
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    if (argc > 2 || runs <= 0) {
        usage(stderr);
        return 2;
    }

    // One home for every run, ours included: the guard's socket lives in its runtime folder.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // Only the owner may have access: Qt expects this of a runtime folder.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit().constData(), 1);
    // Inherited values would lead the programs out of the fresh home, or to a Wayland display that
    // the watcher cannot see.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY"})
        unsetenv(name);
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    // Declared before the watcher, so it is destroyed after it, and the watcher's connection
    // closes first.
    BenchXvfb xvfb;
    if (!xvfb.start(QSize(1280, 800), 10000)) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    const std::string display = xvfb.display().toStdString();
    setenv("DISPLAY", display.c_str(), 1);
    QCoreApplication app(argc, argv);
    MapWatcher watcher;
    if (!watcher.connect(display)) {
        std::fprintf(stderr, "cannot watch display %s\n", display.c_str());
        return 1;
    }

    // Untimed: the first start of the program makes its folders and settings.
    runProgram(watcher);
    runBare(watcher);

    std::printf("start-up under Xvfb %s, %d runs of each, taken in turn\n", display.c_str(), runs);
    std::vector<double> programWindow, programWhole, bareWindow, bareWhole;
    bool allOk = true;
    for (int i = 0; i < runs; ++i) {
        const Run program = runProgram(watcher);
        const Run bare = runBare(watcher);
        allOk = allOk && program.ok && bare.ok;
        programWindow.push_back(program.toWindow);
        programWhole.push_back(program.whole);
        bareWindow.push_back(bare.toWindow);
        bareWhole.push_back(bare.whole);
        std::printf("run %d: program %.3f s to its login window, %.3f s whole%s; bare window %.3f s to its "
                    "window, %.3f s whole%s\n",
                    i + 1, program.toWindow, program.whole, program.ok ? "" : " (FAILED)", bare.toWindow,
                    bare.whole, bare.ok ? "" : " (FAILED)");
        // Shows each run as it ends even when the output goes to a pipe, and leaves nothing in the
        // buffer for the next fork to copy.
        std::fflush(stdout);
    }
    std::printf("median: program %.3f s to window, %.3f s whole; bare %.3f s to window, %.3f s whole\n",
                median(programWindow), median(programWhole), median(bareWindow), median(bareWhole));
    // A ratio of medians, not a median of ratios: 0.60 s against 0.15 s prints 4.00.
    std::printf("ratio program/bare to the window: %.2f\n", median(programWindow) / median(bareWindow));
    std::printf("ratio program/bare, whole process: %.2f\n", median(programWhole) / median(bareWhole));
    // Other work on the machine only ever adds time: the fastest runs show what is left of it.
    std::printf("fastest: program %.3f s to window, bare %.3f s; ratio %.2f\n", fastest(programWindow),
                fastest(bareWindow), fastest(programWindow) / fastest(bareWindow));
    return allOk ? 0 : 1;
}
