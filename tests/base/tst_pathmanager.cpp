/*
 * Checks how the path manager builds the program's folders below the data location, measures free
 * space and clears the caches. The manager is a single object that keeps the user id and the space
 * probe from one test to the next, so cleanup() drops the user and spaceProbe() takes its probe
 * away again. Several getters both work out a path and create its folder, and the tests look at
 * the disk before and after to tell the two apart. Tests that touch the disk start with a
 * TempHome, which gives them a data location of their own.
 */
#include "logcapture.h"
#include "ppathmanager.h"
#include "temphome.h"

#include <QtTest>

class TestPathManager : public QObject
{
    Q_OBJECT
private:
    PPathManager *pm() { return PPathManager::getInstance(); }

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Tavrin")); }
    void cleanup() { pm()->setUserId(QString()); }

    void gettersCreateOnDemand()
    {
        TempHome home;
        const QString data = pm()->getAppDataLocation();
        QCOMPARE(data, home.dataHome() + QStringLiteral("/Tavrin"));
        // Asking for the data location only works out the path, while getLogPath and
        // getAppCachePath also create their folders.
        QVERIFY(!QFileInfo::exists(data));
        QCOMPARE(pm()->getLogPath(), data + QStringLiteral("/log"));
        QVERIFY(QFileInfo(data + QStringLiteral("/log")).isDir());
        QCOMPARE(pm()->getAppCachePath(), data + QStringLiteral("/cache"));
        QVERIFY(QFileInfo(data + QStringLiteral("/cache")).isDir());

        pm()->setUserId(QStringLiteral("13800000000"));
        const QString root = data + QStringLiteral("/13800000000");
        QVERIFY(!QFileInfo::exists(root)); // setting the user creates nothing
        QCOMPARE(pm()->getCachePath(), root + QStringLiteral("/cache"));
        QVERIFY(QFileInfo(root + QStringLiteral("/cache")).isDir());
        const QString replay = pm()->joinReplaysPath(QStringLiteral("r1.dat"));
        QCOMPARE(replay, root + QStringLiteral("/replays/r1.dat"));
        QVERIFY(QFileInfo(root + QStringLiteral("/replays")).isDir());
        QVERIFY(!QFileInfo::exists(replay)); // the name part is never created
        QCOMPARE(pm()->joinCacheSubPath(QStringLiteral("cw"), QStringLiteral("a.pdf")),
                 root + QStringLiteral("/cache/cw/a.pdf"));
        QCOMPARE(pm()->joinAppDirPath(QStringLiteral("config")),
                 QCoreApplication::applicationDirPath() + QStringLiteral("/config"));
    }

    void joining()
    {
        LogCapture capture;
        // The parts are joined with a plain slash and not tidied up, so a slash at the end of the
        // path gives two.
        QCOMPARE(pm()->joinPathName(QStringLiteral("/a/"), QStringLiteral("b")), QStringLiteral("/a//b"));
        QCOMPARE(pm()->joinPathNames(QStringLiteral("/a"), {QStringLiteral("b"), QStringLiteral("c")}),
                 QStringLiteral("/a/b/c"));
        QVERIFY(capture.lines().isEmpty());
        // A blank name leaves the path as it is, with no slash added, and logs one line. The joins
        // above must log nothing.
        QCOMPARE(pm()->joinPathName(QStringLiteral("/a"), QString()), QStringLiteral("/a"));
        QCOMPARE(capture.lines().size(), 1);
        QVERIFY(capture.lines().first().contains(QStringLiteral("name is empt:path=/a")));
    }

    void createFailsOnAFile()
    {
        TempHome home;
        // A plain file where the parent folder should be makes the creation fail whatever rights
        // the user has.
        QFile blocker(home.path() + QStringLiteral("/file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LogCapture capture;
        QCOMPARE(pm()->createPath(blocker.fileName(), QStringLiteral("sub")), QString());
        QVERIFY(capture.contains(QStringLiteral("join paths is error")));
    }

    // A cache folder that cannot be made gives no path, never one at the file system's root.
    void nameInAFolderThatCannotBeMade()
    {
        TempHome home;
        pm()->setUserId(QStringLiteral("u1"));
        // Asking for the root also creates it, and the blocker file needs that folder to exist.
        const QString root = pm()->getUserRootPath();
        QVERIFY(!root.isEmpty());
        QFile blocker(root + QStringLiteral("/cache"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        LogCapture capture;
        QCOMPARE(pm()->getCachePath(), QString());
        // A blank folder joined with the names would give /board/a.bs at the file system's root,
        // so the result has to be blank as well.
        QCOMPARE(pm()->joinCacheSubPath(QStringLiteral("board"), QStringLiteral("a.bs")), QString());
        QCOMPARE(pm()->joinCachePath(QStringLiteral("a.bs")), QString());
        QVERIFY(capture.contains(QStringLiteral("no folder for a name")));
    }

    void noUserFallsBackToDataFolder()
    {
        TempHome home;
        const QString data = pm()->getAppDataLocation();
        QCOMPARE(pm()->getUserRootPath(), data);
        // Without a user both getters name the same folder, so getCacheSize must count it once:
        // 100 bytes, not 200. The 1000 bytes of userdata.ini lie beside the cache and do not
        // count.
        QCOMPARE(pm()->getCachePath(), pm()->getAppCachePath());
        QFile f(pm()->joinAppCachePath(QStringLiteral("x.bin")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100, 'x'));
        f.close();
        QFile ini(data + QStringLiteral("/userdata.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray(1000, 'y'));
        ini.close();
        QCOMPARE(pm()->getCacheSize(), quint64(100)); // the data folder itself is not counted
    }

    void unsafeUserNamesAreRefused_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("safe");
        QTest::newRow("phone") << "13800000000" << true;
        QTest::newRow("mail") << "a.b@example.org" << true;
        // Dots are refused only when they are the whole name, so this is an ordinary folder name.
        QTest::newRow("dots inside") << "..a" << true;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dotdot") << ".." << false;
        QTest::newRow("slash") << "../x" << false;
        QTest::newRow("absolute") << "/etc" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        // A user named log or cache would share a folder with the program's own data.
        QTest::newRow("log folder") << "log" << false;
        QTest::newRow("cache folder") << "cache" << false;
    }
    void unsafeUserNamesAreRefused()
    {
        QFETCH(QString, id);
        QFETCH(bool, safe);
        TempHome home;
        // With an earlier user in place, the test shows that a refused id leaves the user blank
        // and does not keep the previous one.
        pm()->setUserId(QStringLiteral("previous"));
        pm()->setUserId(id);
        QCOMPARE(pm()->userId(), safe ? id : QString());
        const QString root = pm()->getUserRootPath();
        QVERIFY(root.startsWith(pm()->getAppDataLocation()));
        if (!safe)
            QCOMPARE(root, pm()->getAppDataLocation());
    }

    void spaceThreshold_data()
    {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<bool>("enough");
        // Being a quint64, it makes the products 64 bits wide: 2048 * 1024 * 1024 = 2147483648
        // does not fit an int.
        const quint64 mib = 1024 * 1024;
        QTest::newRow("exactly 2048 MiB") << 2048 * mib << true;
        QTest::newRow("one byte less") << 2048 * mib - 1 << false;
        // This is 2147378790 bytes. Rounded to the nearest MiB it would count as 2048 and pass, so
        // the amount must not be rounded up.
        QTest::newRow("2047.9 MiB") << quint64(2047.9 * mib) << false;
        QTest::newRow("plenty") << 100000 * mib << true;
        QTest::newRow("none") << quint64(0) << false;
    }
    void spaceThreshold()
    {
        QFETCH(quint64, bytes);
        QFETCH(bool, enough);
        QCOMPARE(PPathManager::isEnoughSpace(bytes), enough);
    }

    void freeSpaceOfDataVolume()
    {
        TempHome home;
        QVERIFY(!QFileInfo::exists(pm()->getAppDataLocation()));
        QVERIFY(pm()->getAvailableSize() > 0); // measured before the folder exists
        // Called for its side effect: it creates the data folder, so the next measure is taken on
        // a path that exists.
        pm()->getLogPath();
        const quint64 expected = quint64(QStorageInfo(home.dataHome()).bytesAvailable());
        const quint64 measured = pm()->getAvailableSize();
        // The volume is shared: allow what other writers may do meanwhile.
        QVERIFY(qAbs(qint64(measured) - qint64(expected)) < 256LL * 1024 * 1024);
        QCOMPARE(pm()->isLeftEnoughSpace(), PPathManager::isEnoughSpace(measured));
    }

    // The probe is asked for the nearest folder that exists; a failed measure reads as none.
    void spaceProbe()
    {
        TempHome home;
        QString asked;
        // The shift by 20 turns MiB into bytes. This is the smallest amount that still counts as
        // enough, and one byte less must fail.
        const qint64 limit = qint64(PPathManager::kEnoughSpaceMiB) << 20;
        // The lambda holds a reference to the local variable asked, so it must not stay installed
        // after this function ends.
        pm()->setSpaceProbe([&asked, limit](const QString &folder) {
            asked = folder;
            return limit;
        });
        QVERIFY(pm()->isLeftEnoughSpace());
        QVERIFY(QFileInfo(asked).isDir());
        QVERIFY(pm()->getAppDataLocation().startsWith(asked));
        pm()->setSpaceProbe([limit](const QString &) { return limit - 1; });
        QVERIFY(!pm()->isLeftEnoughSpace());
        // Turned straight into a quint64, minus one would read as an enormous amount of free
        // space. It has to become 0.
        pm()->setSpaceProbe([](const QString &) { return qint64(-1); });
        QCOMPARE(pm()->getAvailableSize(), quint64(0));
        pm()->setSpaceProbe({});
    }

    void cleanCacheRunsOnce()
    {
        TempHome home;
        pm()->setUserId(QStringLiteral("u1"));
        const QString userFile = pm()->joinCachePath(QStringLiteral("a.bin"));
        const QString appFile = pm()->joinAppCachePath(QStringLiteral("b.bin"));
        const QString replay = pm()->joinReplaysPath(QStringLiteral("r.bin"));
        for (const QString &path : {userFile, appFile, replay}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(10, 'z'));
        }
        // Three files of 10 bytes each, so the replays count as cache too.
        QCOMPARE(pm()->getCacheSize(), quint64(30));
        // Fetched before the clear, so that the folder exists and its survival can be checked.
        const QString log = pm()->getLogPath();

        QSignalSpy started(pm(), &PPathManager::sigClearCacheStarted);
        QSignalSpy finished(pm(), &PPathManager::sigClearCacheFinished);
        pm()->cleanCache();
        // The first clear is still under way, as it ends only through the event loop. This second
        // call is refused, not queued.
        pm()->cleanCache();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
        // A clear asked for after that end runs; once it has ended, a run of the refused call
        // would have been told as well.
        pm()->cleanCache();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 5000);
        QCOMPARE(started.count(), 2);
        // The user's whole folder goes, replays included, and not just the cache in it.
        QVERIFY(!QFileInfo::exists(pm()->getAppDataLocation() + QStringLiteral("/u1")));
        QVERIFY(QFileInfo(log).isDir()); // outside the caches
        QCOMPARE(pm()->getCacheSize(), quint64(0));
        QVERIFY(QFileInfo(pm()->getCachePath()).isDir()); // the next getter re-creates it
    }

    void removeDirectoryCases()
    {
        TempHome home;
        QVERIFY(!PPathManager::removeDirectory(QString()));
        // A missing folder counts as removed, while a blank path is refused.
        QVERIFY(PPathManager::removeDirectory(home.path() + QStringLiteral("/missing")));

        const QString hidden = home.path() + QStringLiteral("/h/sub");
        QVERIFY(QDir().mkpath(hidden));
        QFile dot(hidden + QStringLiteral("/.secret"));
        QVERIFY(dot.open(QIODevice::WriteOnly));
        dot.close();
        // A hidden file deep in the tree makes the removal report failure, and the file itself
        // stays.
        QVERIFY(!PPathManager::removeDirectory(home.path() + QStringLiteral("/h")));
        QVERIFY(QFileInfo::exists(dot.fileName()));

        // A link inside the tree goes, what it points at stays.
        const QString outside = home.path() + QStringLiteral("/outside");
        QVERIFY(QDir().mkpath(outside));
        QFile keep(outside + QStringLiteral("/keep.txt"));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.close();
        const QString tree = home.path() + QStringLiteral("/tree");
        QVERIFY(QDir().mkpath(tree + QStringLiteral("/d")));
        QVERIFY(QFile::link(outside, tree + QStringLiteral("/link")));
        QVERIFY(PPathManager::removeDirectory(tree));
        QVERIFY(QFileInfo::exists(keep.fileName()));
        // A folder that no longer exists has size 0.
        QCOMPARE(PPathManager::getDirSize(tree), quint64(0));
    }
};

// The signals need an event loop but no screen, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestPathManager)
#include "tst_pathmanager.moc"
