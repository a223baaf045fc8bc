/*
 * Keeps the rows of waiting files in one SQLite table, reached through a named Qt connection. Init
 * has to succeed before the queue can be used; it opens the file, creates the table where needed
 * and swaps a corrupt file for a fresh one. AddLogRecord builds a record from the file and the
 * account data held in the object, and AddRecord writes it. Deletes and updates find their rows by
 * file path instead of by id, so AddLogRecord and those methods convert the path in the same way.
 */
#include "loguploadrecord.h"

#include "wyxlog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSysInfo>
#include <QVariant>

namespace KX {

const char *const LogUploadRecord::kConnectionName = "sqlite1";
const char *const LogUploadRecord::kTableName = "LogUploadRecord_v2";

namespace {
const QString kTable = QStringLiteral("LogUploadRecord_v2");
// The order matters: OpenAndCreate fills the statement's placeholders from this list one after
// another, so moving an entry would pair a column with another one's type.
const QStringList kColumns{
    QStringLiteral("id"),       QStringLiteral("logType"),      QStringLiteral("createTime"),
    QStringLiteral("platform"), QStringLiteral("key"),          QStringLiteral("v1"),
    QStringLiteral("v2"),       QStringLiteral("uid"),          QStringLiteral("userName"),
    QStringLiteral("userPhoneNum"), QStringLiteral("system"),   QStringLiteral("version"),
    QStringLiteral("model"),    QStringLiteral("filePath"),     QStringLiteral("flag"),
    QStringLiteral("fileName")};
} // namespace

LogUploadRecord::LogUploadRecord(const QString &connectionName) : m_connectionName(connectionName) {}

LogUploadRecord::~LogUploadRecord() { Close(); }

// Opens the file, then creates the table, and removes the connection again if either step fails,
// so that Init can add it a second time under the same name. SQLite hardly looks at the file while
// opening it, so damage shows at the create statement, the one place where *corrupt can become
// true.
bool LogUploadRecord::OpenAndCreate(const QString &path, bool *corrupt)
{
    *corrupt = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        if (!db.isValid()) {
            qCritical() << "Cann't add log upload database" << db.lastError();
            return false;
        }
        db.setDatabaseName(path);
        qInfo() << "recordFilePath=" << path;
        if (!db.open()) {
            qCritical() << "Cann't open log upload database" << db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            return false;
        }
        // The queue names the signed-in account: readable by the user only.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Both programs write the file; wait for the other's lock instead of failing at once.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
        // QString::arg replaces the lowest numbered placeholder left. The table name takes %1,
        // then the 16 columns take %2 to %17 in turn: id becomes the key at %2, flag the integer
        // at %16 and fileName the last varchar at %17.
        QString statement =
            QStringLiteral("create table if not exists %1(%2 INTEGER PRIMARY KEY autoincrement,%3 "
                           "varchar, %4 varchar, %5 varchar,%6 varchar, %7 varchar, %8 varchar, %9 "
                           "varchar,%10 varchar, %11 varchar, %12 varchar, %13 varchar,%14 varchar, "
                           "%15 varchar, %16 integer,%17 varchar)")
                .arg(kTable);
        for (const QString &column : kColumns)
            statement = statement.arg(column);
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            const QString error = query.lastError().driverText();
            // SQLITE_CORRUPT and SQLITE_NOTADB: the file is not a database we can use.
            const QString code = query.lastError().nativeErrorCode();
            *corrupt = code == QLatin1String("11") || code == QLatin1String("26");
            // Qt wants no query or handle left on a connection when it is removed, so both are
            // emptied first. The error text and code were copied above because this reset drops
            // them.
            query = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(m_connectionName);
            qCritical() << "Create log upload table failed," << error;
            return false;
        }
        // Tables of older builds lack the last column; on newer ones this fails, as expected.
        QSqlQuery(db).exec(QStringLiteral("ALTER  TABLE   %1  ADD COLUMN  %2 varchar;")
                               .arg(kTable, QStringLiteral("fileName")));
    }
    m_opened = true;
    return true;
}

// Tries a second time only after a corrupt file was moved away. Other failures, such as a locked
// file, leave it in place and return false, so queued rows are not set aside for a passing
// trouble.
bool LogUploadRecord::Init(const QString &path)
{
    bool corrupt = false;
    if (OpenAndCreate(path, &corrupt))
        return true;
    if (!corrupt)
        return false;
    // Kept for a look later; a fresh queue lets crash reports be queued again.
    const QString aside =
        path + QStringLiteral(".corrupt-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    if (!QFile::rename(path, aside)) {
        qCritical().noquote() << "log upload database corrupt, not moved aside:file=" + path;
        return false;
    }
    // SQLite finds these side files by the database's name, so a leftover one could be taken for
    // part of the new database. Each keeps its ending: for a path q, q-wal becomes the aside name
    // plus -wal.
    for (const QString &side : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        if (QFileInfo::exists(path + side))
            QFile::rename(path + side, aside + side);
    qCritical().noquote() << "log upload database corrupt, moved aside:file=" + path + ",moved_to=" + aside;
    return OpenAndCreate(path, &corrupt);
}

void LogUploadRecord::Close()
{
    if (!m_opened)
        return;
    {
        // The inner block ends the life of this handle before removeDatabase runs; the false
        // argument fetches the connection without opening it.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_opened = false;
}

void LogUploadRecord::SetUserInfo(const UserInfo &user)
{
    m_uid = user.uid;
    m_userAccount = user.account;
    m_userName = user.name;
}

bool LogUploadRecord::AddLogRecord(const QString &path, int type, int flag)
{
    // Both crash types may be queued with no account known and then get the fixed number below,
    // while any other type is turned away at that point.
    const bool crash = type == TypeCrash || type == TypeCrashOther;
    if (m_userAccount.isEmpty()) {
        if (!crash)
            return false;
        m_userAccount = QStringLiteral("88888888");
    }
    const QString nativePath = QDir::toNativeSeparators(path);
    const QFileInfo info(nativePath);
    UploadRecord record;
    record.logType = QString::number(type);
    // Not every file system records a birth time, so the last metadata change stands in. The
    // column holds seconds since the epoch as text, and "0" when neither time is available, for
    // instance because the file is gone.
    QDateTime created = info.birthTime();
    if (!created.isValid())
        created = info.metadataChangeTime();
    record.createTime = QString::number(created.isValid() ? created.toSecsSinceEpoch() : 0);
    record.platform = QStringLiteral("PC");
    record.key = m_key;
    record.v1 = m_v1;
    record.v2 = m_v2;
    record.version = m_version;
    record.uid = QString::number(m_uid);
    record.userName = m_userName;
    record.userPhoneNum = m_userAccount;
    record.system = QSysInfo::prettyProductName();
    record.model = QSysInfo::currentCpuArchitecture();
    record.filePath = nativePath;
    record.fileName = info.fileName();
    record.flag = flag;
    return AddRecord(record);
}

bool LogUploadRecord::AddRecord(const UploadRecord &record)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // The values go in by position. Null lets SQLite assign the id, and the 15 bindings must
    // follow the table's order, where flag comes before fileName, unlike in UploadRecord.
    // OpenAndCreate adds a missing fileName at the end, so older tables keep to the same order.
    query.prepare(QStringLiteral("insert into %1 values(null,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)").arg(kTable));
    query.addBindValue(record.logType);
    query.addBindValue(record.createTime);
    query.addBindValue(record.platform);
    query.addBindValue(record.key);
    query.addBindValue(record.v1);
    query.addBindValue(record.v2);
    query.addBindValue(record.uid);
    query.addBindValue(record.userName);
    query.addBindValue(record.userPhoneNum);
    query.addBindValue(record.system);
    query.addBindValue(record.version);
    query.addBindValue(record.model);
    query.addBindValue(record.filePath);
    query.addBindValue(record.flag);
    query.addBindValue(record.fileName);
    if (query.exec()) {
        LOG_INFO(QStringLiteral("Add one upload record::query.lastQuery()=%1").arg(query.lastQuery()));
        return true;
    }
    LOG_ERROR(QStringLiteral("Insert log record failed:query.lastError().driverText()=%1")
                  .arg(query.lastError().driverText()));
    return false;
}

// Reads the columns by name, so their order plays no part here. An empty table gives true with
// nothing appended; a failed query gives false and leaves the vector as it was. The query asks for
// no particular row order.
bool LogUploadRecord::GetRecord(QVector<UploadRecord> &records)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.exec(QStringLiteral("select * from %1").arg(kTable)))
        return false;
    qInfo() << "vecUploadRecord start------------------" << kTable;
    while (query.next()) {
        UploadRecord r;
        r.logType = query.value(QStringLiteral("logType")).toString();
        r.createTime = query.value(QStringLiteral("createTime")).toString();
        r.platform = query.value(QStringLiteral("platform")).toString();
        r.key = query.value(QStringLiteral("key")).toString();
        r.v1 = query.value(QStringLiteral("v1")).toString();
        r.v2 = query.value(QStringLiteral("v2")).toString();
        r.uid = query.value(QStringLiteral("uid")).toString();
        r.userName = query.value(QStringLiteral("userName")).toString();
        r.userPhoneNum = query.value(QStringLiteral("userPhoneNum")).toString();
        r.system = query.value(QStringLiteral("system")).toString();
        r.version = query.value(QStringLiteral("version")).toString();
        r.model = query.value(QStringLiteral("model")).toString();
        r.filePath = QDir::toNativeSeparators(query.value(QStringLiteral("filePath")).toString());
        r.flag = query.value(QStringLiteral("flag")).toInt();
        r.fileName = query.value(QStringLiteral("fileName")).toString();
        records.append(r);
    }
    qInfo() << "vecUploadRecord end." << QStringLiteral("vecUploadRecord.count()=%1").arg(records.count());
    return true;
}

// Removes every row with this path, duplicates included, since the path is not unique in the
// table. True means that the statement ran, even when no row matched.
bool LogUploadRecord::DeleteRecord(const QString &path)
{
    const QString nativePath = QDir::toNativeSeparators(path);
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("delete from %1 where filePath = ?").arg(kTable));
    query.addBindValue(nativePath);
    if (query.exec()) {
        LOG_INFO(QStringLiteral("Delete record  succeed. :query.lastQuery()=%1").arg(query.lastQuery()));
        return true;
    }
    qCritical() << "Delete record failed, filePath: " << nativePath << ", error: "
                << query.lastError().driverText();
    return false;
}

// Sets the flag on all rows that share the path, which MarkAllReady builds on. A path with no row
// still gives true.
bool LogUploadRecord::UpdateRecordFlag(const QString &path, int flag)
{
    const QString nativePath = QDir::toNativeSeparators(path);
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("update %1 set flag = ? where filePath = ?").arg(kTable));
    query.addBindValue(flag);
    query.addBindValue(nativePath);
    if (query.exec()) {
        LOG_INFO(QStringLiteral("UpdateRecordFlag succeed:file_path=%1,flag=%2").arg(nativePath).arg(flag));
        return true;
    }
    LOG_ERROR(QStringLiteral("UpdateRecordFlag failed:file_path=%1,query.lastError().driverText()=%2")
                  .arg(nativePath, query.lastError().driverText()));
    return false;
}

// The order id goes into column v1 of each row with this path and replaces what was there.
bool LogUploadRecord::UpdateRecordOrderId(const QString &path, const QString &order_id)
{
    const QString nativePath = QDir::toNativeSeparators(path);
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.prepare(QStringLiteral("update %1 set v1 = ? where filePath = ?").arg(kTable));
    query.addBindValue(order_id);
    query.addBindValue(nativePath);
    if (query.exec()) {
        LOG_INFO(QStringLiteral("UpdateRecordOrderId succeed:file_path=%1,order_id=%2").arg(nativePath, order_id));
        return true;
    }
    LOG_WARNING(QStringLiteral("UpdateRecordOrderId failed:file_path=%1,query.lastError().driverText()=%2")
                    .arg(nativePath, query.lastError().driverText()));
    return false;
}

void LogUploadRecord::MarkAllReady()
{
    QVector<UploadRecord> records;
    if (!GetRecord(records))
        return;
    QStringList done;
    for (const UploadRecord &record : qAsConst(records)) {
        // One update covers all rows of a path, so each path is done once: with pending rows a, a
        // and b, two updates run instead of three. A failed update is not repeated in this pass;
        // its rows stay pending for a later call.
        if (record.flag == FlagPending && !done.contains(record.filePath)) {
            UpdateRecordFlag(record.filePath, FlagReady);
            done << record.filePath;
        }
    }
}

} // namespace KX
