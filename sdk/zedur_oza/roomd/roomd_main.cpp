// roomd: the loopback room server. Room objects whose process has TAVRIN_ROOM_SERVER set to its
// socket share its rooms.
//   roomd --ticket-key FILE [--socket PATH] [--join-time MS] [--state-dir DIR] [--exit-with-parent]
// --ticket-key names the owner-only file holding the key the course service signs its room
// tickets with; a join without a valid ticket is refused, and so is the service's word that a
// class is over (EndRoom) unless signed with that key, for that room, fresh and new. Without
// --socket the socket is XDG_RUNTIME_DIR's, else one in a private folder of this user's in the
// temporary folder.
// --join-time is how long a new connection may take to join before it is closed (5000 ms).
// --state-dir keeps the rooms' boards and keys in that private folder of this user's, so that a
// roomd started again on it has the rooms as they were (made when missing).
// --exit-with-parent ends it with the process that started it, however that one ends (tests).
// Prints "listening PATH" once it accepts connections; SIGTERM or SIGINT end it and remove the socket.

#include "roomserver.h"
#include "roomticket.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>

#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString path;
    QString keyFile;
    int joinTimeMs = zedur::RoomServer::kJoinTimeMs;
    QString stateDir;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--socket") && i + 1 < args.size()) {
            path = args.at(++i);
        } else if (args.at(i) == QLatin1String("--ticket-key") && i + 1 < args.size()) {
            keyFile = args.at(++i);
        } else if (args.at(i) == QLatin1String("--join-time") && i + 1 < args.size()) {
            bool ok = false;
            joinTimeMs = args.at(++i).toInt(&ok);
            if (!ok || joinTimeMs <= 0) {
                std::fprintf(stderr, "roomd: --join-time takes a number of milliseconds above 0\n");
                return 2;
            }
        } else if (args.at(i) == QLatin1String("--state-dir") && i + 1 < args.size()) {
            stateDir = args.at(++i);
        } else if (args.at(i) == QLatin1String("--exit-with-parent")) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() == 1)
                return 1; // the parent is already gone
        } else {
            std::fprintf(stderr, "usage: roomd --ticket-key FILE [--socket PATH] [--join-time MS] [--state-dir DIR] [--exit-with-parent]\n");
            return 2;
        }
    }
    if (keyFile.isEmpty()) {
        std::fprintf(stderr, "roomd: --ticket-key FILE is needed: the key the service signs room tickets with\n");
        return 2;
    }
    QByteArray key;
    QString why;
    if (!zedur::RoomTicket::loadKey(keyFile, &key, &why)) {
        std::fprintf(stderr, "roomd: %s\n", qPrintable(why));
        return 1;
    }

    if (path.isEmpty()) {
        path = zedur::RoomServer::defaultSocketPath(&why);
        if (path.isEmpty()) {
            std::fprintf(stderr, "roomd: %s; not starting\n", qPrintable(why));
            return 1;
        }
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return 1;
    QSocketNotifier stop(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    zedur::RoomServer server;
    server.setTicketKey(key);
    server.setJoinTimeMs(joinTimeMs);
    if (!stateDir.isEmpty()) {
        // Boards are the class's content: another user must not read or plant them.
        if (!zedur::RoomServer::ensurePrivateFolder(stateDir, &why)) {
            std::fprintf(stderr, "roomd: --state-dir %s: %s\n", qPrintable(stateDir), qPrintable(why));
            return 1;
        }
        server.setStateFolder(stateDir);
    }
    if (!server.listen(path)) {
        std::fprintf(stderr, "roomd: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    std::printf("listening %s\n", qPrintable(path));
    std::fflush(stdout);
    const int code = app.exec();
    QFile::remove(path);
    return code;
}
