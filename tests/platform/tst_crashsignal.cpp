/*
 * Checks the crash handler without ever raising a signal: one test creates dump files under a
 * fixed time and compares their names, the other reads the process's SIGSEGV action before and
 * after install and uninstall.
 */
#include "crashsignalhandler.h"

#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace {
void otherHandler(int) {}
void noCallback(const char *, const char *) {}
} // namespace

class TestCrashSignal : public QObject
{
    Q_OBJECT
private slots:
    void dumpNamesNeverCollide()
    {
        QTemporaryDir dir;
        struct tm t {};
        // struct tm counts years from 1900 and months from 0, so 123 and 0 come out as "2023_01".
        t.tm_year = 2023 - 1900;
        t.tm_mon = 0;
        t.tm_mday = 14;
        t.tm_hour = 21;
        t.tm_min = 41;
        const QByteArray folder = QFile::encodeName(dir.path());
        char path[1200];
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            // Closing the descriptor leaves the file on disk, so the next pass finds the name
            // taken and gets _1, then _2.
            const int fd = CrashSignalHandler::openDumpFile(folder.constData(), t, path, sizeof(path));
            QVERIFY(fd >= 0);
            ::close(fd);
            names << QFileInfo(QString::fromUtf8(path)).fileName();
        }
        QCOMPARE(names, (QStringList{"2023_01_14_21_41.dmp", "2023_01_14_21_41_1.dmp",
                                     "2023_01_14_21_41_2.dmp"}));
        QVERIFY(CrashSignalHandler::openDumpFile("/nonexistent/folder", t, path, sizeof(path)) < 0);
    }

    void installOnceAndRestorePrevious()
    {
        // A recognisable handler goes in first, so the later comparison can tell a restored action
        // from the default one; saved keeps the process's own for the last step.
        struct sigaction mine {};
        mine.sa_handler = &otherHandler;
        sigemptyset(&mine.sa_mask);
        struct sigaction saved {};
        QCOMPARE(::sigaction(SIGSEGV, &mine, &saved), 0);

        QVERIFY(CrashSignalHandler::install("/tmp", &noCallback));
        QVERIFY(CrashSignalHandler::isInstalled());
        QVERIFY(!CrashSignalHandler::install("/elsewhere", &noCallback));
        struct sigaction now {};
        ::sigaction(SIGSEGV, nullptr, &now);
        QVERIFY(now.sa_flags & SA_SIGINFO);
        QVERIFY(now.sa_flags & SA_ONSTACK);

        CrashSignalHandler::uninstall();
        QVERIFY(!CrashSignalHandler::isInstalled());
        ::sigaction(SIGSEGV, nullptr, &now);
        QVERIFY(now.sa_handler == &otherHandler);
        CrashSignalHandler::uninstall(); // a second time does nothing
        ::sigaction(SIGSEGV, &saved, nullptr);
    }
};

QTEST_GUILESS_MAIN(TestCrashSignal)
#include "tst_crashsignal.moc"
