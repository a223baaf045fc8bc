/*
 * Starts an Xvfb, learns its display number through a pipe and ends it in the destructor. The
 * child is remembered as soon as it is forked, so it is reaped even when start() returns false.
 */
#include "benchxvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

BenchXvfb::~BenchXvfb()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

bool BenchXvfb::start(const QSize &screen, int waitMs)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const std::string size = std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24";
    m_pid = fork();
    if (m_pid == 0) {
        ::close(fds[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(), "-nolisten", "tcp",
               static_cast<char *>(nullptr));
        // Reached only if exec failed. The exit closes the pipe, and the parent reads its end
        // instead of waiting.
        _exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    // The wait starts afresh for each byte, and a newline ends the number.
    while (poll(&p, 1, waitMs) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (number.empty())
        return false;
    m_display = QStringLiteral(":") + QString::fromStdString(number);
    return true;
}
