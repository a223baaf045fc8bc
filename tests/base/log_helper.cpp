// Starts the log like the program does, signs a user in, then crashes as told:
//   debug  - (no crash) runs with "-debug": lines go to the debug output, no file
//   gui    - on the GUI thread
//   worker - on another thread while the GUI thread runs its event loop
//   stuck  - on another thread while the GUI thread waits for that thread
#include "log.h"
#include "wyxlog.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <cstdint>
#include <sys/resource.h>

// Under AddressSanitizer the crash is ours to report: the sanitizer leaves the signal alone.
extern "C" __attribute__((used)) const char *__asan_default_options() { return "handle_segv=0"; }

namespace {
void crash()
{
    LOG_INFO(QStringLiteral("about to crash"));
    static volatile std::uintptr_t address = 0x10;
    *reinterpret_cast<volatile int *>(address) = 1;
}
} // namespace

int main(int argc, char *argv[])
{
    // The test looks at our own dump; a system core file would only litter the build.
    const struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tavrin"));
    const QString mode = app.arguments().value(1);
    KX::Log::SetCrashHandOverTimeout(mode == QLatin1String("stuck") ? 300 : 10000);
    WYX::setLogFieldMask(29);
    WYX::setLogSink(&KX::Log::LogCallSink);
    KX::Log &log = KX::Log::GetInstance();
    log.SetName(QStringLiteral("Tavrin"));
    log.Init();
    log.MarkPendingRecords();
    log.SetUserInfo(7, QStringLiteral("13800000000"), QStringLiteral("Tester"));

    if (app.arguments().contains(QStringLiteral("-debug"))) {
        log.LogMsg(KX::DEBUG, QStringLiteral("debug line shown"));
        log.UnInit();
        return 0;
    }
    if (mode == QLatin1String("gui")) {
        QTimer::singleShot(0, &crash);
        return app.exec();
    }
    QThread *worker = QThread::create(&crash);
    if (mode == QLatin1String("worker")) {
        QTimer::singleShot(0, worker, [worker]() { worker->start(); });
        return app.exec();
    }
    worker->start();
    worker->wait();
    return 0;
}
