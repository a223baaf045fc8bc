/*
 * Sends the log files queued in a record database through the upload service. Start() brings up
 * the service, then the records, then a timer whose passes hand over the ready files. Reports
 * return through a static callback and a queued signal to OnUploadProgress(), which drops the
 * record of a finished file or counts a failure. Two tables keyed by path keep a file from being
 * sent twice at once or retried without end. Passes and finished files lead to
 * CheckExitCondition(), which asks for the end once the main program is gone and the queue is
 * empty, hopeless or waited for long enough.
 */
#include "uploader.h"

#include "log.h"
#include "ppathmanager.h"
#include "processprobe.h"
#include "serverconfig.h"
#include "uploadservice.h"
#include "wyxlog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#ifndef LOGFERRY_FILE_HOST
#error "LOGFERRY_FILE_HOST must come from the build"
#endif

namespace KX {
namespace {

const QString kFileHost = QStringLiteral(LOGFERRY_FILE_HOST);
const QString kTableDomain = QStringLiteral(LOGFERRY_TABLE_DOMAIN);
const QString kServiceDomain = QStringLiteral(LOGFERRY_SERVICE_DOMAIN);
const QString kMainProgram = QStringLiteral("tavrin");

std::string utf8(const QString &text) { return text.toUtf8().toStdString(); }

} // namespace

// The static callback finds the uploader here. Set by the constructor and cleared by the
// destructor, so the code counts on one uploader at a time.
std::atomic<Uploader *> Uploader::s_instance{nullptr};

Uploader::Uploader()
{
    qRegisterMetaType<QString>("QString");
    // Queued, so that reports from the service's thread are handled in this object's thread; the
    // records and the tables then need no lock.
    connect(this, &Uploader::uploadProgressChanged, this, &Uploader::OnUploadProgress, Qt::QueuedConnection);
    s_instance = this;
}

Uploader::~Uploader()
{
    if (m_timer && m_timer->isActive())
        m_timer->stop();
    m_record.Close();
    // Joins the service's thread: no callback can reach this object afterwards.
    if (m_serviceStarted)
        upload_destory();
    s_instance = nullptr;
}

QString Uploader::ReplaceDomain(const QString &url)
{
    QString result = url;
    // Replaces each occurrence in the whole address, not just in the host part.
    result.replace(kTableDomain, kServiceDomain, Qt::CaseSensitive);
    return result;
}

FileConfig Uploader::BuildFileConfig()
{
    FileConfig config;
    config.data_dir =
        utf8(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/log_uploader"));
    // With a service file its addresses are used alone; the built-in host does not fill in for a
    // missing one.
    const ServerConfig &server = ServerConfig::GetInstance();
    if (server.HasServiceFile()) {
        // A refused description file leaves every address empty, and the service refuses to start.
        const QString auth = server.GetUrl(48);
        config.auth_url = utf8(auth);
        config.check_url = utf8(server.GetUrl(49));
        config.upload_url = utf8(server.GetUrl(50));
        // Resolving swaps the last path segment: /filesys/ask_auth gives /filesys/fetch. An empty
        // address stays empty instead of turning into a bare "fetch".
        config.meta_url = auth.isEmpty() ? std::string() : utf8(QUrl(auth).resolved(QUrl(QStringLiteral("fetch"))).toString());
        return config;
    }
    const QString https = QStringLiteral("https://") + kFileHost;
    config.auth_url = utf8(ReplaceDomain(https + QStringLiteral("/filesys/ask_auth")));
    config.check_url = utf8(ReplaceDomain(https + QStringLiteral("/filesys/try_upload")));
    config.upload_url = utf8(ReplaceDomain(QStringLiteral("http://") + kFileHost + QStringLiteral(":23620/upload")));
    config.meta_url = utf8(ReplaceDomain(https + QStringLiteral("/filesys/fetch")));
    return config;
}

bool Uploader::Start(const QString &dbPath)
{
    const FileConfig config = BuildFileConfig();
    const QString dataDir = QString::fromStdString(config.data_dir);
    if (!QFileInfo(dataDir).isDir())
        QDir().mkpath(dataDir);
    if (!upload_init(config)) {
        LOG_ERROR(QStringLiteral("upload_init failed:data_dir=%1").arg(dataDir));
        return false;
    }
    // Set before the records are opened, so that the destructor shuts the service down even when
    // that fails.
    m_serviceStarted = true;
    upload_progress(&Uploader::OnUploadProgressCallback, nullptr);

    const bool ok = m_record.Init(dbPath);
    LOG_INFO(QStringLiteral("ret=%1,recordDBPath=%2").arg(ok ? QStringLiteral("true") : QStringLiteral("false"), dbPath));
    if (ok) {
        m_timer = new QTimer(this);
        m_timer->setInterval(kPassIntervalMs);
        connect(m_timer, &QTimer::timeout, this, &Uploader::OnUploadFileTimer);
        m_timer->start();
        // The first pass need not wait for a whole interval.
        OnUploadFileTimer();
    }
    return ok;
}

void Uploader::OnUploadFileTimer()
{
    QVector<LogUploadRecord::UploadRecord> records;
    if (m_record.GetRecord(records)) {
        for (const LogUploadRecord::UploadRecord &record : qAsConst(records)) {
            qInfo().noquote() << record.fileName;
            if (record.flag != LogUploadRecord::FlagReady)
                continue;
            // A file still on its way is not handed over again; its report ends the transfer.
            if (m_inFlight.contains(record.filePath))
                continue;
            // Given up for this run only: the record stays, and the counts live in memory, so the
            // next start tries again.
            if (m_failures.value(record.filePath) >= kMaxFailedTransfers)
                continue;
            const int r = UploadRecordFile(record);
            // 0 also comes back when the file was missing and its record was deleted. The exists
            // test keeps that case out of m_inFlight, where no report would remove it. A code of
            // -3 is handled like a finished transfer, and other nonzero codes count as failures.
            // Reports arrive queued, so none is handled before the insert.
            if (r == 0 && QFileInfo::exists(record.filePath))
                m_inFlight.insert(record.filePath);
            else if (r == -3)
                OnUploadProgress(record.filePath, 100);
            else if (r != 0)
                CountFailure(record.filePath);
        }
    }
    CheckExitCondition();
}

std::map<std::string, std::string> Uploader::BuildHeaders(const LogUploadRecord::UploadRecord &record,
                                                          const QDate &today)
{
    // Without v1 the id is the phone number followed by the day as eight digits, so the same
    // record sent on another day gets another id.
    const QString orderId = record.v1.isEmpty()
        ? record.userPhoneNum + today.toString(QStringLiteral("yyyyMMdd"))
        : record.v1;
    return {
        {"X-Key-Biz", "kexora"},
        {"X-Key-Uid", utf8(record.uid)},
        {"X-Key-Order-Id", utf8(orderId)},
        {"X-File-Type", utf8(record.logType)},
        {"X-Key-Telephone", utf8(record.userPhoneNum)},
        {"X-Key-Filekey", utf8(record.fileName)},
        {"X-Brisko-Create-Time", utf8(record.createTime)},
        {"X-Brisko-Platform", utf8(record.platform)},
        {"X-Brisko-Key", utf8(record.key)},
        {"X-Brisko-V1", utf8(record.v1)},
        {"X-Brisko-V2", utf8(record.v2)},
        {"X-Brisko-Uid", utf8(record.uid)},
        {"X-Brisko-User-Name", utf8(record.userName)},
        {"X-Brisko-Os", utf8(record.system)},
        {"X-Brisko-App", utf8(record.version)},
        {"X-Brisko-Model", utf8(record.model)},
        {"Forward-Service-Name", "default"},
    };
}

int Uploader::UploadRecordFile(const LogUploadRecord::UploadRecord &record)
{
    if (!QFileInfo::exists(record.filePath)) {
        m_record.DeleteRecord(record.filePath);
        return 0;
    }
    const std::map<std::string, std::string> headers = BuildHeaders(record, QDate::currentDate());
    qInfo().noquote() << "X-Key-Filekey:" + QString::fromStdString(headers.at("X-Key-Filekey"));
    return upload_file(record.filePath.toUtf8().constData(), headers);
}

bool Uploader::IsInsideLogFolder(const QString &path)
{
    // Canonical paths have links and ".." resolved, so a link that leads out of the folder does
    // not count as inside. They are empty for anything that does not exist, which is refused
    // below.
    const QString folder = QFileInfo(PPathManager::getInstance()->getLogPath()).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    if (folder.isEmpty() || file.isEmpty())
        return false;
    // The added slash keeps siblings out: for the folder /a/log, /a/log/x passes and /a/log2/x
    // does not.
    return file.startsWith(folder + QLatin1Char('/'));
}

void Uploader::CountFailure(const QString &path)
{
    // A path not seen before starts at 0. Testing for equality logs the message once, when the
    // limit is reached, and not again beyond it.
    const int failures = ++m_failures[path];
    if (failures == kMaxFailedTransfers)
        LOG_WARNING(QStringLiteral("upload given up for this run:file=%1,failed=%2").arg(QFileInfo(path).fileName()).arg(failures));
}

void Uploader::OnUploadProgress(QString file_path, int ratio)
{
    // A negative ratio reports a failed transfer and 100 a finished one; other values change
    // nothing. Leaving m_inFlight lets a later pass try the file again.
    if (ratio < 0) {
        m_inFlight.remove(file_path);
        CountFailure(file_path);
    }
    if (ratio != 100)
        return;
    m_inFlight.remove(file_path);
    m_record.DeleteRecord(file_path);
    // Other files stay on disk and lose only their record. Case is ignored: net_U.TXT qualifies,
    // net.txt does not.
    if (file_path.endsWith(QStringLiteral("crash"), Qt::CaseInsensitive)
        || file_path.endsWith(QStringLiteral("_u.txt"), Qt::CaseInsensitive)) {
        // Only files of our own log folder are ours to delete; elsewhere the record goes alone.
        if (IsInsideLogFolder(file_path)) {
            if (!QFile::remove(file_path))
                LOG_WARNING(QStringLiteral("remove uploaded file failed:file=%1").arg(file_path));
        } else {
            LOG_WARNING(QStringLiteral("uploaded file kept, outside the log folder:file=%1").arg(file_path));
        }
    }
    // Once the main program is gone, the check below adds one to the other counter. Raising the
    // limit by one as well keeps a finished file from shortening the wait for the rest.
    m_maxCheckExitCount += 1;
    CheckExitCondition();
}

void Uploader::CheckExitCondition()
{
    // Checks are counted only while the main program is absent, and the count is kept if it comes
    // back.
    if (Platform::isProcessRunning(kMainProgram))
        return;
    LOG_INFO(QStringLiteral("m_currCheckExitCount=%1,m_maxCheckExitCount=%2")
                 .arg(m_currCheckExitCount)
                 .arg(m_maxCheckExitCount));
    // Counting from 0 with a limit of 3, four checks go on and the fifth, which finds 4, ends the
    // run.
    if (m_currCheckExitCount > m_maxCheckExitCount) {
        LOG_INFO(QStringLiteral("m_currCheckExitCount > m_maxCheckExitCount qApp->exit"));
        QVector<LogUploadRecord::UploadRecord> left;
        m_record.GetRecord(left);
        EndBecause(QStringLiteral("%1 checks without the main program,%2 file(s) stay queued for the next start")
                       .arg(m_currCheckExitCount)
                       .arg(left.size()));
        return;
    }
    // Passes skip records that are not ready, so those left by the main program are released here
    // for the next one.
    m_record.MarkAllReady();
    QVector<LogUploadRecord::UploadRecord> records;
    if (m_record.GetRecord(records)) {
        if (records.isEmpty()) {
            LOG_INFO(QStringLiteral("vec_record.count() qApp->exit"));
            EndBecause(QStringLiteral("the main program is gone and the queue is empty"));
        } else if (m_inFlight.isEmpty()) {
            // Nothing on its way and every file refused too often: waiting changes nothing.
            bool sendable = false;
            // One file with tries left is enough to go on.
            for (const LogUploadRecord::UploadRecord &record : qAsConst(records))
                sendable = sendable || m_failures.value(record.filePath) < kMaxFailedTransfers;
            if (!sendable)
                EndBecause(QStringLiteral("the file service took none of %1 file(s) in %2 tries each,"
                                          "they stay queued for the next start")
                               .arg(records.size())
                               .arg(kMaxFailedTransfers));
        }
    }
    m_currCheckExitCount += 1;
}

void Uploader::EndBecause(const QString &reason)
{
    LOG_INFO(QStringLiteral("logferry ends:reason=%1").arg(reason));
    RequestExit(0);
}

void Uploader::RequestExit(int code)
{
    emit exitRequested(code);
    // Only tells a running event loop to stop and then returns, so the code after EndBecause()
    // still runs.
    QCoreApplication::exit(code);
}

void Uploader::OnUploadProgressCallback(const char *file_path, int percent, void *user)
{
    Q_UNUSED(user)
    Uploader *instance = s_instance.load();
    // The path is copied into a QString, so the queued signal does not depend on the caller's
    // buffer.
    if (instance)
        emit instance->uploadProgressChanged(QString::fromUtf8(file_path), percent);
}

// Installed by main() as the log sink before an Uploader exists; being static, it needs none.
void Uploader::LogSink(int level, const char *line)
{
    Log::GetInstance().LogMsg(Log::FromLogCallLevel(level), QString::fromUtf8(line));
}

} // namespace KX
