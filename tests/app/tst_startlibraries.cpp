// The libraries the program has loaded once its login window is up: the media back end, the
// recorder and what they pull in are loaded only with their first use.
#include "singleapplication.h"
#include "temphome.h"

#include <QtTest>

namespace {

// The file names of the shared objects mapped into a process.
QStringList mappedLibraries(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QStringList names;
    if (!maps.open(QIODevice::ReadOnly))
        return names;
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const int slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString name = QFileInfo(QString::fromLocal8Bit(line.mid(slash))).fileName();
        if (name.contains(QLatin1String(".so")) && !names.contains(name))
            names << name;
    }
    return names;
}

} // namespace

class TestStartLibraries : public QObject
{
    Q_OBJECT
private slots:
    void deferredLibrariesStayOut()
    {
        TempHome home;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        QString log;
        connect(&program, &QProcess::readyRead, [&] { log += QString::fromUtf8(program.readAll()); });
        program.start(QStringLiteral(TAVRIN_PROGRAM), {QStringLiteral("noCheckUpdate")});
        QVERIFY(program.waitForStarted());

        // Ended the way a second copy ends it, whatever the checks find.
        struct Ender
        {
            QProcess &p;
            ~Ender()
            {
                KX::SingleApplication sender(QStringLiteral("tavrin"));
                if (!(sender.isRunning() && sender.sendMessage(QStringLiteral("app_exit"))))
                    p.kill();
                p.waitForFinished(5000);
            }
        } ender{program};

        // The login window is up once the shared context, made after its first paint, is there.
        const auto logged = [&](const QString &text) {
            QDirIterator it(home.path(), {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(text))
                    return true;
            }
            return log.contains(text);
        };
        QTRY_VERIFY_WITH_TIMEOUT(logged(QStringLiteral("RUN TIME:show login")), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(logged(QStringLiteral("shared gl context:created=")), 10000);

        const QStringList loaded = mappedLibraries(program.processId());
        QVERIFY2(!loaded.filter(QRegularExpression(QStringLiteral("^libQt5Widgets\\.so"))).isEmpty(),
                 qPrintable(loaded.join(u' ')));
        const QStringList deferred{QStringLiteral("libmpv.so"), QStringLiteral("libavcodec.so"),
                                   QStringLiteral("libavformat.so"), QStringLiteral("libswscale.so"),
                                   QStringLiteral("libpulse-simple.so"), QStringLiteral("libx264.so"),
                                   QStringLiteral("libScreenAudioRecorder.so"), QStringLiteral("libtavrin_web.so"),
                                   QStringLiteral("libQt5WebEngineCore.so"), QStringLiteral("libKXPdfPoppler.so"),
                                   QStringLiteral("libpoppler.so")};
        QStringList found;
        for (const QString &name : loaded) {
            for (const QString &prefix : deferred)
                if (name.startsWith(prefix))
                    found << name;
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u' ')));
    }
};

QTEST_GUILESS_MAIN(TestStartLibraries)
#include "tst_startlibraries.moc"
