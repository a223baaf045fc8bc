#include "singleapplication.h"
#include "temphome.h"

#include <QtTest>

#include <csignal>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One-byte System V segments that nobody holds, as a killed copy of a program leaves them.
struct Leftovers
{
    QList<int> ids;
    ~Leftovers()
    {
        for (int id : ids)
            ::shmctl(id, IPC_RMID, nullptr);
    }
    int removed() const
    {
        int count = 0;
        for (int id : ids) {
            struct shmid_ds info {};
            if (::shmctl(id, IPC_STAT, &info) != 0)
                ++count;
        }
        return count;
    }
};

} // namespace

// Two guards in one process stand for two copies of a program: the second finds the first.
class TestSingleApplication : public QObject
{
    Q_OBJECT
private slots:
    void firstAndSecond()
    {
        TempHome home;
        KX::SingleApplication first(QStringLiteral("guard_test"));
        QVERIFY(!first.isRunning());
        QVERIFY(!first.sendMessage(QStringLiteral("app_show")));

        KX::SingleApplication second(QStringLiteral("guard_test"));
        QVERIFY(second.isRunning());

        // Only the owner may use the socket.
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(KX::SingleApplication::serverName(QStringLiteral("guard_test"))).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0077), 0);

        QSignalSpy spy(&first, &KX::SingleApplication::messageAvailable);
        const QString text = QString::fromUtf8("app_show \xe6\x98\xbe\xe7\xa4\xba");
        QVERIFY(second.sendMessage(text));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 3000);
        QCOMPARE(spy.at(0).at(0).toString(), text);
    }

    void otherKeyIsIndependent()
    {
        TempHome home;
        KX::SingleApplication a(QStringLiteral("guard_a"));
        KX::SingleApplication b(QStringLiteral("guard_b"));
        QVERIFY(!a.isRunning());
        QVERIFY(!b.isRunning());
    }

    void releasedKeyIsFreeAgain()
    {
        TempHome home;
        {
            KX::SingleApplication first(QStringLiteral("guard_test"));
            QVERIFY(!first.isRunning());
        }
        KX::SingleApplication next(QStringLiteral("guard_test"));
        QVERIFY(!next.isRunning());
        KX::SingleApplication another(QStringLiteral("guard_test"));
        QVERIFY(another.isRunning());
        QVERIFY(another.sendMessage(QStringLiteral("ping")));
    }

    void leftoverSocketFileDoesNotBlock()
    {
        TempHome home;
        const QString name = KX::SingleApplication::serverName(QStringLiteral("guard_test"));
        QFile leftover(name);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();

        KX::SingleApplication first(QStringLiteral("guard_test"));
        QVERIFY(!first.isRunning());
        KX::SingleApplication second(QStringLiteral("guard_test"));
        QSignalSpy spy(&first, &KX::SingleApplication::messageAvailable);
        QVERIFY(second.sendMessage(QStringLiteral("app_show")));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 3000);
    }

    void appExitEndsTheLoopAfterTheSignal()
    {
        TempHome home;
        KX::SingleApplication first(QStringLiteral("guard_test"));
        KX::SingleApplication second(QStringLiteral("guard_test"));
        QSignalSpy spy(&first, &KX::SingleApplication::messageAvailable);
        QVERIFY(second.sendMessage(QStringLiteral("app_exit")));
        QEventLoop loop;
        QTimer::singleShot(5000, &loop, [&loop] { loop.exit(42); });
        // QCoreApplication::exit ends every running loop with its code.
        QCOMPARE(loop.exec(), 0);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("app_exit"));
    }

    // Without a runtime folder the socket goes into a folder of the user's own under the
    // temporary folder, never into the shared one.
    void folderWithoutRuntimeDir_data()
    {
        QTest::addColumn<QString>("before"); // what is at the folder's place beforehand
        QTest::addColumn<bool>("usable");
        QTest::newRow("missing") << "" << true;
        QTest::newRow("ours, open to others") << "open" << true;
        QTest::newRow("a plain file") << "file" << false;
        QTest::newRow("a link to a folder") << "link" << false;
    }
    void folderWithoutRuntimeDir()
    {
        QFETCH(QString, before);
        QFETCH(bool, usable);
        TempHome home;
        qunsetenv("XDG_RUNTIME_DIR");
        const QByteArray savedTmp = qgetenv("TMPDIR");
        const QString tmp = home.path() + QStringLiteral("/tmp");
        QVERIFY(QDir().mkpath(tmp));
        qputenv("TMPDIR", tmp.toUtf8());
        const QString folder = tmp + QStringLiteral("/tavrin-%1").arg(::getuid());
        if (before == QLatin1String("open")) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
        } else if (before == QLatin1String("file")) {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (before == QLatin1String("link")) {
            QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/elsewhere")));
            QVERIFY(QFile::link(home.path() + QStringLiteral("/elsewhere"), folder));
        }
        {
            if (!usable)
                QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("no private folder")));
            KX::SingleApplication first(QStringLiteral("guard_test"));
            QVERIFY(!first.isRunning());
            const QString name = KX::SingleApplication::serverName(QStringLiteral("guard_test"));
            if (usable) {
                QCOMPARE(QFileInfo(name).absolutePath(), folder);
                struct stat info {};
                QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
                QCOMPARE(int(info.st_mode & 07777), 0700);
                QVERIFY(QFileInfo::exists(name));
            } else {
                QCOMPARE(name, QString());
                QVERIFY(QDir(home.path() + QStringLiteral("/elsewhere")).isEmpty());
            }
            // The copy itself is still found, with or without a socket.
            if (!usable)
                QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("no private folder")));
            KX::SingleApplication second(QStringLiteral("guard_test"));
            QVERIFY(second.isRunning());
            if (usable) {
                QSignalSpy spy(&first, &KX::SingleApplication::messageAvailable);
                QVERIFY(second.sendMessage(QStringLiteral("app_show")));
                QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 3000);
            }
        }
        if (savedTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmp);
    }

    // A leftover of another key can carry the System V key that a key file made only now gets
    // (16 bits of its inode): it is not a running copy.
    void leftoverUnderANewKeyFileDoesNotBlock()
    {
        TempHome home;
        const QString tmp = home.path() + QStringLiteral("/tmp");
        QVERIFY(QDir().mkpath(tmp));
        const QByteArray savedTmp = qgetenv("TMPDIR");
        const bool hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tmp));
        struct RestoreTmp
        {
            QByteArray value;
            bool had;
            ~RestoreTmp() { had ? qputenv("TMPDIR", value) : qunsetenv("TMPDIR"); }
        } restore{savedTmp, hadTmp};

        // The inodes freed here are, on most file systems, the ones the next files in this
        // folder get: a leftover under each of their keys.
        Leftovers leftovers;
        for (int i = 0; i < 32; ++i) {
            const QByteArray probe = QFile::encodeName(tmp + QStringLiteral("/probe%1").arg(i));
            QFile file(QFile::decodeName(probe));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            const key_t key = ::ftok(probe.constData(), 'Q');
            QVERIFY(key != key_t(-1));
            const int id = ::shmget(key, 1, IPC_CREAT | IPC_EXCL | 0600);
            if (id >= 0)
                leftovers.ids << id;
        }
        for (int i = 0; i < 32; ++i)
            QVERIFY(QFile::remove(tmp + QStringLiteral("/probe%1").arg(i)));
        QVERIFY(!leftovers.ids.isEmpty());

        KX::SingleApplication first(QStringLiteral("guard_test"));
        if (!first.isRunning() && leftovers.removed() == 0)
            QSKIP("this file system gave the key file an inode of its own");
        QVERIFY(!first.isRunning());
        QVERIFY(leftovers.removed() > 0);
        // A live holder is still found behind a cleared leftover.
        KX::SingleApplication second(QStringLiteral("guard_test"));
        QVERIFY(second.isRunning());
        QVERIFY(second.sendMessage(QStringLiteral("app_show")));
    }

    // A copy that died is no running copy even while its pages are still attached: by a
    // process of it that is still going away, or by a child it had forked.
    void deadMakerStillAttachedDoesNotBlock()
    {
        TempHome home;
        QProcess holder;
        holder.start(QStringLiteral(GUARD_HOLDER), {QStringLiteral("guard_test")});
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(holder.exitCode(), 0);
        bool ok = false;
        const pid_t child = pid_t(holder.readAllStandardOutput().trimmed().toInt(&ok));
        QVERIFY(ok && child > 0);
        struct KillChild
        {
            pid_t pid;
            ~KillChild() { ::kill(pid, SIGKILL); }
        } killChild{child};

        KX::SingleApplication next(QStringLiteral("guard_test"));
        QVERIFY(!next.isRunning());
        // And it is the one a later copy finds.
        KX::SingleApplication second(QStringLiteral("guard_test"));
        QVERIFY(second.isRunning());
        QVERIFY(second.sendMessage(QStringLiteral("app_show")));
    }

    void processWideInstance()
    {
        TempHome home;
        QVERIFY(!KX::SingleApplication::GetInstance());
        KX::SingleApplication *guard = KX::SingleApplication::createInstance(QStringLiteral("guard_test"));
        QVERIFY(guard);
        QCOMPARE(KX::SingleApplication::createInstance(QStringLiteral("other")), guard);
        QCOMPARE(KX::SingleApplication::GetInstance(), guard);
        KX::SingleApplication::destroyInstance();
        QVERIFY(!KX::SingleApplication::GetInstance());
    }
};

QTEST_GUILESS_MAIN(TestSingleApplication)
#include "tst_singleapplication.moc"
