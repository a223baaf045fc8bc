#include "appinit.h"
#include "argumentparser.h"
#include "customqapplication.h"
#include "fontloader.h"
#include "globalconfig.h"
#include "klocale.h"
#include "http_wyx/wyxhttpmetatypes.h"
#include "plogindialog.h"
#include "privatefiles.h"
#include "puengine.h"
#include "pupdatestep.h"
#include "serverconfig.h"
#include "sessionflow.h"
#include "sharedglcontext.h"
#include "singleapplication.h"
#include "terminationsignals.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QDir>
#include <QEventLoop>
#include <QFont>
#include <QMap>
#include <QMessageBox>
#include <QPixmapCache>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTime>

#include <cstdio>
#include <unistd.h>

// A start-up timing line: the step's tag and the milliseconds since main began.
#define LOG_RUN_TIME(tag, start) \
    LOG_INFO(QStringLiteral(tag ":run_msec=%1").arg((start).msecsTo(QTime::currentTime())))

int main(int argc, char *argv[])
{
    // The timing lines measure from here; the name decides the settings and data folders.
    const QTime startTime = QTime::currentTime();
    // Before the first file: what the program writes is the user's alone.
    KX::restrictNewFilesToUser();
    QCoreApplication::setApplicationName(QStringLiteral("Tavrin"));

    // Qt reads these switches only before the application object exists, so the user settings
    // are read this early.
    KX::GlobalConfig &settings = KX::GlobalConfig::GetInstance();
    if (settings.IsAutoOpenGLEnabled()) {
        QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    } else {
        QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    }
    if (settings.IsHighDpiScalingEnabled()) {
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
        QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    }

    // The shared OpenGL context costs a driver load: made once the login window shows.
    KX::SharedGLContext::deferCreation();
    // The web engine ends the whole program at its first page when started as root with its
    // sandbox on, and a sandbox cannot take root's rights away anyway; other users keep it.
    const bool sandboxOff = ::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
    if (sandboxOff)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    KX::CustomQApplication app(argc, argv);
    KX::SharedGLContext::applicationCreated();

    // API records travel through queued connections once the HTTP thread runs.
    WYXHttp::registerMetaTypes();

    // Before anything writes a file: a second copy brings the first forward and ends.
    KX::SingleApplication *guard = KX::SingleApplication::createInstance(QStringLiteral("tavrin"));
    if (guard->isRunning()) {
        // The log has not started; the one who started this copy learns why it ends at once.
        const bool told = guard->sendMessage(QStringLiteral("app_show"));
        std::fprintf(stderr, "tavrin: a copy is already running for this home (%s)%s\n",
                     qPrintable(QDir::homePath()), told ? "; it was brought to the front" : "");
        KX::SingleApplication::destroyInstance();
        return 0;
    }
    // Being told to stop by the system ends the program like "app_exit".
    KX::TerminationSignals::install();

    // String table, log and network first: everything after this may log and show texts.
    KX::AppInit();
    LOG_RUN_TIME("RUN TIME:GlobalInit", startTime);

    // A named local service that cannot be used stops the start; the program never falls back
    // to the configured service or trusts anything less for it.
    const KX::ServerConfig &serverConfig = KX::ServerConfig::GetInstance();
    if (!serverConfig.ServiceFileError().isEmpty()) {
        const QString reason = serverConfig.ServiceFileError();
        LOG_ERROR(QStringLiteral("start stopped:service file refused,path=%1,reason=%2")
                      .arg(serverConfig.ServiceFilePath(), reason));
        std::fprintf(stderr, "tavrin: service file refused: %s: %s\n",
                     qPrintable(serverConfig.ServiceFilePath()), qPrintable(reason));
        QMessageBox::critical(nullptr, KX::Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_APP_NAME")),
                              KX::Locale::GetInstance()
                                  .GetStringFromID(QStringLiteral("IDS_SERVICE_FILE_REFUSED"))
                                  .arg(reason));
        KX::AppCleanup();
        KX::SingleApplication::destroyInstance();
        return 1;
    }

    // Style sheets before the first widget, so no window is polished twice.
    app.setStyleSheet(KX::ApplicationStyleSheet());

    // Fonts of the gadgets and the board; one that cannot be loaded is only logged.
    KX::FontLoader::LoadFontFromFile(QStringLiteral(":/Qml/Gadgets/Race/Font/DIN-Bold.otf"));
    KX::FontLoader::LoadFontFromFile(QCoreApplication::applicationDirPath()
                                     + QStringLiteral("/Assets/Fonts/BoardDefaultFont.ttf"));

    // Widgets made from here on take the default family.
    QFont font = QApplication::font();
    LOG_INFO(QStringLiteral("default font:font=%1").arg(WYX::debugString(font)));
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    LOG_INFO(QStringLiteral("adjuest default font:font=%1").arg(WYX::debugString(font)));
    QApplication::setFont(font);

    if (sandboxOff)
        LOG_WARNING(QStringLiteral("web engine sandbox off: the program runs as root"));

    // The command line decides whether the update check runs.
    QMap<QString, QString> arguments;
    CArgumentParser::ParseArguments(QCoreApplication::arguments(), arguments);
    LOG_INFO(QStringLiteral("(static_cast<QApplication *>(QCoreApplication::instance()))->arguments()=(%1)")
                 .arg(QCoreApplication::arguments().join(QStringLiteral(", "))));

    // Course pictures and board images are large; the default cache would drop them at once.
    QPixmapCache::setCacheLimit(204800);

    // A forced or installed update ends the program before anyone signs in.
    if (KX::runUpdateStep(arguments, startTime)) {
        KX::AppCleanup();
        KX::SingleApplication::destroyInstance();
        return 0;
    }

    // Told to stop while the update check waited: no login dialog.
    if (KX::TerminationSignals::requested()) {
        KX::AppCleanup();
        KX::SingleApplication::destroyInstance();
        return 0;
    }

    // The login dialog owns the rest of the start: after sign-in it creates the main window.
    LOG_INFO(QStringLiteral("show login dialog"));
    LOG_RUN_TIME("RUN TIME:update finished", startTime);
    PLoginDialog *login = KX::SessionFlow::instance()->newLoginDialog();
    KX::SharedGLContext::ensureAfterFirstPaint(login);
    // The login window draws nothing with OpenGL: the driver loads after it is on screen.
    KX::SharedGLContext::showWithoutGL(login);
    login->activateWindow();
    login->startAutoLogin();
    LOG_RUN_TIME("RUN TIME:show login", startTime);

    // The event loop's exit code is not used: every way out returns 0.
    app.exec();
    LOG_INFO(QStringLiteral("event loop ended:shutting down"));

    // Windows still open go before the application object: a widget left past it is never
    // destroyed, and its item views answer Qt's exit-time clean-up by starting timers that no
    // event loop can run any more.
    QList<QPointer<QWidget>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->parentWidget())
            windows.append(widget);
    }
    for (const QPointer<QWidget> &window : windows)
        delete window.data();

    // The room goes before the log closes, so its last lines are still written.
    KX::ZoneFrameWrapper::instance()->Uninit();
    KX::AppCleanup();
    KX::SingleApplication::destroyInstance();
    return 0;
}
