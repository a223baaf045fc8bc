/*
 * Carries log lines from LogMsg and Qt's message handler through a queue to the thread in run(),
 * which writes them to the run's file. Init opens the file and starts that thread; UnInit stops
 * the intake, lets the queue drain, closes the file and marks it ready for upload. After a crash
 * LogMsg writes past the queue, and the dump is recorded by the GUI thread or, after a timeout, by
 * the crashing thread itself. Where the stream and queue locks are held together, the stream lock
 * is taken first.
 */
#include "log.h"

#include "crashhandlerposix.h"
#include "loguploadrecord.h"
#include "ppathmanager.h"
#include "pversion.h"
#include "serverconfig.h"
#include "wyxlog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace KX {
namespace {
std::atomic<int> g_minLevel{INFO};
// Set when the instance is destroyed at exit: later lines (from other static destructors) go nowhere.
std::atomic<bool> g_gone{false};
std::atomic<int> g_crashHandOverMs{5000};
std::atomic<qint64> g_fileSizeCap{Log::kMaxFileSize};
constexpr int kCrashLockWaitMs = 1000;

const char *levelTag(int level)
{
    switch (level) {
    case DEBUG: return "[DEBUG]";
    case INFO: return "[INFO]";
    case WARNING: return "[WARNING]";
    case ERROR: return "[ERROR]";
    default: return "";
    }
}

// The local time, or UTC when the local time cannot be had (under load the C library's time-zone
// state can fail a conversion): an invalid time prints as nothing, which named the log file
// "Tavrin_.txt" for every run that met it.
QDateTime now()
{
    const QDateTime local = QDateTime::currentDateTime();
    return local.isValid() ? local : QDateTime::currentDateTimeUtc();
}

QString formatLine(int level, const QString &text)
{
    return now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
        + QLatin1String(levelTag(level)) + QLatin1Char(':') + WYX::escapeControls(text) + QStringLiteral("\r\n");
}

// Once the instance is destroyed the crash is dropped here, since GetInstance would hand out a
// dead object.
void forwardCrash(const std::string &crash_info, const std::string &dump_file_path)
{
    if (g_gone.load())
        return;
    Log::GetInstance().OnCrashHandler(crash_info, dump_file_path);
}
// Starts a program detached, in a session of its own, with the default signal dispositions.
// posix_spawn does not copy the address space, which fork does page table by page table with
// every library of the program mapped: that made starting the uploader a noticeable part of
// the program's start. A thread of its own collects the child when it ends.
bool spawnDetached(const QString &program, const QStringList &arguments)
{
    std::vector<QByteArray> args;
    args.push_back(QFile::encodeName(program));
    for (const QString &argument : arguments)
        args.push_back(QFile::encodeName(argument));
    // argv points into the byte arrays of args, so args must be complete before this and stay
    // alive until posix_spawn returns.
    std::vector<char *> argv;
    for (QByteArray &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0)
        return false;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // The signal mask and the default set take effect only with their flags. The empty mask
    // matters because a child would otherwise inherit the signals blocked in the calling thread.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // The child outlives the program's streams: it must not keep a pipe of the caller open,
    // neither as its own streams nor as any other descriptor the program had without close-on-exec.
    posix_spawn_file_actions_t files;
    if (posix_spawn_file_actions_init(&files) != 0) {
        posix_spawnattr_destroy(&attr);
        return false;
    }
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    // File actions run in the order they were added, so the three standard streams are in place
    // before everything from descriptor 3 up is closed.
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
    pid_t pid = -1;
    // posix_spawn returns the error number itself instead of setting errno, hence the test of rc
    // against 0.
    const int rc = posix_spawn(&pid, argv[0], &files, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return false;
    // Without waitpid the ended child would stay a zombie for as long as the program runs. pid is
    // captured by value because the thread outlives this call, and a wait interrupted by a signal
    // is repeated.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace

Log &Log::GetInstance()
{
    static Log instance;
    return instance;
}

Log::Log() = default;

Log::~Log()
{
    // Set first, so that the message handler, the log call sink and the crash callback stop using
    // the instance while it is torn down.
    g_gone = true;
    if (m_handlerInstalled)
        qInstallMessageHandler(m_previousHandler);
    if (isRunning()) {
        {
            QMutexLocker locker(&m_queueMutex);
            // Changed under the mutex: otherwise the writer could test m_running, miss the wake-up
            // and sleep on while wait() blocks for good.
            m_running = false;
            m_accepting = false;
            m_wakeUp.wakeAll();
        }
        wait();
    }
    // Deleting the stream flushes it into m_file, which still exists here: the file is a child
    // object and goes later, in the QObject destructor.
    delete m_stream;
}

void Log::SetName(const QString &name)
{
    m_name = name;
    if (m_uploadRecord)
        m_uploadRecord->SetKey(name);
}

bool Log::Init()
{
    m_logFolder = PPathManager::getInstance()->getLogPath();
    if (QCoreApplication::arguments().contains(QStringLiteral("-debug"))) {
        // In debug mode no file is opened and no writer thread starts; LogMsg sends its lines to
        // Qt's debug output instead.
        m_debugMode = true;
    } else if (!isRunning()) {
        OpenLogFile();
        {
            QMutexLocker locker(&m_queueMutex);
            // Must be true before start(): with an empty queue and m_running false, run() would
            // return at once.
            m_running = true;
        }
        start(QThread::InheritPriority);
        const QtMessageHandler previous = qInstallMessageHandler(&Log::MessageHandler);
        // On a repeated Init the handler found may be this class's own. Keeping that as the
        // previous one would make UnInit install it again instead of removing it.
        if (previous != &Log::MessageHandler)
            m_previousHandler = previous;
        m_handlerInstalled = true;
    }

    // Information, not a fault: an ERROR line at every start hides the real ones.
    qInfo() << " version:" << PVersion::current().toFullString() << "  " << __DATE__ << " / "
            << __TIME__;

    // OnCrashHandler compares against this id to tell whether the crash is on the thread that
    // called Init.
    m_initThreadId = QThread::currentThreadId();
    qInfo() << "CreateConnections QThread::currentThreadId()  " << m_initThreadId;
    // The queued connection runs the slot in the thread the Log object lives in, which is the one
    // that created it, not the writer thread. The unique flag keeps a second Init from connecting
    // the slot twice.
    connect(this, &Log::crashHappened, this, &Log::OnCrashHappened,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));

    if (!m_crashHandler)
        m_crashHandler.reset(new CrashHandlerPosix);
    // Uninstalled first so that a repeated Init installs the handler anew with the current log
    // folder.
    m_crashHandler->UnInit();
    m_crashHandler->Init(m_logFolder.toUtf8().toStdString(), &forwardCrash);
    return true;
}

void Log::RemoveOldFiles()
{
    const QDateTime today = now();
    const QFileInfoList files = QDir(m_logFolder).entryInfoList(
        QStringList{QStringLiteral("*.txt"), QStringLiteral("*.dmp")}, QDir::Files);
    for (const QFileInfo &file : files) {
        // daysTo counts calendar days, whatever the time of day: a file last changed 7 days ago
        // stays, one from 8 days ago goes.
        if (file.lastModified().daysTo(today) > kRetentionDays)
            QFile::remove(file.absoluteFilePath());
    }
}

void Log::OpenLogFile()
{
    RemoveOldFiles();
    const QString name = m_name + QLatin1Char('_')
        + now().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss_zzz"))
        + QStringLiteral(".txt");
    QMutexLocker streamLocker(&m_streamMutex);
    m_logFilePath = PPathManager::getInstance()->joinPathName(m_logFolder, name);
    // The stream goes before its file, because deleting it flushes into the file.
    delete m_stream;
    m_stream = nullptr;
    delete m_file;
    m_file = new QFile(m_logFilePath, this);
    // Static, so the complaint on stderr appears once per process however often the file is
    // opened.
    static std::atomic<bool> reported{false};
    if (m_logFolder.isEmpty()) {
        // No folder: never a file beside the root; the program goes on without its log file.
        if (!reported.exchange(true))
            std::fprintf(stderr, "log file not written:reason=no log folder under %s\n",
                     QFile::encodeName(PPathManager::getInstance()->getAppDataLocation()).constData());
    } else if (m_file->open(QIODevice::WriteOnly | QIODevice::Append)) {
        // The log names the signed-in account: readable by the user only.
        m_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_stream = new QTextStream(m_file);
        m_stream->setCodec("UTF-8");
        m_stream->setGenerateByteOrderMark(false);
    } else if (!reported.exchange(true)) {
        std::fprintf(stderr, "log file not written:file=%s,reason=%s\n", QFile::encodeName(m_logFilePath).constData(),
                     m_file->errorString().toLocal8Bit().constData());
    }
    // The queue lock is taken inside the stream lock, in the same order as in EnterDirectWrite;
    // the reverse order could deadlock. With no stream m_accepting stays false, and LogMsg drops
    // lines instead of queuing what cannot be written.
    QMutexLocker locker(&m_queueMutex);
    m_accepting = m_stream != nullptr;
}

void Log::InitUploadRecord()
{
    m_uploadRecord.reset(new LogUploadRecord);
    const QString envName = ServerConfig::GetInstance().GetEnvName();
    m_uploadRecord->SetKey(m_name);
    m_uploadRecord->SetV2(envName);
    m_uploadRecord->SetVersion(PVersion::current().toFullString());
    {
        // Kept as a copy under the lock because QueueCrashOnPrivateConnection reads it from the
        // crashing thread.
        QMutexLocker locker(&m_infoMutex);
        m_envName = envName;
    }
    // Init may not have run yet, so the folder is fetched here when it is still unknown.
    if (m_logFolder.isEmpty())
        m_logFolder = PPathManager::getInstance()->getLogPath();
    m_dbPath = m_logFolder.isEmpty()
        ? QString()
        : PPathManager::getInstance()->joinPathName(m_logFolder, QStringLiteral("upload_info"));
}

void Log::MarkPendingRecords()
{
    InitUploadRecord();
    if (m_dbPath.isEmpty()) {
        LOG_WARNING(QStringLiteral("upload records not kept:reason=no log folder"));
        return;
    }
    // Frees the records already in the database for upload, for example a log still pending
    // because its run ended without UnInit. SetUserInfo adds the current log later, as pending, so
    // it is not among them.
    if (m_uploadRecord->Init(m_dbPath))
        m_uploadRecord->MarkAllReady();
}

void Log::SetUploaderPath(const QString &path) { m_uploaderPath = path; }

QString Log::UploaderPath() const
{
    if (!m_uploaderPath.isEmpty())
        return m_uploaderPath;
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QDir::separator()
                                    + QStringLiteral("logferry"));
}

void Log::StartUploadProc()
{
    const QString path = UploaderPath();
    // The tests run left to right, so nothing is spawned without a database path or an executable
    // uploader. ret tells whether the uploader was launched, not whether it uploaded anything.
    const bool ret = !m_dbPath.isEmpty() && QFileInfo(path).isExecutable()
        && spawnDetached(path, QStringList{m_dbPath});
    LOG_INFO(QStringLiteral("Start log process:uploadProcPath=%1,log_upload_record_db_path_=%2,ret=%3")
                 .arg(path, m_dbPath, ret ? QStringLiteral("true") : QStringLiteral("false")));
}

// The order matters: Qt's messages are turned away first, then new lines are refused, then the
// writer empties the queue and ends, and after that the stream and file can go. A later Init can
// start all of it again.
void Log::UnInit()
{
    if (m_handlerInstalled) {
        qInstallMessageHandler(m_previousHandler);
        m_previousHandler = nullptr;
        m_handlerInstalled = false;
    }
    bool wasRunning = false;
    {
        QMutexLocker locker(&m_queueMutex);
        m_accepting = false;
        if (m_running) {
            m_running = false;
            wasRunning = true;
            m_wakeUp.wakeAll();
        }
    }
    // Waits with the queue lock released, since run() needs that lock to take its last batch.
    if (wasRunning)
        wait();
    {
        QMutexLocker locker(&m_streamMutex);
        delete m_stream;
        m_stream = nullptr;
        if (m_file) {
            m_file->close();
            delete m_file;
            m_file = nullptr;
        }
    }
    // The record turns ready after the file is closed, so the uploader is not told of a log that
    // is still being written.
    if (m_uploadRecord && m_uploadRecord->IsOpened()) {
        if (!m_logFilePath.isEmpty())
            m_uploadRecord->UpdateRecordFlag(m_logFilePath, LogUploadRecord::FlagReady);
        m_uploadRecord->Close();
    }
}

// A line takes one of three ways: to Qt's debug output in debug mode, where the minimum level is
// not applied; into the queue in normal running; or straight to the file, flushed at once, after
// EnterDirectWrite.
void Log::LogMsg(LogLevel level, const QString &text)
{
    const QString line = formatLine(level, text);
    if (m_debugMode) {
        QMessageLogger().debug().noquote() << line;
        return;
    }
    if (static_cast<int>(level) < g_minLevel.load())
        return;
    if (!m_directWrite.load()) {
        QMutexLocker locker(&m_queueMutex);
        if (!m_accepting)
            return;
        // Tested again under the lock, because a crash may have switched to direct writing while
        // this thread waited for it. A line queued after EnterDirectWrite emptied the queue would
        // depend on the writer thread still running.
        if (!m_directWrite.load()) {
            m_queue.append(line);
            m_wakeUp.wakeAll();
            return;
        }
    }
    // After a crash the thread that died may hold the lock: never wait for it without bound.
    if (!m_streamMutex.tryLock(kCrashLockWaitMs))
        return;
    WriteLine(line);
    if (m_stream)
        m_stream->flush();
    m_streamMutex.unlock();
}

void Log::LogFormatMsg(LogLevel level, const char *format, ...)
{
    char buffer[4096] = {};
    va_list args;
    va_start(args, format);
    // Up to 4095 bytes of text and the terminating zero.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    LogMsg(level, QString::fromUtf8(buffer));
}

void Log::SetMinLevel(int level) { g_minLevel = level; }
int Log::MinLevel() { return g_minLevel; }
void Log::SetCrashHandOverTimeout(int msecs) { g_crashHandOverMs = msecs; }

void Log::SetFileSizeCap(qint64 bytes) { g_fileSizeCap = bytes > 0 ? bytes : kMaxFileSize; }

LogLevel Log::FromLogCallLevel(int level)
{
    switch (level) {
    case 1: return INFO;
    case 2: return WARNING;
    case 3:
    case 4: return ERROR;
    default: return DEBUG;
    }
}

void Log::LogCallSink(int level, const char *line)
{
    if (g_gone.load())
        return;
    GetInstance().LogMsg(FromLogCallLevel(level), QString::fromUtf8(line));
}

QString Log::LogFilePath() const
{
    QMutexLocker locker(&m_streamMutex);
    return m_logFilePath;
}

// Called with m_streamMutex held.
void Log::WriteLine(const QString &line)
{
    if (!m_stream)
        return;
    // At the cap the file starts again empty under the same name, so the upload records and the
    // crash path still point at the run's log, and later lines (a crash's among them) are kept.
    if (QFileInfo(m_logFilePath).size() >= g_fileSizeCap.load()) {
        m_stream->flush();
        delete m_stream;
        m_stream = nullptr;
        m_file->close();
        QFile::remove(m_logFilePath);
        // If this fails m_stream stays null, and WriteLine ignores the lines that follow.
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        m_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_stream = new QTextStream(m_file);
        m_stream->setCodec("UTF-8");
        m_stream->setGenerateByteOrderMark(false);
    }
    *m_stream << line;
}

// Takes the whole queue in one swap, so logging threads are held up for the swap and not for the
// disk.
void Log::run()
{
    for (;;) {
        QStringList batch;
        bool running = false;
        {
            QMutexLocker locker(&m_queueMutex);
            // A loop, because a wait can end without a line having arrived.
            while (m_queue.isEmpty() && m_running)
                m_wakeUp.wait(&m_queueMutex);
            batch.swap(m_queue);
            // Read under the same lock as the batch, so a stop still writes what was queued: with
            // 3 lines waiting and m_running false, the 3 are written and then the loop ends.
            running = m_running;
        }
        if (!batch.isEmpty()) {
            QMutexLocker streamLocker(&m_streamMutex);
            for (const QString &line : qAsConst(batch))
                WriteLine(line);
            if (m_stream)
                m_stream->flush();
        }
        if (!running)
            break;
    }
}

void Log::MessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_gone.load())
        return;
    QString file = QString::fromUtf8(context.file ? context.file : "");
    // Keeps what follows the last separator of either kind: in "/src/base/log.cpp" it is at index
    // 9, so the name starts at 10. Without a separator -1 + 1 gives 0 and the name stays whole.
    file = file.mid(qMax(file.lastIndexOf(QLatin1Char('\\')), file.lastIndexOf(QLatin1Char('/'))) + 1);
    const QString text =
        QStringLiteral("File:(%1) Line:(%2)").arg(file).arg(context.line) + QStringLiteral("  ") + message;
    switch (type) {
    case QtDebugMsg: GetInstance().LogMsg(DEBUG, text); break;
    case QtInfoMsg: GetInstance().LogMsg(INFO, text); break;
    case QtCriticalMsg:
    case QtFatalMsg: GetInstance().LogMsg(ERROR, text); break;
    // Warnings from Qt's logger are left out of the log, which includes the ones Locale prints
    // about its table.
    case QtWarningMsg: break;
    }
}

void Log::SetUserInfo(unsigned int uid, const QString &user_account, const QString &user_name)
{
    LOG_INFO(QStringLiteral("uid=%1,user_account=%2,user_name=%3,log_upload_record_=%4")
                 .arg(uid)
                 .arg(user_account, user_name, WYX::debugString(m_uploadRecord)));
    {
        // Kept for the crash path even without an upload record. The record has to exist before
        // this call, through MarkPendingRecords, for the log to be registered below.
        QMutexLocker locker(&m_infoMutex);
        m_uid = uid;
        m_userAccount = user_account;
        m_userName = user_name;
    }
    if (!m_uploadRecord)
        return;
    m_uploadRecord->SetUserInfo(LogUploadRecord::UserInfo{uid, user_account, user_name});
    // The log is still growing, so it enters as pending. UnInit makes it ready, or a crash does,
    // or else MarkPendingRecords in a later run.
    if (!m_logFilePath.isEmpty())
        m_uploadRecord->AddLogRecord(m_logFilePath, LogUploadRecord::TypeLog, LogUploadRecord::FlagPending);
}

void Log::SetOrderId(const QString &order_id)
{
    if (m_uploadRecord)
        m_uploadRecord->UpdateRecordOrderId(m_logFilePath, order_id);
}

void Log::UploadLogFile()
{
    if (m_logFilePath.isEmpty() || !QFileInfo::exists(m_logFilePath))
        return;
    {
        QMutexLocker locker(&m_streamMutex);
        if (m_stream)
            m_stream->flush();
    }
    // Cuts the 4 characters of ".txt": "a_1.txt" becomes "a_1_u.txt". The uploader gets this copy
    // while the original stays open for writing.
    const QString copy = m_logFilePath.left(m_logFilePath.size() - 4) + QStringLiteral("_u.txt");
    // QFile::copy fails on an existing target, so the copy from an earlier upload has to go first.
    QFile::remove(copy);
    if (!QFile::copy(m_logFilePath, copy))
        qCritical() << "copy failed  ";
    if (m_uploadRecord)
        m_uploadRecord->AddLogRecord(copy, LogUploadRecord::TypeLog, LogUploadRecord::FlagReady);
    StartUploadProc();
}

// test_and_set returns the old value, so the first caller gets true and later ones false. The flag
// is not cleared again, so one crash is handled per process.
bool Log::ClaimCrash() { return !m_crashClaimed.test_and_set(); }

void Log::EnterDirectWrite()
{
    // Set before the queue is emptied, so that new lines go past it. A lock that cannot be had
    // within the limit costs the queued lines, not the crash handling.
    m_directWrite = true;
    // The crashed thread may hold either lock; the queue is drained only when both are free.
    if (!m_streamMutex.tryLock(kCrashLockWaitMs))
        return;
    QStringList pending;
    if (m_queueMutex.tryLock(kCrashLockWaitMs)) {
        pending.swap(m_queue);
        m_queueMutex.unlock();
    }
    for (const QString &line : qAsConst(pending))
        WriteLine(line);
    if (m_stream)
        m_stream->flush();
    m_streamMutex.unlock();
}

void Log::OnCrashHandler(const std::string &crash_info, const std::string &dump_file_path)
{
    qCritical() << "OnCrashHandler QThread::currentThreadId()  " << QThread::currentThreadId();
    const QString info = QString::fromStdString(crash_info);
    const QString dump = QString::fromStdString(dump_file_path);
    // On this thread the slot is called directly: waiting here for a queued call to the same
    // thread would just run into the timeout.
    if (QThread::currentThreadId() == m_initThreadId) {
        OnCrashHappened(info, dump);
        return;
    }
    // The upload queue's connection belongs to the GUI thread: hand the dump over, but never
    // wait without bound, since the GUI thread may itself be waiting for this thread.
    emit crashHappened(info, dump);
    const int timeout = g_crashHandOverMs.load();
    // The permit comes from OnCrashHappened once the dump is recorded. If it does not come in
    // time, whoever wins ClaimCrash records the dump, and a late queued call then returns without
    // doing anything.
    if (m_crashHandled.tryAcquire(1, timeout))
        return;
    if (ClaimCrash()) {
        QueueCrashOnPrivateConnection(dump);
        return;
    }
    // The GUI thread took the dump just now; let it finish.
    m_crashHandled.tryAcquire(1, timeout);
}

void Log::OnCrashHappened(QString crash_info, QString dump_file_path)
{
    Q_UNUSED(crash_info)
    if (!ClaimCrash())
        return;
    qCritical() << "OnCrashHappened QThread::currentThreadId()  " << QThread::currentThreadId();
    // Comes before the next message, so that the line naming the dump reaches the file at once and
    // does not wait for the writer thread.
    EnterDirectWrite();
    qCritical() << "!!!Crash happens, file:" << dump_file_path;
    if (m_uploadRecord) {
        m_uploadRecord->AddLogRecord(dump_file_path, LogUploadRecord::TypeCrash, LogUploadRecord::FlagReady);
        // The run's log goes out with the dump.
        m_uploadRecord->MarkAllReady();
    }
    // Lets the crashing thread in OnCrashHandler go on; released after the records are written,
    // since the process may end right after that.
    m_crashHandled.release();
}

void Log::QueueCrashOnPrivateConnection(const QString &dump_file_path)
{
    EnterDirectWrite();
    LogMsg(ERROR, QStringLiteral("crash hand-over timed out:thread queues the dump itself,file=%1")
                      .arg(dump_file_path));
    qCritical() << "!!!Crash happens, file:" << dump_file_path;
    if (m_dbPath.isEmpty())
        return;
    // Qt allows a database connection to be used only in the thread that created it, so
    // m_uploadRecord is left alone and a separate record is opened under another name.
    LogUploadRecord record(QStringLiteral("sqlite1_crash"));
    {
        // Account and environment come from the copies made by SetUserInfo and InitUploadRecord,
        // which may run on another thread.
        QMutexLocker locker(&m_infoMutex);
        record.SetKey(m_name);
        record.SetV2(m_envName);
        record.SetUserInfo(LogUploadRecord::UserInfo{m_uid, m_userAccount, m_userName});
    }
    record.SetVersion(PVersion::current().toFullString());
    if (record.Init(m_dbPath)) {
        record.AddLogRecord(dump_file_path, LogUploadRecord::TypeCrash, LogUploadRecord::FlagReady);
        record.MarkAllReady();
        record.Close();
    }
}

} // namespace KX
