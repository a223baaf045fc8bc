#pragma once

#include <QMutex>
#include <QSemaphore>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <string>

class QFile;
class QTextStream;

namespace KX {

class CrashHandler;
class LogUploadRecord;

enum LogLevel { DEBUG = 0, INFO = 1, WARNING = 2, ERROR = 3 };

// The log of one program run: one file per start in the log folder, named
// "<name>_yyyy_MM_dd_hh_mm_ss_zzz.txt", lines "yyyy-MM-dd hh:mm:ss.zzz[LEVEL]:text" + CR LF in
// UTF-8, written in batches by a thread of its own. It also routes Qt's messages into the file,
// owns the crash handler and the upload queue, and starts the log uploader.
class Log : public QThread
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxFileSize = 1048576000; // 1000 MiB
    static constexpr int kRetentionDays = 7;

    static Log &GetInstance();

    void SetName(const QString &name);
    bool Init();
    void MarkPendingRecords();
    // Starts the uploader detached with the upload database as its argument.
    void StartUploadProc();
    // The uploader program; "logferry" beside the program unless set.
    void SetUploaderPath(const QString &path);
    QString UploaderPath() const;
    void UnInit();

    void LogMsg(LogLevel level, const QString &text);
    void LogFormatMsg(LogLevel level, const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(3, 4);
    static void SetMinLevel(int level);
    static int MinLevel();

    void SetUserInfo(unsigned int uid, const QString &user_account, const QString &user_name);
    void SetOrderId(const QString &order_id);
    void UploadLogFile();

    void OnCrashHandler(const std::string &crash_info, const std::string &dump_file_path);
    // How long a crashing thread waits for the GUI thread to queue its dump before it queues
    // it itself on a connection of its own.
    static void SetCrashHandOverTimeout(int msecs);
    // The size at which the file starts again; kMaxFileSize unless set (0 or less restores it).
    static void SetFileSizeCap(qint64 bytes);

    // The log call's level as a line level: 1 INFO, 2 WARNING, 3 and 4 ERROR, else DEBUG.
    static LogLevel FromLogCallLevel(int level);
    // A sink for the log call that hands each line to LogMsg with that mapping.
    static void LogCallSink(int level, const char *line);

    static void MessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QString LogFilePath() const;
    QString UploadRecordPath() const { return m_dbPath; }
    QString LogFolder() const { return m_logFolder; }

signals:
    void crashHappened(QString crash_info, QString dump_file_path);

protected:
    void run() override;

private slots:
    void OnCrashHappened(QString crash_info, QString dump_file_path);

private:
    Log();
    ~Log() override;

    void InitUploadRecord();
    void OpenLogFile();
    void RemoveOldFiles();
    void WriteLine(const QString &line);
    void EnterDirectWrite();
    bool ClaimCrash();
    void QueueCrashOnPrivateConnection(const QString &dump_file_path);

    std::atomic<bool> m_directWrite{false};
    bool m_debugMode = false;
    QFile *m_file = nullptr;
    QTextStream *m_stream = nullptr;
    QString m_logFilePath;
    QSharedPointer<CrashHandler> m_crashHandler;
    QSharedPointer<LogUploadRecord> m_uploadRecord;
    QString m_name;
    bool m_running = false;
    QMutex m_queueMutex;
    QWaitCondition m_wakeUp;
    QStringList m_queue;
    Qt::HANDLE m_initThreadId = nullptr;
    QString m_dbPath;
    QString m_uploaderPath; // empty: logferry beside the program

    QString m_logFolder;
    bool m_accepting = false;   // under m_queueMutex: a stream is open for lines
    mutable QMutex m_streamMutex; // the stream: writer batches and direct writes
    mutable QMutex m_infoMutex; // what the crash path copies from another thread
    QString m_envName;
    unsigned int m_uid = 0;
    QString m_userAccount;
    QString m_userName;
    std::atomic_flag m_crashClaimed = ATOMIC_FLAG_INIT;
    QSemaphore m_crashHandled;
    QtMessageHandler m_previousHandler = nullptr;
    bool m_handlerInstalled = false;
};

} // namespace KX
