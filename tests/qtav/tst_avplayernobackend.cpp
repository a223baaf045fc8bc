// The player when the media back end's library cannot be loaded: this program runs with the
// library's name pointing at a file that does not exist.
#include "avplayer.h"
#include "audiooutput.h"
#include "mpvlibrary_p.h"

#include <QTemporaryDir>
#include <QtTest>

using QtAV::AVPlayer;

// One test walks a player through its calls when no media library can be loaded, the other asks
// the library check directly about several file names. The player test takes the library's name
// from the environment, so it depends on how the program is started; the check is handed its names
// and needs no such setup. Both look for a reason that names the file, not just for a failure.
class TestAVPlayerNoBackend : public QObject
{
    Q_OBJECT
private slots:
    void playerFailsWithTheReason()
    {
        // A wrong environment would let a real library load and make the rest meaningless, so the
        // name is verified first.
        const QByteArray missing = qgetenv(QtAV::kMpvLibraryVariable);
        QVERIFY2(missing.endsWith("/missing/libmpv.so"), missing.constData());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("clip.mp4"));
        // The clip exists, though empty, so the errors below cannot come from a missing media
        // file.
        QFile(file).open(QIODevice::WriteOnly);

        // An expected message that never arrives fails the test, and one is registered per round,
        // so two players must give two warnings.
        for (int round = 0; round < 2; ++round) {
            // Every player says why, not only the first.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^\\[QtAV\\] no media back end: the media library .*/missing/libmpv\\.so could not be loaded")));
            AVPlayer player;
            QSignalSpy errors(&player, &AVPlayer::error);
            QSignalSpy started(&player, &AVPlayer::started);
            QSignalSpy loaded(&player, &AVPlayer::loaded);
            // The error spy is already listening, so the total of two expected below also covers
            // these four calls made before any file is set.
            player.audio()->setVolume(0.5);
            player.setSpeed(2);
            player.seek(1000);
            player.pause(true);

            player.setFile(file);
            QVERIFY(!player.load());
            player.play(file);
            QCOMPARE(errors.count(), 2);
            // Index 1 picks the second emission and 0 its first argument.
            const auto error = errors.at(1).at(0).value<QtAV::AVError>();
            QCOMPARE(error.error(), QtAV::AVError::OpenError);
            QVERIFY2(error.string().contains(QString::fromLocal8Bit(missing) + QStringLiteral(" could not be loaded")),
                     qPrintable(error.string()));
            QCOMPARE(player.mediaStatus(), QtAV::InvalidMedia);
            QCOMPARE(player.state(), AVPlayer::StoppedState);
            QVERIFY(!player.isLoaded());
            // Running the event loop for a moment lets a queued signal arrive before the counts
            // are checked.
            QTest::qWait(50);
            QCOMPARE(started.count(), 0);
            QCOMPARE(loaded.count(), 0);
        }
    }

    void libraryProblems_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing") << QByteArray("/nonexistent/libmpv.so.2") << QStringLiteral("could not be loaded");
        QTest::newRow("not a library") << QByteArray("TEXT") << QStringLiteral("could not be loaded");
        // This file does load as a library, so the check has to go on to look for the symbol.
        QTest::newRow("another library") << QByteArray("libz.so.1") << QStringLiteral("has no mpv_client_api_version");
        QTest::newRow("the real one") << QByteArray(TAVRIN_MPV_SONAME) << QString();
    }
    void libraryProblems()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        // TEXT is only a marker; the row's real file is written here because the temporary
        // folder's path is not known when the rows are built.
        if (file == "TEXT") {
            file = QFile::encodeName(dir.filePath(QStringLiteral("libmpv.so.2")));
            QFile text(QString::fromLocal8Bit(file));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a library\n");
        }
        const QString found = QtAV::mpvLibraryProblem(file);
        if (problem.isEmpty())
            QCOMPARE(found, QString());
        else
            QVERIFY2(found.contains(problem) && found.contains(QString::fromLocal8Bit(file)), qPrintable(found));
    }
};

QTEST_MAIN(TestAVPlayerNoBackend)
#include "tst_avplayernobackend.moc"
