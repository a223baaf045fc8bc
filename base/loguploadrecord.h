#pragma once

#include <QString>
#include <QVector>

namespace KX {

// The upload queue of log files and crash dumps: table LogUploadRecord_v2 in the SQLite file
// "upload_info". The main program adds and marks rows; the log uploader reads, sends and deletes
// them. Each program has its own connection; SQLite's file locking orders the two.
class LogUploadRecord
{
public:
    enum Type { TypeLog = 4, TypeCrash = 11, TypeCrashOther = 16 };
    enum Flag { FlagPending = 0, FlagReady = 1 };

    struct UploadRecord {
        QString logType;
        QString createTime;
        QString platform;
        QString key;
        QString v1;
        QString v2;
        QString uid;
        QString userName;
        QString userPhoneNum;
        QString system;
        QString version;
        QString model;
        QString filePath;
        QString fileName;
        int flag = 0;
    };

    struct UserInfo {
        unsigned int uid = 0;
        QString account;
        QString name;
    };

    static const char *const kConnectionName; // "sqlite1"
    static const char *const kTableName;      // "LogUploadRecord_v2"

    // A second connection in the same process (another thread) needs a name of its own.
    explicit LogUploadRecord(const QString &connectionName = QString::fromLatin1(kConnectionName));
    ~LogUploadRecord();
    LogUploadRecord(const LogUploadRecord &) = delete;
    LogUploadRecord &operator=(const LogUploadRecord &) = delete;

    bool Init(const QString &path);
    void Close();
    bool IsOpened() const { return m_opened; }

    void SetKey(const QString &key) { m_key = key; }
    void SetV2(const QString &v2) { m_v2 = v2; }
    void SetVersion(const QString &version) { m_version = version; }
    void SetUserInfo(const UserInfo &user);

    // Queues a file; false when nothing was added (no signed-in user for a log file, or the
    // insert failed).
    bool AddLogRecord(const QString &path, int type, int flag);
    bool AddRecord(const UploadRecord &record);
    // Appends every row; the vector is not cleared first.
    bool GetRecord(QVector<UploadRecord> &records);
    bool DeleteRecord(const QString &path);
    bool UpdateRecordFlag(const QString &path, int flag);
    bool UpdateRecordOrderId(const QString &path, const QString &order_id);
    void MarkAllReady();

private:
    // One open and table creation; *corrupt tells a file that is no usable database.
    bool OpenAndCreate(const QString &path, bool *corrupt);

    bool m_opened = false;
    QString m_v2;
    QString m_version;
    QString m_key;
    unsigned int m_uid = 0;
    QString m_userAccount;
    QString m_userName;
    QString m_v1;
    QString m_connectionName;
};

} // namespace KX
