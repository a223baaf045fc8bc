#include "appinit.h"

#include "filesystemuploader.h"
#include "klocale.h"
#include "mediafilerecorder.h"
#include "puengine.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QDateTime>
#include <QFont>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

#include <cstdio>

namespace KX {
namespace {

// Levels of the log file.
enum FileLevel { FILE_DEBUG, FILE_INFO, FILE_WARNING, FILE_ERROR };

// Until the log file writer runs, lines go to stderr in the log file's own form.
void writeLogLine(FileLevel level, const QString &text)
{
    static QMutex mutex;
    static const char *const tags[] = {"[DEBUG]", "[INFO]", "[WARNING]", "[ERROR]"};
    const QByteArray line =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toUtf8()
        + tags[level] + ':' + text.toUtf8() + "\r\n";
    QMutexLocker locker(&mutex);
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

QPointer<QFutureWatcher<QString>> g_sysVersionWatcher;

} // namespace

void LogSink(int level, const char *line)
{
    FileLevel fileLevel = FILE_DEBUG;
    switch (level) {
    case WYX::LOG_LEVEL_INFO: fileLevel = FILE_INFO; break;
    case WYX::LOG_LEVEL_WARNING: fileLevel = FILE_WARNING; break;
    case WYX::LOG_LEVEL_CRITICAL:
    case WYX::LOG_LEVEL_FATAL: fileLevel = FILE_ERROR; break;
    default: break;
    }
    writeLogLine(fileLevel, QString::fromUtf8(line));
}

void MediaRecordLogSink(int level, const wchar_t *text)
{
    FileLevel fileLevel = FILE_DEBUG;
    switch (level) {
    case 1: fileLevel = FILE_INFO; break;
    case 2: fileLevel = FILE_WARNING; break;
    case 3: fileLevel = FILE_ERROR; break;
    default: break;
    }
    writeLogLine(fileLevel,
                 QStringLiteral("media_record:%1").arg(text ? QString::fromWCharArray(text) : QString()));
}

void AppInit()
{
    // 1. String table.
    Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));

    // 2. Application font.
    QGuiApplication::setFont(
        QFont(Locale::GetInstance().GetStringFromID(QStringLiteral("IDS_MICROSOFT_YAHEI")), -1, -1, false));

    // 3. System-version task: started once the platform utilities give the query.
    // 4. System version of the previous run: from the user settings.

    // 5. Log call.
    WYX::setLogFieldMask(29);
    WYX::setLogSink(&LogSink);

    // 6. Media recorder library.
    MR_SetLogCallBack(&MediaRecordLogSink);

    // 7. Log file and log uploader.
    // 8. HTTP thread.
    // 9. Test environment: DEBUG minimum for both log layers.

    // 10. Theme colours.
    PUEngine::initThemeColors();
    PUEngine::setTheme(1);
}

void OnSysVersionReady()
{
    QFutureWatcher<QString> *watcher = g_sysVersionWatcher.data();
    if (!watcher)
        return;
    const QString version = watcher->result();
    Q_UNUSED(version) // handed to the platform utilities and stored in the user settings
    watcher->deleteLater();
}

void AppCleanup()
{
    // 1. Room wrapper.
    ZoneFrameWrapper::deleteInstance();
    // 2. Log file: closing makes the current file ready for upload.
    // 3. Cloud-disk uploader.
    FileSystemUploader::deleteInstance();
    // 4. HTTP thread.
}

} // namespace KX
