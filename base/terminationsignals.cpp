/*
 * Turns SIGTERM and SIGINT into an ordinary exit from the event loop. The handler can interrupt
 * code anywhere, so it passes the signal number through a socket pair; a notifier on the other end
 * wakes the event loop, and onReadable does the rest there. The application object must exist
 * before install is called, as it becomes the parent.
 */
#include "terminationsignals.h"

#include "wyxlog.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace KX {
namespace {
int g_pipe[2] = {-1, -1};
TerminationSignals *g_instance = nullptr;

extern "C" void onTerminationSignal(int signalNumber)
{
    // write can change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Async-signal-safe: one write; a full pipe already holds a pending request.
    const ssize_t written = ::write(g_pipe[1], &byte, 1);
    (void)written;
    errno = saved;
}
} // namespace

TerminationSignals *TerminationSignals::install()
{
    if (!g_instance)
        g_instance = new TerminationSignals(QCoreApplication::instance());
    return g_instance;
}

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    // Non-blocking on both ends: the handler cannot stall on a full buffer, and the read loop in
    // onReadable ends once the buffer is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        LOG_ERROR(QStringLiteral("termination signals not handled:errno=%1").arg(errno));
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::onReadable);
    struct sigaction action {};
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

bool TerminationSignals::requested() { return g_instance && g_instance->m_lastSignal != 0; }

void TerminationSignals::onReadable()
{
    unsigned char byte = 0;
    bool any = false;
    // Drains everything queued, so SIGINT (2) followed by SIGTERM (15) gives one exit, with 15
    // kept.
    while (::read(g_pipe[0], &byte, 1) == 1) {
        any = true;
        m_lastSignal = byte;
    }
    if (!any)
        return;
    LOG_INFO(QStringLiteral("termination signal:signal=%1,handled as app_exit").arg(m_lastSignal));
    emit terminationRequested(m_lastSignal);
    QCoreApplication::exit(0);
}

} // namespace KX
