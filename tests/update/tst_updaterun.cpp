// The program and the demo service as two processes on the shared display: a forced update
// offer is taken with "update now", the checked installer is handed over and runs, and the
// program ends with 0 before any login dialog.
#include "demoserviceprocess.h"
#include "temphome.h"

#include <QtTest>

namespace {
// What xdotool printed; false when it failed. A search also reports windows of other tests
// that went away while it looked, so its exit code alone says little.
bool xdotool(const QStringList &arguments, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit)
        return false;
    if (out)
        *out = p.readAllStandardOutput().trimmed();
    return p.exitCode() == 0 || (out && !out->isEmpty());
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
        // The program's own windows: other tests on the shared display show dialogs of that title too.
        const QString pid = QString::number(tavrin.processId());
        // The dialog is the one of its size among them (the program may hold other windows).
        QString window;
        QHash<QByteArray, int> geometry;
        const auto findDialog = [&] {
            xdotool({"search", "--onlyvisible", "--pid", pid, "--name", "Orvane"}, &windows);
            for (const QByteArray &id : windows.split('\n')) {
                QByteArray shell;
                if (!xdotool({"getwindowgeometry", "--shell", QString::fromLatin1(id)}, &shell))
                    continue;
                geometry.clear();
                for (const QByteArray &line : shell.split('\n'))
                    geometry.insert(line.left(line.indexOf('=')), line.mid(line.indexOf('=') + 1).toInt());
                if (geometry.value("WIDTH") >= 680 && geometry.value("HEIGHT") >= 400) {
                    window = QString::fromLatin1(id);
                    return true;
                }
            }
            return false;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(findDialog(), windows.constData(), 30000);
        // A forced offer shows the one button centred in the offer page's button row. The press
        // goes to the dialog's window itself, so other windows on the shared display do not matter.
        const int x = geometry.value("WIDTH") / 2;
        const int y = 320;
        // A click that comes before the window has its first layout is lost; press again until the
        // program ends (the page that follows has nothing to press at that place). A window another
        // test left on the display may lie over the dialog: it is raised first. The presses stop in
        // time for the test to say why, well before its time-out.
        QElapsedTimer pressing;
        pressing.start();
        int presses = 0;
        while (pressing.elapsed() < 50000 && tavrin.state() != QProcess::NotRunning) {
            // The window goes as soon as a press took: a later press may find none.
            xdotool({"windowraise", window});
            xdotool({"mousemove", "--window", window, QString::number(x), QString::number(y), "click", "--window",
                     window, "1"});
            ++presses;
            tavrin.waitForFinished(1000);
        }
        QVERIFY2(tavrin.state() == QProcess::NotRunning,
                 qPrintable(QStringLiteral("still running after %1 presses in %2 ms: ").arg(presses).arg(pressing.elapsed())
                            + QString::fromUtf8(output.right(2000))));
        QVERIFY2(tavrin.exitStatus() == QProcess::NormalExit && tavrin.exitCode() == 0, output.right(3000).constData());
        QVERIFY(!output.contains("show login dialog"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(demo.folder() + QStringLiteral("/installer-ran.log")), 10000);
        QVERIFY(demo.terminate());
    }
};

QTEST_GUILESS_MAIN(TestUpdateRun)
#include "tst_updaterun.moc"
