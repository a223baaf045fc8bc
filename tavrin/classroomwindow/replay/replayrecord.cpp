/*
 * Keeps one position per course in a SQLite table and mirrors the rows in a hash. Init has to
 * succeed first: it opens the named connection, creates the table if needed and loads the rows.
 * After that reads come from the hash alone, while each change goes to the table first and reaches
 * the hash only when the statement succeeded. The destructor closes the connection if this object
 * opened it.
 */
#include "replayrecord.h"

#include "ppathmanager.h"
#include "wyxlog.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace KX {

const char *const ReplayRecord::kConnectionName = "replay_record";
const char *const ReplayRecord::kTableName = "replay_record";

namespace {
const QString kConnection = QString::fromLatin1(ReplayRecord::kConnectionName);
const QString kTable = QString::fromLatin1(ReplayRecord::kTableName);
const QString kReplaysFolder = QStringLiteral("replays");

// The false keeps the lookup from opening the connection, so asking for it has no side effect.
QSqlDatabase database() { return QSqlDatabase::database(kConnection, false); }

// Closes the connection and takes its name out of Qt's list, after which another record object can
// run Init.
void removeConnection()
{
    {
        // The inner block ends this handle's life before removeDatabase, which expects that no
        // QSqlDatabase object still refers to the connection.
        QSqlDatabase db = database();
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
}
} // namespace

ReplayRecord::ReplayRecord(QObject *parent) : QObject(parent) {}

ReplayRecord::~ReplayRecord()
{
    // An object whose Init was refused must not touch the connection, as it may belong to another
    // record object.
    if (opened_)
        removeConnection();
}

bool ReplayRecord::Init()
{
    if (opened_)
        return true;
    // Another record object holds the connection; taking it over would close its database.
    if (QSqlDatabase::contains(kConnection)) {
        LOG_WARNING(QStringLiteral("Cann't open replay record database:reason=connection in use"));
        return false;
    }
    // When the replays folder cannot be made the path manager gives a bare name, which would put
    // the database somewhere else entirely.
    const QString path = PPathManager::getInstance()->joinReplaysPath(kTable);
    const QFileInfo file(path);
    // Both tests are needed: the first refuses a path outside the replays folder, the second a
    // folder that does not exist. SQLite can create a missing file but not a missing folder.
    if (file.dir().dirName() != kReplaysFolder || !QFileInfo(file.absolutePath()).isDir()) {
        LOG_WARNING(QStringLiteral("Cann't open replay record database:reason=no replays folder,path=%1").arg(path));
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        if (!db.isValid()) {
            // Assigning an empty handle lets go of the connection, so that it can be removed while
            // db is still in scope. The failure paths below do the same, and leave the name free
            // for a later Init.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(kConnection);
            LOG_WARNING(QStringLiteral("Cann't open replay record database:reason=driver not valid"));
            return false;
        }
        db.setDatabaseName(path);
        if (!db.open()) {
            LOG_WARNING(QStringLiteral("Cann't open replay record database:error=%1").arg(db.lastError().driverText()));
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(kConnection);
            return false;
        }
        QSqlQuery query(db);
        // The primary key allows one row per course, which is what lets the hash be keyed by
        // course_id.
        const QString create = QStringLiteral("create table if not exists %1(%2 varchar PRIMARY KEY, %3 integer)")
                                   .arg(kTable, QStringLiteral("course_id"), QStringLiteral("pos"));
        if (!query.exec(create)) {
            LOG_WARNING(QStringLiteral("Create replay record table failed:error=%1").arg(query.lastError().driverText()));
            // The query also holds on to the connection, so it is emptied before the database is
            // closed and removed.
            query = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(kConnection);
            return false;
        }
    }
    LoadRecords();
    opened_ = true;
    return true;
}

// Works through database() and does not look at opened_, because Init calls it before setting that
// flag.
bool ReplayRecord::LoadRecords()
{
    QSqlQuery query(database());
    if (!query.exec(QStringLiteral("select * from %1").arg(kTable))) {
        LOG_WARNING(QStringLiteral("Load replay records failed:error=%1").arg(query.lastError().driverText()));
        return false;
    }
    while (query.next()) {
        Record record;
        record.course_id = query.value(QStringLiteral("course_id")).toString();
        record.pos = query.value(QStringLiteral("pos")).toInt();
        records_.insert(record.course_id, record);
    }
    return true;
}

// Inserts a new row. A course that already has one breaks the primary key, so the call returns
// false and the hash keeps its old entry.
bool ReplayRecord::AddRecord(const Record &record)
{
    if (!opened_)
        return false;
    QSqlQuery query(database());
    // A table name cannot be bound as a parameter, so it is put into the text; the values are
    // bound and need no quoting.
    query.prepare(QStringLiteral("insert into %1 values(?, ?)").arg(kTable));
    query.addBindValue(record.course_id);
    query.addBindValue(record.pos);
    if (!query.exec()) {
        LOG_WARNING(QStringLiteral("Insert replay record failed, reason:%1").arg(query.lastError().driverText()));
        return false;
    }
    // Reached only after the insert succeeded, so a failed write leaves the hash as it was.
    records_.insert(record.course_id, record);
    LOG_INFO(QStringLiteral("Add one replay record:record.course_id=%1,record.pos=%2").arg(record.course_id).arg(record.pos));
    return true;
}

bool ReplayRecord::UpdateRecord(const Record &record)
{
    if (!opened_)
        return false;
    QSqlQuery query(database());
    query.prepare(QStringLiteral("update %1 set pos = ? where course_id = ?").arg(kTable));
    // Values are bound by position: pos comes first here, the other way round from the insert.
    query.addBindValue(record.pos);
    query.addBindValue(record.course_id);
    if (!query.exec()) {
        LOG_WARNING(QStringLiteral("Update replay record failed, course_id:%1, error:%2")
                        .arg(record.course_id, query.lastError().driverText()));
        return false;
    }
    records_.insert(record.course_id, record);
    LOG_INFO(QStringLiteral("Update one replay record:record.course_id=%1,record.pos=%2")
                 .arg(record.course_id)
                 .arg(record.pos));
    return true;
}

// Deleting a course that has no row still returns true, since a delete that matches nothing is no
// SQL error.
bool ReplayRecord::DeleteRecord(const QString &course_id)
{
    if (!opened_)
        return false;
    QSqlQuery query(database());
    query.prepare(QStringLiteral("delete from %1 where course_id = ?").arg(kTable));
    query.addBindValue(course_id);
    if (!query.exec()) {
        LOG_WARNING(QStringLiteral("Delete replay record failed:course_id=%1,query.lastError().driverText()=%2")
                        .arg(course_id, query.lastError().driverText()));
        return false;
    }
    records_.remove(course_id);
    LOG_INFO(QStringLiteral("Delete one replay record:course_id=%1").arg(course_id));
    return true;
}

bool ReplayRecord::SaveRecord(const Record &record)
{
    if (!opened_)
        return false;
    // The hash decides, without a query. Saving a new course at 30 inserts a row; saving it again
    // at 45 finds the entry and updates that row.
    return records_.contains(record.course_id) ? UpdateRecord(record) : AddRecord(record);
}

bool ReplayRecord::GetRecords(QHash<QString, Record> &out) const
{
    if (!opened_)
        return false;
    // The caller gets a snapshot; later saves and deletes do not show in it.
    out = records_;
    return true;
}

} // namespace KX
