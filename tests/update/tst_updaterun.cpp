// The program and the demo service as two processes on the shared display: a forced update
// offer is taken with "update now", the checked installer is handed over and runs, and the
// program ends with 0 before any login dialog.
#include "demoserviceprocess.h"
#include "temphome.h"

#include <QtTest>

namespace {
// What xdotool printed; false when it failed.
bool xdotool(const QStringList &arguments, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput().trimmed();
    return true;
}
} // namespace

class TestUpdateRun : public QObject
{
    Q_OBJECT
private slots:
    void forcedUpdateHandsOverAndEnds()
    {
        TempHome home;
        DemoServiceProcess demo;
        QVERIFY2(demo.start({QStringLiteral("--update-offer"), QStringLiteral("forced")}), qPrintable(demo.errorString()));

        QProcess tavrin;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVRIN_SERVICE_FILE"), demo.descriptionFile());
        tavrin.setProcessEnvironment(env);
        tavrin.setProcessChannelMode(QProcess::MergedChannels);
        QByteArray output;
        connect(&tavrin, &QProcess::readyRead, this, [&] { output += tavrin.readAll(); });
        tavrin.start(QStringLiteral(TAVRIN_PROGRAM), QStringList());
        QVERIFY(tavrin.waitForStarted(10000));
        const auto killAtEnd = qScopeGuard([&] {
            if (tavrin.state() != QProcess::NotRunning) {
                tavrin.kill();
                tavrin.waitForFinished(3000);
            }
        });

        QByteArray windows;
        QTRY_VERIFY_WITH_TIMEOUT(xdotool({"search", "--onlyvisible", "--name", "Orvane"}, &windows) && !windows.isEmpty(),
                                 30000);
        QByteArray shell;
        QVERIFY(xdotool({"getwindowgeometry", "--shell", QString::fromLatin1(windows.split('\n').first())}, &shell));
        QHash<QByteArray, int> geometry;
        for (const QByteArray &line : shell.split('\n'))
            geometry.insert(line.left(line.indexOf('=')), line.mid(line.indexOf('=') + 1).toInt());
        QVERIFY(geometry.value("WIDTH") > 0);
        // A forced offer shows the one button centred in the offer page's button row. The press
        // goes to the dialog's window itself, so other windows on the shared display do not matter.
        const QString window = QString::fromLatin1(windows.split('\n').first());
        const int x = geometry.value("WIDTH") / 2;
        const int y = 320;
        QVERIFY(xdotool({"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "--window",
                         window, "1"}));

        QVERIFY(tavrin.waitForFinished(30000));
        QCOMPARE(tavrin.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tavrin.exitCode(), 0);
        QVERIFY(!output.contains("show login dialog"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(demo.folder() + QStringLiteral("/installer-ran.log")), 10000);
        QVERIFY(demo.terminate());
    }
};

QTEST_GUILESS_MAIN(TestUpdateRun)
#include "tst_updaterun.moc"
