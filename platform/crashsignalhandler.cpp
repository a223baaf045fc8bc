/*
 * Writes a dump and a readable report when the process gets a fatal signal, then lets the signal
 * end the process. install() collects beforehand what is awkward to compute in a signal handler,
 * and onSignal() works from that state and from fixed buffers. The handler takes the backtrace and
 * the memory map first, because the dump, the report and each module lookup draw on them. Then it
 * writes the two files, calls the callback, passes the signal to an earlier handler and raises it
 * again with the default action.
 */
#include "crashsignalhandler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// A signal's position here is also its index in State::previous, so install(), uninstall() and
// onSignal() must walk the two together.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
constexpr std::size_t kAltStackSize = 1024 * 1024;
constexpr int kMaxFrames = 128;

// Filled by install() before the handlers are set, so that onSignal() finds it complete and only
// has to read it.
struct State {
    char folder[1024];
    CrashSignalHandler::Callback callback;
    struct sigaction previous[kSignalCount];
    // Seconds east of UTC, as they were at install time.
    long gmtOffset;
    char system[512];
    char cpu[256];
    void *altStack;
};

State g_state;
std::atomic<bool> g_installed{false};
// Id of the thread whose crash is being handled, 0 before that. It is not reset afterwards,
// because the handler ends with the process.
std::atomic<long> g_handlingTid{0};

// Fixed buffers: nothing in the handler allocates.
char g_report[256 * 1024];
// Text of /proc/self/maps at the crash. Module names found by moduleOf() point into this buffer,
// so it must not be refilled while they are in use.
char g_maps[256 * 1024];
char g_dumpPath[1200];
char g_reportPath[1200];

// Small formatter over a fixed buffer.
struct Out {
    // One byte of cap is kept for the closing NUL, so the text is terminated after each append.
    // What does not fit is dropped silently; len never reaches cap.
    char *buf;
    std::size_t cap;
    std::size_t len;
    void str(const char *s)
    {
        while (*s && len + 1 < cap)
            buf[len++] = *s++;
        buf[len] = '\0';
    }
    void mem(const char *s, std::size_t n)
    {
        for (std::size_t i = 0; i < n && len + 1 < cap; ++i)
            buf[len++] = s[i];
        buf[len] = '\0';
    }
    // Digits are produced lowest first into tmp and then copied out backwards. Shorter values are
    // padded with zeros: 0x1F with minDigits 4 gives "001F".
    void hex(std::uint64_t v, int minDigits, bool upper = true)
    {
        char tmp[17];
        int n = 0;
        const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        do {
            tmp[n++] = digits[v & 0xF];
            v >>= 4;
        } while (v && n < 16);
        while (n < minDigits && n < 16)
            tmp[n++] = '0';
        while (n)
            mem(&tmp[--n], 1);
    }
    void dec(long long v, int minDigits = 1)
    {
        char tmp[24];
        int n = 0;
        const bool neg = v < 0;
        // The sign is taken off in unsigned arithmetic, because negating the smallest long long as
        // a signed value would overflow.
        unsigned long long u = neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        do {
            tmp[n++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u && n < 22);
        // minDigits counts digits without the sign: 7 with minDigits 2 gives "07", and -7 gives
        // "-07".
        while (n < minDigits && n < 22)
            tmp[n++] = '0';
        if (neg)
            str("-");
        while (n)
            mem(&tmp[--n], 1);
    }
};

// The raw stack holds the sanitizer's guard zones around every frame, which it reports when they
// are read. The kernel copies these bytes, not our code or the sanitizer's write() wrapper, so
// nothing here touches them from user space; a bad pointer makes the call fail, not crash.
__attribute__((no_sanitize("address"))) void writeRawStack(int fd, std::uint64_t sp, std::size_t n)
{
    const long w = ::syscall(SYS_write, fd, reinterpret_cast<const void *>(static_cast<std::uintptr_t>(sp)), n);
    (void)w;
}

// Continues after short writes and interrupted calls. Another error ends it quietly, since the
// handler can do no more than go on with the next part.
void writeAll(int fd, const char *data, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
}

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// Civil date from days since 1970-01-01 (proleptic Gregorian).
void civilFromDays(long long z, int *y, int *m, int *d)
{
    // Moves the origin from 1970-01-01 to 0000-03-01. With years starting in March the leap day is
    // the last day of a year, so month lengths need no leap case. Day 0 becomes 719468: era 4, day
    // 135080 of it, year 369 of it, day 306 of that year.
    z += 719468;
    // Division truncates towards zero, so negative days are shifted first to land in the era
    // before.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. Day 306 gives mp 10, which is January with day 1, and the year
    // then goes from 1969 up to 1970.
    const unsigned mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = static_cast<int>(yy + (*m <= 2));
}

// Does the work of localtime_r() from the stored offset, because the library function may take
// locks or read time zone data, which a signal handler must not rely on.
struct tm crashLocalTime()
{
    struct timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    const long long t = static_cast<long long>(ts.tv_sec) + g_state.gmtOffset;
    long long days = t / 86400;
    long long secs = t % 86400;
    // The remainder of a negative time is negative: -1 gives day 0 and second -1, corrected to day
    // -1 and second 86399.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    struct tm out {};
    int y, m, d;
    civilFromDays(days, &y, &m, &d);
    out.tm_year = y - 1900;
    out.tm_mon = m - 1;
    out.tm_mday = d;
    out.tm_hour = static_cast<int>(secs / 3600);
    out.tm_min = static_cast<int>(secs % 3600 / 60);
    out.tm_sec = static_cast<int>(secs % 60);
    return out;
}

// Reads until the end or until the buffer is full, since files in /proc do not tell their size and
// arrive in pieces. buf is terminated in each case: a longer file is cut at cap - 1 bytes, and one
// that cannot be opened gives an empty string.
std::size_t readWhole(const char *path, char *buf, std::size_t cap)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        buf[0] = '\0';
        return 0;
    }
    std::size_t len = 0;
    while (len + 1 < cap) {
        const ssize_t r = ::read(fd, buf + len, cap - 1 - len);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        len += static_cast<std::size_t>(r);
    }
    buf[len] = '\0';
    ::close(fd);
    return len;
}

// Moves p to the first character that is not a hex digit, so the caller can check the separator
// there. Without any digit it returns 0 and leaves p in place; the closing NUL also stops it.
std::uint64_t parseHex(const char *&p)
{
    std::uint64_t v = 0;
    for (;;) {
        const char c = *p;
        if (c >= '0' && c <= '9')
            v = v * 16 + static_cast<std::uint64_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            v = v * 16 + static_cast<std::uint64_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            v = v * 16 + static_cast<std::uint64_t>(c - 'A' + 10);
        else
            break;
        ++p;
    }
    return v;
}

// Visits the executable mappings of g_maps: start, end, path (not NUL-terminated, length).
template <typename F>
void forEachCodeMapping(F f)
{
    const char *p = g_maps;
    while (*p) {
        const char *line = p;
        while (*p && *p != '\n')
            ++p;
        const char *lineEnd = p;
        // p is on the next line before this one is parsed, so the continue statements below skip a
        // line without looping on it.
        if (*p)
            ++p;
        const char *q = line;
        const std::uint64_t start = parseHex(q);
        if (*q != '-')
            continue;
        ++q;
        const std::uint64_t end = parseHex(q);
        if (*q == ' ')
            ++q;
        // q stands at the permissions, such as "r-xp", whose third character marks executable
        // memory. Data mappings are passed over here.
        if (lineEnd - q < 4 || q[2] != 'x')
            continue;
        // perms, offset, dev, inode, then the path after blanks
        int fields = 0;
        // Each turn skips one field and the blanks after it. An anonymous mapping has no path, so
        // q ends at lineEnd and the visitor gets length 0.
        while (q < lineEnd && fields < 4) {
            while (q < lineEnd && *q != ' ')
                ++q;
            while (q < lineEnd && *q == ' ')
                ++q;
            ++fields;
        }
        f(start, end, q, static_cast<std::size_t>(lineEnd - q));
    }
}

// Finds the executable mapping that holds the address; end is exclusive. base is the start of that
// mapping, not of the module's first one, so offsets in the report count from there. With no
// match, name stays null and base 0.
void moduleOf(std::uint64_t address, const char **name, std::size_t *len, std::uint64_t *base)
{
    *name = nullptr;
    *len = 0;
    *base = 0;
    forEachCodeMapping([&](std::uint64_t start, std::uint64_t end, const char *path, std::size_t n) {
        if (address >= start && address < end && !*name) {
            *name = path;
            *len = n;
            *base = start;
        }
    });
}

// Gives 0 on processors not listed here; the same goes for contextSp().
std::uint64_t contextPc(const ucontext_t *uc)
{
#if defined(__x86_64__)
    return static_cast<std::uint64_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<std::uint64_t>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<std::uint64_t>(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

std::uint64_t contextSp(const ucontext_t *uc)
{
#if defined(__x86_64__)
    return static_cast<std::uint64_t>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__i386__)
    return static_cast<std::uint64_t>(uc->uc_mcontext.gregs[REG_ESP]);
#elif defined(__aarch64__)
    return static_cast<std::uint64_t>(uc->uc_mcontext.sp);
#else
    (void)uc;
    return 0;
#endif
}

// Keeps what follows the last slash: "/usr/lib/libx.so" gives "libx.so". A mapping without a path
// counts as unknown, like an address outside all mappings.
void appendModuleName(Out &out, const char *name, std::size_t len)
{
    if (!name || len == 0) {
        out.str("<unknown>");
        return;
    }
    std::size_t cut = 0;
    for (std::size_t i = 0; i < len; ++i)
        if (name[i] == '/')
            cut = i + 1;
    out.mem(name + cut, len - cut);
}

// Builds the text in g_report and needs g_maps filled before. A null info or uc is allowed and
// shows as zeros.
void buildReport(int sig, const siginfo_t *info, const ucontext_t *uc, void *const *frames, int frameCount)
{
    Out out{g_report, sizeof(g_report), 0};
    g_report[0] = '\0';
    const std::uint64_t pc = uc ? contextPc(uc) : 0;
    const char *faultModule = nullptr;
    std::size_t faultLen = 0;
    std::uint64_t faultBase = 0;
    moduleOf(pc, &faultModule, &faultLen, &faultBase);

    out.str("Unhandled signal: ");
    out.dec(sig);
    out.str(" (");
    out.str(signalName(sig));
    out.str("), code ");
    out.dec(info ? info->si_code : 0);
    out.str("\r\nFault address: ");
    out.hex(pc, 1);
    out.str(" (");
    if (faultModule)
        out.mem(faultModule, faultLen);
    out.str(")\r\nAccess address: ");
    out.hex(info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0, 1);
    out.str("\r\nSystem: ");
    out.str(g_state.system);
    out.str("\r\nCPU: ");
    out.str(g_state.cpu);
    out.str("\r\n\r\n");

    out.str("\r\nThread ");
    out.hex(static_cast<std::uint64_t>(::syscall(SYS_gettid)), 1);
    out.str(" (Crashed)\r\nAddress          Module\r\n");
    // Frames of the handler itself come first; the walk starts at the interrupted address.
    int first = -1;
    // The return addresses include onSignal() and the signal trampoline, which would only hide the
    // place of the crash. The frame equal to the interrupted address marks where the real stack
    // starts.
    for (int i = 0; i < frameCount; ++i) {
        if (reinterpret_cast<std::uintptr_t>(frames[i]) == pc) {
            first = i;
            break;
        }
    }
    if (first < 0) {
        // The unwinder did not reach the interrupted frame: show it first, then the raw walk.
        out.hex(pc, 16);
        out.str(" ");
        appendModuleName(out, faultModule, faultLen);
        out.str("!0x");
        // With a known module this is the offset in its code mapping: 0x401234 in a mapping from
        // 0x401000 prints "!0x234". Otherwise the whole address is printed.
        out.hex(faultModule ? pc - faultBase : pc, 1, false);
        out.str("\r\n");
        first = 0;
    }
    for (int i = first; i < frameCount; ++i) {
        const std::uint64_t a = reinterpret_cast<std::uintptr_t>(frames[i]);
        const char *name = nullptr;
        std::size_t len = 0;
        std::uint64_t base = 0;
        moduleOf(a, &name, &len, &base);
        out.hex(a, 16);
        out.str(" ");
        appendModuleName(out, name, len);
        out.str("!0x");
        out.hex(name ? a - base : a, 1, false);
        out.str("\r\n");
    }

    out.str("\r\nLoaded modules:\r\n");
    out.str("Base Address      Module\r\n");
    forEachCodeMapping([&](std::uint64_t start, std::uint64_t end, const char *path, std::size_t n) {
        out.hex(start, 8);
        out.str("-");
        out.hex(end, 8);
        out.str(" ");
        out.mem(path, n);
        out.str("\r\n");
    });
}

// Writes text sections and one raw block of stack in a fixed order: head, registers, frames,
// stack, maps.
void writeDump(int fd, int sig, const siginfo_t *info, const ucontext_t *uc, void *const *frames, int frameCount)
{
    // Large enough for the longest head: 128 frame lines of 17 characters are 2176 bytes, and 23
    // register lines of at most 25 are 575 more.
    char head[4096];
    Out out{head, sizeof(head), 0};
    out.str("TAVRIN-CRASH-DUMP 1\n");
    out.str("pid ");
    out.dec(::getpid());
    out.str("\ntid ");
    out.dec(::syscall(SYS_gettid));
    out.str("\nsignal ");
    out.dec(sig);
    out.str(" code ");
    out.dec(info ? info->si_code : 0);
    out.str(" addr ");
    out.hex(info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0, 16);
    out.str("\n");
#if defined(__x86_64__)
    if (uc) {
        // The order is that of the gregs indexes on x86-64 Linux, so a name must not be moved on
        // its own.
        static const char *const names[] = {"r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15",
                                            "rdi", "rsi", "rbp", "rbx", "rdx", "rax", "rcx", "rsp",
                                            "rip", "efl", "csgsfs", "err", "trapno", "oldmask", "cr2"};
        for (int i = 0; i < NGREG && i < 23; ++i) {
            out.str(names[i]);
            out.str(" ");
            out.hex(static_cast<std::uint64_t>(uc->uc_mcontext.gregs[i]), 16);
            out.str("\n");
        }
    }
#endif
    out.str("frames\n");
    for (int i = 0; i < frameCount; ++i) {
        out.hex(reinterpret_cast<std::uintptr_t>(frames[i]), 16);
        out.str("\n");
    }
    // The head goes out before the stack is touched, so registers and frames are in the file even
    // if the stack cannot be read.
    writeAll(fd, head, out.len);

    // Raw stack from the interrupted stack pointer; a bad pointer makes write() fail, not crash.
    if (uc) {
        const std::uint64_t sp = contextSp(uc);
        char label[64];
        Out l{label, sizeof(label), 0};
        l.str("stack ");
        l.hex(sp, 16);
        l.str(" 16384\n");
        writeAll(fd, label, l.len);
        writeRawStack(fd, sp, 16384);
        writeAll(fd, "\n", 1);
    }
    writeAll(fd, "maps\n", 5);
    writeAll(fd, g_maps, std::strlen(g_maps));
}

// Ends the process by the same signal, so its parent sees the true cause. The kernel blocks a
// signal while its handler runs; without the unblocking, raise() would leave it pending and
// return.
void restoreAndRaise(int sig)
{
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
}

// Runs on the crashing thread. The first thread to get here does the work; the exchange below
// sorts out the others.
void onSignal(int sig, siginfo_t *info, void *context)
{
    const int savedErrno = errno;
    const long tid = ::syscall(SYS_gettid);
    long expected = 0;
    if (!g_handlingTid.compare_exchange_strong(expected, tid)) {
        // A failed exchange puts the owner's id into expected, which tells a second fault of this
        // thread from a crash in another one.
        if (expected == tid) {
            // A fault while handling a fault (inside the callback): the files are written.
            restoreAndRaise(sig);
            return;
        }
        // Another thread is handling its crash; give it time to finish, then die.
        for (int i = 0; i < 300; ++i) {
            // 300 pauses of 100 ms make up to 30 seconds; usually the first thread ends the
            // process sooner.
            struct timespec ts {0, 100 * 1000 * 1000};
            ::nanosleep(&ts, nullptr);
        }
        restoreAndRaise(sig);
        return;
    }

    auto *uc = static_cast<ucontext_t *>(context);
    void *frames[kMaxFrames];
    const int frameCount = ::backtrace(frames, kMaxFrames);
    // Must come before writeDump() and buildReport(), which both read g_maps.
    readWhole("/proc/self/maps", g_maps, sizeof(g_maps));

    const struct tm now = crashLocalTime();
    // On failure g_dumpPath still holds the last name tried, so the report below gets its name and
    // is written even without a dump.
    const int fd = CrashSignalHandler::openDumpFile(g_state.folder, now, g_dumpPath, sizeof(g_dumpPath));
    if (fd >= 0) {
        writeDump(fd, sig, info, uc, frames, frameCount);
        ::fsync(fd);
        ::close(fd);
    }

    buildReport(sig, info, uc, frames, frameCount);
    // The report sits beside the dump: "<dump name without .dmp>_report.txt".
    {
        Out rp{g_reportPath, sizeof(g_reportPath), 0};
        const std::size_t n = std::strlen(g_dumpPath);
        // Cuts the four characters of ".dmp": "a/x.dmp" leads to "a/x_report.txt".
        rp.mem(g_dumpPath, n > 4 ? n - 4 : n);
        rp.str("_report.txt");
        const int rfd = ::open(g_reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (rfd >= 0) {
            writeAll(rfd, g_report, std::strlen(g_report));
            ::fsync(rfd);
            ::close(rfd);
        }
    }

    // Called once both files are closed, so a fault inside the callback cannot cost them. It still
    // runs in the signal handler, and its arguments point to the static buffers.
    if (g_state.callback)
        g_state.callback(g_report, g_dumpPath);

    // Give a handler that was there before its turn, then the default action ends the process.
    for (int i = 0; i < kSignalCount; ++i) {
        if (kSignals[i] != sig)
            continue;
        const struct sigaction &prev = g_state.previous[i];
        // The flag tells which member of the handler union is valid. The earlier handler gets the
        // original arguments; if it returns, the default action follows.
        if (prev.sa_flags & SA_SIGINFO) {
            if (prev.sa_sigaction)
                prev.sa_sigaction(sig, info, context);
        } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN && prev.sa_handler) {
            prev.sa_handler(sig);
        }
    }
    errno = savedErrno;
    restoreAndRaise(sig);
}

// Takes the first "model name" line, so one processor stands for all. Where the file has no such
// line, as on some architectures, a fixed text is stored.
void readCpuName(char *out, std::size_t cap)
{
    static char info[64 * 1024];
    readWhole("/proc/cpuinfo", info, sizeof(info));
    const char *key = "model name";
    const char *p = std::strstr(info, key);
    if (!p) {
        // strncpy() does not terminate a text that fills the buffer, hence the explicit NUL.
        std::strncpy(out, "<unable to query>", cap - 1);
        out[cap - 1] = '\0';
        return;
    }
    p = std::strchr(p, ':');
    if (!p) {
        std::strncpy(out, "<unable to query>", cap - 1);
        out[cap - 1] = '\0';
        return;
    }
    ++p;
    while (*p == ' ' || *p == '\t')
        ++p;
    std::size_t n = 0;
    while (p[n] && p[n] != '\n' && n + 1 < cap) {
        out[n] = p[n];
        ++n;
    }
    out[n] = '\0';
}

} // namespace

// Names the file by the minute, with zero-padded fields: tm_year 99 and tm_mon 0 start it with
// "1999_01". pathOut receives the name of the last attempt, whether it was opened or not.
int CrashSignalHandler::openDumpFile(const char *folder, const struct tm &t, char *pathOut, std::size_t pathSize)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        Out out{pathOut, pathSize, 0};
        out.str(folder);
        out.str("/");
        out.dec(t.tm_year + 1900, 4);
        out.str("_");
        out.dec(t.tm_mon + 1, 2);
        out.str("_");
        out.dec(t.tm_mday, 2);
        out.str("_");
        out.dec(t.tm_hour, 2);
        out.str("_");
        out.dec(t.tm_min, 2);
        if (attempt > 0) {
            out.str("_");
            out.dec(attempt);
        }
        out.str(".dmp");
        // O_EXCL refuses an existing file, so a second crash in the same minute gets "_1" instead
        // of overwriting the first dump. Mode 0600 keeps memory contents readable by the owner
        // only.
        const int fd = ::open(pathOut, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Only a taken name is worth another attempt; a missing folder or a full disk would fail
        // with each number.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Prepares all the handler needs and sets the handlers last. A second call without uninstall() in
// between changes nothing and returns false; a null folder means the current directory.
bool CrashSignalHandler::install(const char *dumpFolder, Callback callback)
{
    if (g_installed.load())
        return false;
    // The zeroing also supplies the closing NUL for the strncpy() below, which copies at most one
    // byte less than the field holds.
    std::memset(&g_state, 0, sizeof(g_state));
    std::strncpy(g_state.folder, dumpFolder ? dumpFolder : ".", sizeof(g_state.folder) - 1);
    g_state.callback = callback;

    // What the handler must not compute itself: time zone, system and processor texts.
    const time_t now = ::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    g_state.gmtOffset = local.tm_gmtoff;
    struct utsname uts {};
    if (::uname(&uts) == 0) {
        Out out{g_state.system, sizeof(g_state.system), 0};
        out.str(uts.sysname);
        out.str(" ");
        out.str(uts.release);
        out.str(" ");
        out.str(uts.version);
        out.str(" ");
        out.str(uts.machine);
    }
    readCpuName(g_state.cpu, sizeof(g_state.cpu));
    // The first backtrace() loads the unwinder; do it now rather than inside the handler.
    void *warm[4];
    ::backtrace(warm, 4);

    // After a stack overflow the normal stack has no room for a handler, so it gets one of its
    // own. sigaltstack() registers it for the calling thread only.
    g_state.altStack = ::mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (g_state.altStack != MAP_FAILED) {
        stack_t ss {};
        ss.ss_sp = g_state.altStack;
        ss.ss_size = kAltStackSize;
        ::sigaltstack(&ss, nullptr);
    } else {
        g_state.altStack = nullptr;
    }

    struct sigaction action {};
    action.sa_sigaction = &onSignal;
    // SA_SIGINFO selects the three-argument form that supplies info and registers; SA_ONSTACK
    // makes use of the alternate stack.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // An empty mask blocks only the signal being handled. The others can still arrive during the
    // handler, and the check of g_handlingTid catches those.
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &action, &g_state.previous[i]);
    g_installed = true;
    return true;
}

// Puts the earlier handlers back first and clears the callback and folder after that, so a later
// signal does not enter onSignal() with emptied state. install() may be called again afterwards.
void CrashSignalHandler::uninstall()
{
    if (!g_installed.load())
        return;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kSignals[i], &g_state.previous[i], nullptr);
    // The alternate stack stays mapped: the thread may still be registered on it.
    g_state.callback = nullptr;
    g_state.folder[0] = '\0';
    g_installed = false;
}

bool CrashSignalHandler::isInstalled() { return g_installed.load(); }
