#pragma once

#include "loguploadrecord.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <map>
#include <string>

class QTimer;
struct FileConfig;

namespace KX {

// Empties the log-upload queue: every pass hands the files of the ready records to the upload
// service, a completed upload deletes its record (and a log copy or crash file of our own log
// folder), and the program ends once the main program is gone and the queue is empty, or after
// a bounded number of checks.
class Uploader : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPassIntervalMs = 5000;
    static constexpr int kInitialMaxCheckExitCount = 8;
    // Transfers of one file that may fail in one run; after that the file waits in the queue
    // for the next start, so a service that is gone is not tried over and over.
    static constexpr int kMaxFailedTransfers = 3;

    Uploader();
    ~Uploader() override;

    bool Start(const QString &dbPath);
    void CheckExitCondition();
    int UploadRecordFile(const LogUploadRecord::UploadRecord &record);

    // The seventeen headers of one record's upload; an empty order id becomes the phone number
    // followed by the given day as "yyyyMMdd".
    static std::map<std::string, std::string> BuildHeaders(const LogUploadRecord::UploadRecord &record,
                                                           const QDate &today);
    // The service configuration: the working folder and the four file-service endpoints (the
    // production ones, or those of the local service named by the run-time switch).
    static FileConfig BuildFileConfig();
    static QString ReplaceDomain(const QString &url);
    // Whether a file may be deleted by us: its canonical path lies inside the log folder.
    static bool IsInsideLogFolder(const QString &path);

    static void OnUploadProgressCallback(const char *file_path, int percent, void *user);
    static void LogSink(int level, const char *line);

    int CurrCheckExitCount() const { return m_currCheckExitCount; }
    int MaxCheckExitCount() const { return m_maxCheckExitCount; }
    int FailedTransfers(const QString &path) const { return m_failures.value(path); }

signals:
    void uploadProgressChanged(QString file_path, int ratio);
    // Emitted just before the application is asked to end.
    void exitRequested(int code);

public slots:
    void OnUploadProgress(QString file_path, int ratio);
    void OnUploadFileTimer();

private:
    void RequestExit(int code);
    // Logs why the program ends, then asks the application to end.
    void EndBecause(const QString &reason);
    void CountFailure(const QString &path);

    LogUploadRecord m_record;
    QTimer *m_timer = nullptr;
    int m_currCheckExitCount = 0;
    int m_maxCheckExitCount = kInitialMaxCheckExitCount;
    bool m_serviceStarted = false;
    // Files handed to the service whose transfer has not ended: not handed over again.
    QSet<QString> m_inFlight;
    // Failed transfers per file in this run.
    QHash<QString, int> m_failures;

    static std::atomic<Uploader *> s_instance;
};

} // namespace KX
