// The probe for a running program, against real processes under a borrowed name.
#include "processprobe.h"

#include <QtTest>

// Copies /bin/sleep under a chosen name and asks the probe before the start, during the run and
// after the end.
class TestProcessProbe : public QObject
{
    Q_OBJECT
private slots:
    // Names of this run's own, so that no other program on the machine can answer.
    void findsProgramByName_data()
    {
        const QString base = QStringLiteral("pp%1").arg(QCoreApplication::applicationPid());
        QString upper = base;
        // Only the first letter changes, as from pp1234 to Pp1234.
        upper[0] = QLatin1Char('P');
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("found");
        QTest::newRow("same name") << base << base << true;
        QTest::newRow("name is only a prefix") << base + QStringLiteral("x") << base << false;
        QTest::newRow("letter case differs") << upper << base << false;
        // Linux keeps 15 characters of a process name. With pid 1234 this one has 24, so comparing
        // the full name with the kept one would miss it.
        const QString longName = base + QStringLiteral("_long_program_name");
        QTest::newRow("long name, cut as the kernel cuts it") << longName << longName << true;
    }
    void findsProgramByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, asked);
        QFETCH(bool, found);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(name);
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), program));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        // Shows that a later hit comes from the process started below.
        QVERIFY(!Platform::isProcessRunning(asked));
        QProcess process;
        process.start(program, {QStringLiteral("60")});
        QVERIFY(process.waitForStarted());
        QCOMPARE(Platform::isProcessRunning(asked), found);
        process.kill();
        // Waiting also reaps the child; until then a killed process stays in the process table as
        // a zombie.
        QVERIFY(process.waitForFinished());
        QVERIFY(!Platform::isProcessRunning(asked));
    }
    // An empty name must match nothing, not everything.
    void emptyName() { QVERIFY(!Platform::isProcessRunning(QString())); }
};

QTEST_GUILESS_MAIN(TestProcessProbe)
#include "tst_processprobe.moc"
