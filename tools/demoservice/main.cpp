// demoservice FOLDER [--scenario FILE] [--delay PATH=MS] [--fail PATH=CODE] [--update-offer WORDS]
//             [--ticket-key FILE] [--room-server SOCKET] [--exit-with-parent]
// Runs the local demo service until SIGTERM or SIGINT; its description file is FOLDER/service.json.
#include "demoservice.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The handler writes to end 1 and the notifier in main() reads end 0. Both stay -1 until
// socketpair() fills them, so no handler may be installed before that.
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    // Nothing more is safe in a signal handler; the event loop reads the byte.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// Splits at the last '=', so a path may itself contain one: "/a=b=5" gives path "/a=b" and value
// 5. Both outputs are written even when the result is false, so callers use them only on true.
bool parseSwitch(const QString &text, QByteArray *path, int *value)
{
    const int eq = text.lastIndexOf(QLatin1Char('='));
    bool ok = false;
    *path = text.left(eq).toUtf8();
    *value = text.mid(eq + 1).toInt(&ok);
    // With no '=' eq is -1 and with an empty path it is 0; both are refused, as is a value that is
    // not an integer.
    return eq > 0 && ok && path->startsWith('/');
}
} // namespace

// Returns 2 for a command line it cannot use, 1 when the signal channel or the service fails to
// start, and otherwise the exit code of the event loop.
int main(int argc, char *argv[])
{
    // A service shows no window: the GUI part of Qt only draws its sample files.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen in this constructor, so the variable above has to be set
    // first.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("demoservice"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The local demo service of tavrin."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Folder for the certificates and service.json."));
    const QCommandLineOption scenario(QStringLiteral("scenario"), QStringLiteral("Scenario file instead of the built-in one."),
                                      QStringLiteral("file"));
    const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Answer PATH MS milliseconds late."),
                                   QStringLiteral("path=ms"));
    const QCommandLineOption fail(QStringLiteral("fail"), QStringLiteral("Answer PATH with envelope code CODE."),
                                  QStringLiteral("path=code"));
    const QCommandLineOption updateOffer(
        QStringLiteral("update-offer"),
        QStringLiteral("Offer an update: optional or forced, with wrong-digest, no-digest or http."),
        QStringLiteral("words"));
    const QCommandLineOption exitWithParent(
        QStringLiteral("exit-with-parent"),
        QStringLiteral("End with the process that started it, however that one ends (tests)."));
    const QCommandLineOption ticketKey(
        QStringLiteral("ticket-key"),
        QStringLiteral("Sign room tickets with the key in FILE (made when missing) instead of a new one."),
        QStringLiteral("file"));
    const QCommandLineOption roomServer(
        QStringLiteral("room-server"),
        QStringLiteral("Tell the room server (roomd) at SOCKET when a class ends; it must share the ticket key."),
        QStringLiteral("socket"));
    parser.addOptions({scenario, delay, fail, updateOffer, exitWithParent, ticketKey, roomServer});
    // Prints the help or an error and ends the process itself on --help or an unknown option, so
    // the code below sees only options that were declared.
    parser.process(app);
    QTextStream err(stderr);
    if (parser.positionalArguments().size() != 1) {
        err << "demoservice: give exactly one folder\n";
        return 2;
    }

    DemoService::Options options;
    // An option that was not given yields an empty string here.
    options.scenarioPath = parser.value(scenario);
    options.updateOffer = parser.value(updateOffer);
    options.ticketKeyPath = parser.value(ticketKey);
    options.roomServerSocket = parser.value(roomServer);
    // Keyed by path so that both kinds of switch for one path end in one entry: --delay /x=500
    // with --fail /x=3 gives a single switch holding both. When the same option names a path
    // twice, the last one wins.
    QHash<QByteArray, DemoScenario::Switch> switches;
    for (const QString &text : parser.values(delay)) {
        QByteArray path;
        int ms = 0;
        if (!parseSwitch(text, &path, &ms) || ms < 0) {
            err << "demoservice: --delay wants /path=milliseconds\n";
            return 2;
        }
        switches[path].delayMs = ms;
    }
    for (const QString &text : parser.values(fail)) {
        QByteArray path;
        int code = 0;
        // Unlike a delay, a code may be negative.
        if (!parseSwitch(text, &path, &code)) {
            err << "demoservice: --fail wants /path=code\n";
            return 2;
        }
        switches[path].failCode = code;
        switches[path].failMsg = QStringLiteral("demo failure");
    }
    for (auto it = switches.begin(); it != switches.end(); ++it)
        options.switches << qMakePair(it.key(), it.value());

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) {
        err << "demoservice: no signal pipe\n";
        return 1;
    }
    // Turns the signal into an ordinary event. A byte written before the event loop runs waits in
    // the socket, so a signal during startup is not lost.
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    // System calls that can be restarted go on after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    // Comes after the SIGTERM handler is in place, so the death of the parent ends the service
    // through the same orderly path as a signal from outside.
    if (parser.isSet(exitWithParent)) {
        // A test that crashes must not leave its service running (and holding its output pipe).
        const pid_t parent = ::getppid();
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that ended before prctl() took effect sends no signal; the changed parent id is
        // then the only sign of it.
        if (::getppid() != parent)
            return 0;
    }
    sigaction(SIGINT, &action, nullptr);

    DemoService service;
    if (!service.start(parser.positionalArguments().constFirst(), options)) {
        err << "demoservice: " << service.errorString() << "\n";
        return 1;
    }
    err << "demoservice: listening, description in " << service.descriptionPath() << "\n";
    // The stream buffers its text and exec() blocks for the life of the service, so without the
    // flush a waiting reader would not see the line.
    err.flush();
    const int rc = app.exec();
    // Reached once the notifier has called quit(); the service is stopped while the application
    // object still exists.
    service.stop();
    return rc;
}
