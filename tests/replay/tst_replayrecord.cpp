// The replay position record on a real SQLite file in a fresh home: saving, updating and
// deleting rows, rows of an earlier run, failures that leave everything alone, and course ids
// that look like SQL.
#include "ppathmanager.h"
#include "replayrecord.h"
#include "temphome.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using KX::ReplayRecord;

namespace {
// The rows as they are in the file, read through a connection of the test's own.
QHash<QString, int> rowsInFile(const QString &path)
{
    QHash<QString, int> rows;
    {
        // The connection has its own name, so it stands beside the store's "replay_record"
        // connection while the store is still open.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("select course_id, pos from replay_record")))
                while (query.next())
                    rows.insert(query.value(0).toString(), query.value(1).toInt());
            // The query is replaced by an empty one to let go of its statement before the close.
            // The inner block then destroys db, because removeDatabase() wants no object still
            // using the connection.
            query = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    // A file that can't be opened or queried gives an empty hash, just like a table without rows.
    return rows;
}

ReplayRecord::Record record(const QString &course, int pos)
{
    ReplayRecord::Record r;
    r.course_id = course;
    r.pos = pos;
    return r;
}
} // namespace

// Each test, and each row of a data table, runs between init() and cleanup() in a home folder of
// its own, so no rows leak from one to the next. Tests change rows through ReplayRecord and then
// check them either through GetRecords() or directly in the file with rowsInFile().
class TestReplayRecord : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempHome> m_home;

    QString replaysFolder() const
    {
        // Builds the path independently of the store. The 1001 part must stay equal to the user id
        // set in init(), or the checks look in the wrong folder.
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/1001/replays");
    }
    QString databaseFile() const { return replaysFolder() + QStringLiteral("/replay_record"); }

private slots:
    void init()
    {
        m_home.reset(new TempHome);
        QVERIFY(m_home->isValid());
        PPathManager::getInstance()->setUserId(QStringLiteral("1001"));
    }

    void cleanup()
    {
        // By now the stores of the test are destroyed, so this proves that their connection went
        // with them. It comes before the home is removed, and a failure here returns early and
        // leaves the home to the next init().
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("replay_record")));
        m_home.reset();
    }

    void saveInsertsThenUpdates()
    {
        ReplayRecord store;
        QVERIFY(store.Init());
        QVERIFY(store.SaveRecord(record(QStringLiteral("c-7"), 30)));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments. Comparing the whole hash also catches a row for a course nobody saved.
        QCOMPARE(rowsInFile(databaseFile()), (QHash<QString, int>{{QStringLiteral("c-7"), 30}}));
        QVERIFY(store.SaveRecord(record(QStringLiteral("c-7"), 75)));
        QCOMPARE(rowsInFile(databaseFile()), (QHash<QString, int>{{QStringLiteral("c-7"), 75}}));

        QHash<QString, ReplayRecord::Record> out;
        QVERIFY(store.GetRecords(out));
        QCOMPARE(out.size(), 1);
        QCOMPARE(out.value(QStringLiteral("c-7")).pos, 75);
        // Adding a course that has a row is refused by the key and leaves the copy as it was.
        QVERIFY(!store.AddRecord(record(QStringLiteral("c-7"), 5)));
        QVERIFY(store.GetRecords(out));
        QCOMPARE(out.value(QStringLiteral("c-7")).pos, 75);
    }

    void deleteRemovesTheCourse()
    {
        ReplayRecord store;
        QVERIFY(store.Init());
        QVERIFY(store.SaveRecord(record(QStringLiteral("c-1"), 12)));
        QVERIFY(store.SaveRecord(record(QStringLiteral("c-2"), 40)));
        QVERIFY(store.DeleteRecord(QStringLiteral("c-1")));
        QHash<QString, ReplayRecord::Record> out;
        QVERIFY(store.GetRecords(out));
        QVERIFY(!out.contains(QStringLiteral("c-1")));
        QCOMPARE(out.value(QStringLiteral("c-2")).pos, 40);
        QCOMPARE(rowsInFile(databaseFile()), (QHash<QString, int>{{QStringLiteral("c-2"), 40}}));
        // A course saved after its delete is added again.
        QVERIFY(store.SaveRecord(record(QStringLiteral("c-1"), 3)));
        QCOMPARE(rowsInFile(databaseFile()).value(QStringLiteral("c-1")), 3);
    }

    void rowsOfAnEarlierRun()
    {
        {
            ReplayRecord first;
            QVERIFY(first.Init());
            QVERIFY(first.SaveRecord(record(QStringLiteral("c-1"), 12)));
            QVERIFY(first.SaveRecord(record(QStringLiteral("c-2"), 40)));
            QVERIFY(first.SaveRecord(record(QStringLiteral("c-2"), 41)));
        }
        // The first store is gone at this point, so what the second one returns can only come from
        // the file. For c-2 that is 41, the later of its two saves.
        ReplayRecord second;
        QVERIFY(second.Init());
        QHash<QString, ReplayRecord::Record> out;
        QVERIFY(second.GetRecords(out));
        QCOMPARE(out.size(), 2);
        QCOMPARE(out.value(QStringLiteral("c-1")).pos, 12);
        QCOMPARE(out.value(QStringLiteral("c-2")).course_id, QStringLiteral("c-2"));
        QCOMPARE(out.value(QStringLiteral("c-2")).pos, 41);
        // A course known from the file is updated, not inserted a second time.
        QVERIFY(second.SaveRecord(record(QStringLiteral("c-1"), 90)));
        QCOMPARE(rowsInFile(databaseFile()).value(QStringLiteral("c-1")), 90);
    }

    void oneOpenAtATime()
    {
        ReplayRecord first;
        QVERIFY(first.Init());
        {
            // The inner block destroys the refused store before the first one is used again, so
            // its destructor is put to the test as well as its Init().
            ReplayRecord second;
            QVERIFY(!second.Init());
        }
        // The refused one neither closed nor removed the open one's connection.
        QVERIFY(first.SaveRecord(record(QStringLiteral("c-1"), 8)));
        QCOMPARE(rowsInFile(databaseFile()).value(QStringLiteral("c-1")), 8);
    }

    void failedOrMissingInitTouchesNothing_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("never initialised") << QString();
        QTest::newRow("replays is a plain file") << QStringLiteral("folder-is-file");
        QTest::newRow("database file is not a database") << QStringLiteral("garbage");
    }

    // Each row leaves the store unopened in a different way, then expects the same outcome: every
    // call returns false, the caller's hash is unchanged and the disk is as it was.
    void failedOrMissingInitTouchesNothing()
    {
        QFETCH(QString, fixture);
        // These bytes lack the header of an SQLite file. SQLite can open such a file and reject it
        // only when it first reads it, so a successful open alone does not show that the database
        // is usable.
        const QByteArray garbage(4096, 'x');
        QString blocker;
        if (fixture == QLatin1String("folder-is-file")) {
            blocker = replaysFolder();
            // Only the parent folder is made, which leaves the name replays free for a plain file.
            // The file is closed at the end of the branch, so its bytes are written before Init()
            // runs.
            QVERIFY(QDir().mkpath(QFileInfo(blocker).path()));
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        } else if (fixture == QLatin1String("garbage")) {
            blocker = databaseFile();
            QVERIFY(QDir().mkpath(replaysFolder()));
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }

        // With an empty folder path, appending "/replay_record" would point at the root of the
        // file system. A file already there before the test says nothing about the store, so it is
        // noted first and excuses the last check.
        const bool strayBefore = QFileInfo::exists(QStringLiteral("/replay_record"));
        ReplayRecord store;
        if (!fixture.isEmpty())
            QVERIFY(!store.Init());
        QVERIFY(!store.isOpened());
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("replay_record")));

        QVERIFY(!store.AddRecord(record(QStringLiteral("c-1"), 5)));
        QVERIFY(!store.UpdateRecord(record(QStringLiteral("c-1"), 6)));
        QVERIFY(!store.SaveRecord(record(QStringLiteral("c-2"), 7)));
        QVERIFY(!store.DeleteRecord(QStringLiteral("c-1")));
        // The hash starts with one entry so that a failing GetRecords() which cleared or filled it
        // would be noticed.
        QHash<QString, ReplayRecord::Record> out{{QStringLiteral("kept"), record(QStringLiteral("kept"), 1)}};
        QVERIFY(!store.GetRecords(out));
        QCOMPARE(out.size(), 1);
        QVERIFY(out.contains(QStringLiteral("kept")));

        if (blocker.isEmpty()) {
            // Existence is checked without rowsInFile(), since opening a missing SQLite file would
            // create it.
            QVERIFY(!QFileInfo::exists(databaseFile()));
        } else {
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), garbage);
        }
        // A replays folder that could not be made must not move the database elsewhere.
        QVERIFY(strayBefore || !QFileInfo::exists(QStringLiteral("/replay_record")));
    }

    void courseIdStaysAValue()
    {
        // The text holds both kinds of quote, so it would end a literal written with either one if
        // it were pasted into a statement. Bound as a value it is just a long key.
        const QString hostile = QStringLiteral("x', 1); drop table replay_record; --\"; delete from replay_record where '1'='1");
        {
            ReplayRecord store;
            QVERIFY(store.Init());
            QVERIFY(store.SaveRecord(record(QStringLiteral("plain"), 4)));
            QVERIFY(store.SaveRecord(record(hostile, 21)));
            // The second save takes the update path with the same id, so 21 must become 22 while
            // the plain row stays at 4.
            QVERIFY(store.SaveRecord(record(hostile, 22)));
        }
        QCOMPARE(rowsInFile(databaseFile()),
                 (QHash<QString, int>{{QStringLiteral("plain"), 4}, {hostile, 22}}));
        ReplayRecord again;
        QVERIFY(again.Init());
        QHash<QString, ReplayRecord::Record> out;
        QVERIFY(again.GetRecords(out));
        QCOMPARE(out.value(hostile).course_id, hostile);
        // The id was read back from the file by a new store, and deleting it must remove that row
        // alone.
        QVERIFY(again.DeleteRecord(hostile));
        QCOMPARE(rowsInFile(databaseFile()), (QHash<QString, int>{{QStringLiteral("plain"), 4}}));
    }
};

QTEST_GUILESS_MAIN(TestReplayRecord)
#include "tst_replayrecord.moc"
