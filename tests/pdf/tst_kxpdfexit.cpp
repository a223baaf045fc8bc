// Ending a program while its render thread draws a heavy page: the page is left and the program
// is gone within seconds, not when the page would have been done.
#include "pdffixtures.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestKXPdfExit : public QObject
{
    Q_OBJECT
private slots:
    void sigtermDuringAHeavyRender()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("heavy.pdf"));
        QVERIFY(PdfFixtures::writeHeavyPage(pdf));
        QProcess program;
        program.start(QStringLiteral(PDFRENDER_PROC), {pdf, QStringLiteral("6000"), QStringLiteral("8485")});
        QVERIFY(program.waitForStarted());
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += program.readAllStandardOutput()).contains("rendering"), 30000);
        QVERIFY2(!out.contains("rendered"), "the page was done before the test could stop it: make it heavier");
        QElapsedTimer gone;
        gone.start();
        QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
        const bool ended = program.waitForFinished(10000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(ended, "still running 10 s after SIGTERM");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        qInfo() << "gone after" << gone.elapsed() << "ms";
        // Left by the renderer, not given up on after the bounded wait.
        const QByteArray errors = program.readAllStandardError();
        QVERIFY2(!errors.contains("render thread still busy at stop"), errors.constData());
        // The left page is no cache file.
        QVERIFY(!(out + program.readAllStandardOutput()).contains("rendered"));
        QDir cache(dir.path());
        const QStringList folders = cache.entryList({QStringLiteral("cache_*")}, QDir::Dirs);
        for (const QString &folder : folders)
            QVERIFY(QDir(dir.filePath(folder)).entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKXPdfExit)
#include "tst_kxpdfexit.moc"
