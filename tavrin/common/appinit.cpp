#include "appinit.h"

#include "fileutility.h"
#include "filesystemuploader.h"
#include "globalconfig.h"
#include "globalnetworkmanager.h"
#include "klocale.h"
#include "log.h"
#include "mediafilerecorder.h"
#include "paccountsessionprovider.h"
#include "pdownloadmanager.h"
#include "pplatformutils.h"
#include "puengine.h"
#include "serverconfig.h"
#include "servicetrust.h"
#include "wyxhttpcourse.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QFont>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPointer>
#include <QStringList>

#include <cstdio>


namespace KX {
namespace {

QPointer<QFutureWatcher<QString>> g_sysVersionWatcher;

QString stringTableText(const QString &id) { return Locale::GetInstance().GetStringFromID(id); }

// The string table is read before the log file exists. Its notices about its own entries (ids
// defined twice, empty texts) say nothing about the user's system, so they are held back here and
// written to the log at DEBUG once it runs, instead of reaching stderr on every start.
QStringList *g_tableNotices = nullptr;
QtMessageHandler g_previousHandler = nullptr;

void holdTableNotice(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && g_tableNotices)
        g_tableNotices->append(text);
    else if (g_previousHandler)
        g_previousHandler(type, context, text);
}

QStringList loadStringTable(const QString &path)
{
    QStringList notices;
    g_tableNotices = &notices;
    g_previousHandler = qInstallMessageHandler(&holdTableNotice);
    Locale::GetInstance().Load(path);
    qInstallMessageHandler(g_previousHandler);
    g_tableNotices = nullptr;
    if (Locale::GetInstance().IsEmpty())
        std::fprintf(stderr, "tavrin: string table not loaded: %s\n", qPrintable(path));
    return notices;
}

} // namespace

void LogSink(int level, const char *line)
{
    Log::LogCallSink(level, line);
}

void MediaRecordLogSink(int level, const wchar_t *text)
{
    LogLevel fileLevel = DEBUG;
    switch (level) {
    case 1: fileLevel = INFO; break;
    case 2: fileLevel = WARNING; break;
    case 3: fileLevel = ERROR; break;
    default: break;
    }
    Log::GetInstance().LogMsg(
        fileLevel, QStringLiteral("media_record:%1").arg(text ? QString::fromWCharArray(text) : QString()));
}

QStringList InitStringTable(const QString &path)
{
    const QStringList notices = loadStringTable(path);
    PPlatformUtils::setStringLookup(&stringTableText);
    return notices;
}

void AppInit()
{
    // 1. String table.
    const QStringList tableNotices = InitStringTable();

    // 2. Application font.
    QGuiApplication::setFont(
        QFont(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_MICROSOFT_YAHEI")), -1, -1, false));

    // 3. System-version task on the global pool; its watcher deletes itself when it has ended.
    auto *watcher = new QFutureWatcher<QString>();
    g_sysVersionWatcher = watcher;
    QObject::connect(watcher, &QFutureWatcher<QString>::finished, watcher, &OnSysVersionReady,
                     Qt::DirectConnection);
    PPlatformUtils::startSystemTypeQuery(watcher);

    // 4. Until it ends, requests carry the system version of the previous run.
    PPlatformUtils::setSysVersion(GlobalConfig::GetInstance().GetPublicKeySysVersion());

    // 5. Log call.
    WYX::setLogFieldMask(29);
    WYX::setLogSink(&LogSink);

    // 6. Media recorder library.
    MR_SetLogCallBack(&MediaRecordLogSink);

    // 7. Log file and log uploader.
    Log &log = Log::GetInstance();
    log.SetName(QStringLiteral("Tavrin"));
    log.Init();
    // The settings file was read before the log existed: its problem goes into the log now.
    GlobalConfig::GetInstance().ReportFileProblem();
    log.MarkPendingRecords();
    log.StartUploadProc();
    // Every API request carries the session headers of the account model.
    PAccountSessionProvider::install();

    // 8. HTTP thread, after a local service's authority has joined every TLS road's trust list.
    InstallServiceTrust();
    GlobalNetworkManager::instance()->startThread();
    // The network layer reaches the account model's downloads through an interface.
    PDownloadManager::install();

    // 9. Test environment: DEBUG minimum for both log layers.
    if (ServerConfig::GetInstance().IsRD()) {
        Log::SetMinLevel(DEBUG);
        WYX::setLogMinLevel(WYX::LOG_LEVEL_DEBUG);
    }

    for (const QString &notice : tableNotices)
        LOG_DEBUG(QStringLiteral("string table:%1").arg(notice));

    // 10. Theme colours.
    PUEngine::initThemeColors();
    PUEngine::setTheme(1);
    // The course theme's default video colour follows the selected theme.
    WYXHttp::WatermarkConfig::setThemeColorLookup(&PUEngine::getThemeColor);
}

void OnSysVersionReady()
{
    QFutureWatcher<QString> *watcher = g_sysVersionWatcher.data();
    if (!watcher)
        return;
    const QString version = watcher->result();
    PPlatformUtils::setSysVersion(version);
    GlobalConfig::GetInstance().SetPublicKeySysVersion(version);
    watcher->deleteLater();
}

void AppCleanup()
{
    // 1. Room wrapper.
    ZoneFrameWrapper::deleteInstance();
    // 2. Log file: closing makes the current file ready for upload.
    Log::GetInstance().UnInit();
    // 3. Cloud-disk uploader.
    FileSystemUploader::deleteInstance();
    // 4. HTTP thread.
    GlobalNetworkManager::instance()->exitThread();
}

QString ApplicationStyleSheet()
{
    const QStringList styleSheets{QStringLiteral(":/skin.css"),
                                  PUEngine::getSkinPath(QStringLiteral(":/style/skin.css")),
                                  QStringLiteral(":/widgetkit.css"),
                                  PUEngine::getSkinPath(QStringLiteral(":/all.css"))};
    return QString::fromUtf8(FileUtility::ReadFiles(styleSheets));
}

} // namespace KX
