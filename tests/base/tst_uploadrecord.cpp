/*
 * Exercises the SQLite table that queues log files and crash dumps for upload, from its creation
 * and migration through inserts, updates and deletes to corruption and concurrent use. Rows are
 * written through LogUploadRecord and often read back through a separate raw connection, so stored
 * values are checked without relying on the class under test. Every test has its own temporary
 * home and so its own database file. Named connections are shared across the process, so each one
 * must be released before its name is used again.
 */
#include "loguploadrecord.h"
#include "temphome.h"
#include "wyxlog.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using KX::LogUploadRecord;

namespace {
// Leaves a file of one byte and returns its path, so that the call can stand directly in an
// argument.
QString touch(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    return path;
}

// Reads the table through a connection of the test's own, as the other program would.
QList<QVariantMap> rows(const QString &db)
{
    QList<QVariantMap> out;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        c.setDatabaseName(db);
        // If the file cannot be opened or the select fails, the list stays empty and callers see a
        // wrong row count.
        if (c.open()) {
            QSqlQuery q(c);
            // Ascending ids give the order of insertion, which rowsFromStoredValues() relies on
            // when it picks rows by position.
            q.exec(QStringLiteral("select * from LogUploadRecord_v2 order by id"));
            while (q.next()) {
                QVariantMap m;
                for (int i = 0; i < q.record().count(); ++i)
                    m.insert(q.record().fieldName(i), q.value(i));
                out << m;
            }
        }
    }
    // The handle and the query must be gone before the connection is removed, or Qt warns that it
    // is still in use. The inner block ends them first.
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return out;
}

// Changes the database without going through the class. A failed check marks the running test as
// failed but returns only from this helper, not from its caller.
void exec(const QString &db, const QString &statement)
{
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        c.setDatabaseName(db);
        QVERIFY(c.open());
        QSqlQuery q(c);
        QVERIFY2(q.exec(statement), qPrintable(statement));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}
} // namespace

class TestUploadRecord : public QObject
{
    Q_OBJECT
private slots:
    void schema()
    {
        TempHome home;
        const QString db = home.path() + QStringLiteral("/upload_info");
        LogUploadRecord record;
        QVERIFY(record.Init(db));
        QVERIFY(QSqlDatabase::contains(QStringLiteral("sqlite1")));
        QStringList columns;
        // Uses the connection that Init() opened under its default name, not one of the test's
        // own.
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("sqlite1")));
        QVERIFY(q.exec(QStringLiteral("pragma table_info(LogUploadRecord_v2)")));
        while (q.next())
            columns << q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString().toLower();
        // The order counts as well as the names and types. SQLite puts a column added to an
        // existing table last, so with fileName at the end new and migrated tables have the same
        // layout.
        QCOMPARE(columns, (QStringList{"id integer", "logType varchar", "createTime varchar",
                                       "platform varchar", "key varchar", "v1 varchar", "v2 varchar",
                                       "uid varchar", "userName varchar", "userPhoneNum varchar",
                                       "system varchar", "version varchar", "model varchar",
                                       "filePath varchar", "flag integer", "fileName varchar"}));
        // Assigning an empty query drops the old one's hold on the connection before Close()
        // removes it.
        q = QSqlQuery();
        record.Close();
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("sqlite1")));
        // Opening again keeps the table and ignores the failing migration.
        QVERIFY(record.Init(db));
        record.Close();
        // SQLite creates a missing file but not missing folders, so Init() has to report failure
        // here.
        QVERIFY(!LogUploadRecord().Init(home.path() + QStringLiteral("/no/such/folder/db")));
    }

    void migratesOldTable()
    {
        TempHome home;
        const QString db = home.path() + QStringLiteral("/upload_info");
        // The older layout has 15 columns and lacks fileName, which Init() must add.
        exec(db, QStringLiteral("create table LogUploadRecord_v2(id INTEGER PRIMARY KEY autoincrement,"
                                "logType varchar, createTime varchar, platform varchar, key varchar, "
                                "v1 varchar, v2 varchar, uid varchar, userName varchar, userPhoneNum "
                                "varchar, system varchar, version varchar, model varchar, filePath "
                                "varchar, flag integer)"));
        LogUploadRecord record;
        QVERIFY(record.Init(db));
        // Type 11 is a crash dump, which is accepted without user details. Reading its fileName
        // back below proves that the new column exists and is filled.
        QVERIFY(record.AddLogRecord(touch(home.path() + QStringLiteral("/2023_01_14_21_41.dmp")), 11, 1));
        record.Close();
        const auto all = rows(db);
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().value(QStringLiteral("fileName")).toString(), QStringLiteral("2023_01_14_21_41.dmp"));
    }

    void rowsFromStoredValues()
    {
        TempHome home;
        const QString db = home.path() + QStringLiteral("/upload_info");
        const QString logFile = touch(home.path() + QStringLiteral("/Tavrin_x.txt"));
        const QString dump = touch(home.path() + QStringLiteral("/crash.dmp"));
        LogUploadRecord record;
        QVERIFY(record.Init(db));
        record.SetKey(QStringLiteral("Tavrin"));
        record.SetV2(QStringLiteral("PD"));
        record.SetVersion(QStringLiteral("2.3.2.2"));
        // Before any sign-in: a log file is not queued, a crash dump is.
        QVERIFY(!record.AddLogRecord(logFile, 4, 0));
        QVERIFY(record.AddLogRecord(dump, 11, 1));
        // The three values end up in uid, userPhoneNum and userName, in that order.
        record.SetUserInfo({42, QStringLiteral("13800000000"), QStringLiteral("Li")});
        QVERIFY(record.AddLogRecord(logFile, 4, 0));
        record.Close();

        const auto all = rows(db);
        // Two rows from three calls: the refused log file left nothing behind.
        QCOMPARE(all.size(), 2);
        const QVariantMap crash = all.at(0);
        QCOMPARE(crash.value("logType").toString(), QStringLiteral("11"));
        // This row was queued before the user details were set, so it has uid 0 and a filler phone
        // number. Setting the details later does not rewrite it.
        QCOMPARE(crash.value("uid").toString(), QStringLiteral("0"));
        QCOMPARE(crash.value("userPhoneNum").toString(), QStringLiteral("88888888"));
        QCOMPARE(crash.value("flag").toInt(), 1);
        const QVariantMap log = all.at(1);
        QCOMPARE(log.value("logType").toString(), QStringLiteral("4"));
        QCOMPARE(log.value("platform").toString(), QStringLiteral("PC"));
        QCOMPARE(log.value("key").toString(), QStringLiteral("Tavrin"));
        // Stays empty on insert; UpdateRecordOrderId() is what fills it, as selectByPath() shows.
        QCOMPARE(log.value("v1").toString(), QString());
        QCOMPARE(log.value("v2").toString(), QStringLiteral("PD"));
        QCOMPARE(log.value("uid").toString(), QStringLiteral("42"));
        QCOMPARE(log.value("userName").toString(), QStringLiteral("Li"));
        QCOMPARE(log.value("userPhoneNum").toString(), QStringLiteral("13800000000"));
        QCOMPARE(log.value("system").toString(), QSysInfo::prettyProductName());
        QCOMPARE(log.value("version").toString(), QStringLiteral("2.3.2.2"));
        QCOMPARE(log.value("model").toString(), QSysInfo::currentCpuArchitecture());
        QCOMPARE(log.value("filePath").toString(), logFile);
        QCOMPARE(log.value("fileName").toString(), QStringLiteral("Tavrin_x.txt"));
        QCOMPARE(log.value("flag").toInt(), 0);
        // The time is stored as text holding whole seconds since the epoch. Two minutes of
        // tolerance allow for a slow run, while a value in milliseconds would be far outside it.
        const qint64 created = log.value("createTime").toString().toLongLong();
        QVERIFY(qAbs(created - QDateTime::currentSecsSinceEpoch()) < 120);
    }

    void failedInsertIsReported()
    {
        TempHome home;
        const QString db = home.path() + QStringLiteral("/upload_info");
        LogUploadRecord record;
        QVERIFY(record.Init(db));
        // With user details set, a log file is no longer refused for lack of a sign-in, so the
        // failure below comes from the missing table.
        record.SetUserInfo({1, QStringLiteral("a"), QStringLiteral("b")});
        // Dropped through a second connection while the record keeps its own open, so the next
        // statement is the first to notice.
        exec(db, QStringLiteral("drop table LogUploadRecord_v2"));
        QVERIFY(!record.AddLogRecord(touch(home.path() + QStringLiteral("/l.txt")), 4, 0));
        QVector<LogUploadRecord::UploadRecord> none;
        QVERIFY(!record.GetRecord(none));
        record.Close();
        // Without Init every statement fails.
        LogUploadRecord closed(QStringLiteral("never-opened"));
        QVERIFY(!closed.AddRecord({}));
        QVERIFY(!closed.UpdateRecordFlag(QStringLiteral("/x"), 1));
        QVERIFY(!closed.DeleteRecord(QStringLiteral("/x")));
    }

    // A queue file that is no database is moved aside and made again, so crashes queue again.
    void corruptFileMovedAside()
    {
        TempHome home;
        const QString db = home.path() + QStringLiteral("/upload_info");
        // 27 bytes repeated 200 times give 5400. SQLite opens such a file without an error and
        // rejects it only when it first reads the header, so a successful open alone does not
        // prove the file usable.
        const QByteArray garbage = QByteArray("not a database, just bytes ").repeated(200);
        {
            QFile file(db);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }
        // Must be registered before Init() logs the message, and the test fails if no such message
        // arrives. The path is escaped because it is used inside a pattern, where its dots would
        // otherwise match any character.
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("moved aside:file=%1,moved_to=%1\\.corrupt-\\d{14}$")
                                                    .arg(QRegularExpression::escape(db))));
        LogUploadRecord record;
        QVERIFY(record.Init(db));
        const QStringList aside = QDir(home.path()).entryList({QStringLiteral("upload_info.corrupt-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(home.path() + QLatin1Char('/') + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // Equal bytes show that the old file was renamed, not rewritten or emptied.
        QCOMPARE(kept.readAll(), garbage);
        // No user details are set here, so the row has to be of the crash type to be accepted.
        QVERIFY(record.AddLogRecord(touch(home.path() + QStringLiteral("/c.dmp")), LogUploadRecord::TypeCrash, 1));
        QVector<LogUploadRecord::UploadRecord> records;
        QVERIFY(record.GetRecord(records));
        QCOMPARE(records.size(), 1);
    }

    void selectByPath()
    {
        TempHome home;
        const QString db = home.path() + QStringLiteral("/upload_info");
        // The quotes and the semicolon would break a statement built by pasting the path into its
        // text, so the calls below pass only if the path is handled as a value.
        const QString odd = touch(home.path() + QStringLiteral("/it's \"odd\"; drop table x.txt"));
        const QString other = touch(home.path() + QStringLiteral("/other.txt"));
        LogUploadRecord record;
        QVERIFY(record.Init(db));
        record.SetUserInfo({1, QStringLiteral("acc"), QStringLiteral("n")});
        // Queued twice on purpose: a path is not unique in the table, and updates and deletes by
        // path must reach both rows.
        QVERIFY(record.AddLogRecord(odd, 4, 0));
        QVERIFY(record.AddLogRecord(odd, 4, 0));
        QVERIFY(record.AddLogRecord(other, 4, 1));

        QVERIFY(record.UpdateRecordOrderId(odd, QStringLiteral("course-'7'")));
        QVERIFY(record.UpdateRecordFlag(home.path() + QStringLiteral("/nothing"), 1)); // no row: success
        QVector<LogUploadRecord::UploadRecord> got;
        QVERIFY(record.GetRecord(got));
        // The second call adds the same three rows to the list again, which is why six are
        // expected.
        QVERIFY(record.GetRecord(got));
        QCOMPARE(got.size(), 6); // appends
        int withOrder = 0;
        for (const auto &r : qAsConst(got))
            withOrder += r.v1 == QStringLiteral("course-'7'") ? 1 : 0;
        // Two rows have the odd path and each was read twice, giving four. The row for the other
        // path must not have changed.
        QCOMPARE(withOrder, 4);

        // Two of the three rows still have flag 0 at this point, so the loop below shows a real
        // change.
        record.MarkAllReady();
        for (const auto &row : rows(db))
            QCOMPARE(row.value("flag").toInt(), 1);

        // Deleting a path that matches nothing counts as success and leaves all three rows in
        // place.
        QVERIFY(record.DeleteRecord(home.path() + QStringLiteral("/nothing")));
        QCOMPARE(rows(db).size(), 3);
        // Removes both rows of this path in one call, so the count falls from three to one.
        QVERIFY(record.DeleteRecord(odd));
        QCOMPARE(rows(db).size(), 1);
        QCOMPARE(rows(db).first().value("filePath").toString(), other);
        record.Close();
    }

    // The main program and the uploader each hold a connection to the same file.
    void twoConnections()
    {
        TempHome home;
        const QString db = home.path() + QStringLiteral("/upload_info");
        const QString logFile = touch(home.path() + QStringLiteral("/Tavrin_a.txt"));
        LogUploadRecord mainSide;
        QVERIFY(mainSide.Init(db));
        mainSide.SetUserInfo({5, QStringLiteral("acc"), QStringLiteral("n")});

        constexpr int kEach = 40;
        // Written by the worker thread and read here after it has ended.
        QAtomicInt ferryAdded = 0;
        QAtomicInt ferrySeen = 0;
        QScopedPointer<QThread> ferry(QThread::create([&]() {
            // Qt allows a connection to be used only in the thread that created it, so the worker
            // builds its own record under a name other than the main side's.
            LogUploadRecord ferrySide(QStringLiteral("sqlite1-ferry"));
            if (!ferrySide.Init(db))
                return;
            for (int i = 0; i < kEach; ++i)
                ferryAdded += ferrySide.AddLogRecord(
                    touch(home.path() + QStringLiteral("/d%1.dmp").arg(i)), 11, 1) ? 1 : 0;
            QVector<LogUploadRecord::UploadRecord> list;
            // The main side may still be inserting, so this count can lie anywhere from 40 to 80.
            // That is why only the lower bound is checked below.
            if (ferrySide.GetRecord(list))
                ferrySeen = list.size();
            ferrySide.Close();
        }));
        ferry->start();
        int mainAdded = 0;
        // Both sides insert at the same time, while SQLite admits one writer at a time. All 40
        // calls on each side must succeed, so a locked database has to be waited for and not
        // reported as a failure.
        for (int i = 0; i < kEach; ++i)
            mainAdded += mainSide.AddLogRecord(logFile, 4, 0) ? 1 : 0;
        // The counters are final only once the thread has ended, so this comes before they are
        // compared.
        QVERIFY(ferry->wait(30000));
        QCOMPARE(mainAdded, kEach);
        QCOMPARE(int(ferryAdded), kEach);
        QVERIFY(ferrySeen >= kEach);

        QVector<LogUploadRecord::UploadRecord> all;
        QVERIFY(mainSide.GetRecord(all));
        QCOMPARE(all.size(), 2 * kEach);
        // What the uploader deletes is gone for the main program too.
        {
            // The name is free again because the worker closed its record. This time the
            // connection belongs to the main thread.
            LogUploadRecord again(QStringLiteral("sqlite1-ferry"));
            QVERIFY(again.Init(db));
            QVERIFY(again.DeleteRecord(home.path() + QStringLiteral("/d0.dmp")));
            again.Close();
        }
        // GetRecord() appends, so without clearing the list would hold 80 + 79 entries instead of
        // 79.
        all.clear();
        QVERIFY(mainSide.GetRecord(all));
        QCOMPARE(all.size(), 2 * kEach - 1);
        mainSide.Close();
    }
};

QTEST_GUILESS_MAIN(TestUploadRecord)
#include "tst_uploadrecord.moc"
