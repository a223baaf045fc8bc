#include "privatefiles.h"
#include "klocale.h"
#include "log.h"
#include "serverconfig.h"
#include "singleapplication.h"
#include "uploader.h"
#include "wyxlog.h"

#include <QCoreApplication>
#include <QDebug>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Started detached, the program would otherwise keep its starter's terminal or pipes open for
// as long as it runs; everything it has to say goes to its log file.
void releaseStandardStreams()
{
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0)
        return;
    for (int fd = 0; fd <= 2; ++fd)
        ::dup2(null, fd);
    if (null > 2)
        ::close(null);
}
} // namespace

int main(int argc, char *argv[])
{
    releaseStandardStreams();
    // The logs it reads and the records it keeps are the user's alone.
    KX::restrictNewFilesToUser();
    auto *app = new QCoreApplication(argc, argv);

    KX::SingleApplication *guard = KX::SingleApplication::createInstance(QStringLiteral("tavrin_uploader"));
    if (!guard->isRunning()) {
        KX::Locale::GetInstance().Load(QStringLiteral(":/LogUploader/Locales/zh-CN.txt"));
        // The application data folder, and with it the log folder, is the main program's.
        QCoreApplication::setApplicationName(KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_APP_NAME_EN")));

        WYX::setLogFieldMask(29);
        WYX::setLogSink(&KX::Uploader::LogSink);
        KX::Log &log = KX::Log::GetInstance();
        log.SetName(QStringLiteral("logferry"));
        log.Init();

        qInfo() << "logupdater.......................";
        LOG_INFO(QStringLiteral("argc=%1,(static_cast<QApplication *>(QCoreApplication::instance()))->arguments()=%2")
                     .arg(argc)
                     .arg(QCoreApplication::arguments().join(QLatin1Char(' '))));

        if (argc > 1) {
            // The local service of the run-time switch, when one is named, is trusted like the
            // system's authorities; verification stays on.
            KX::ServerConfig::GetInstance().AddServiceAuthoritiesToDefaultTls();
            auto *uploader = new KX::Uploader;
            if (uploader->Start(QCoreApplication::arguments().constLast()))
                QCoreApplication::exec();
            delete uploader;
        } else {
            qCritical() << "error arguments";
        }
        log.UnInit();
    }
    KX::SingleApplication::destroyInstance();
    delete app;
    return 0;
}
