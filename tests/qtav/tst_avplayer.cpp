/*
 * Plays short generated clips through AVPlayer and checks its signals, state, position and picture
 * from start to end, on errors, at another speed and over TLS. initTestCase makes the video and
 * the tone and starts two servers; the cases share only these, and each makes its own player. A
 * case connects its spies first, starts playback and then waits for a signal, because the player
 * works asynchronously. Where the picture matters, a FrameProbe or a VideoOutput is set as
 * renderer before play().
 */
#include "avplayer.h"
#include "mediasamples.h"
#include "qpainterrenderer.h"
#include "testservice.h"
#include "videooutput.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QtTest>

using QtAV::AVPlayer;

namespace {

// Counts the frames it gets and remembers the thread they came on.
class FrameProbe : public QtAV::QPainterRenderer
{
public:
    // Atomic because frames arrive on another thread while the test reads the counters from the
    // GUI thread.
    QAtomicInt frames;
    QAtomicInt offGuiThread;
    QAtomicInt onGuiThread;
    // Counts the invalid frames, by which the player tells a renderer to drop its picture.
    QAtomicInt clears;

protected:
    bool receiveFrame(const QtAV::VideoFrame &frame) override
    {
        if (QThread::currentThread() == qApp->thread())
            onGuiThread.ref();
        else
            offGuiThread.ref();
        if (frame.isValid())
            frames.ref();
        else
            clears.ref();
        // The base class still gets the frame, as currentImage() depends on it.
        return QPainterRenderer::receiveFrame(frame);
    }
};

// The average colour of an image, to tell a picture from a black one.
int brightness(const QImage &image)
{
    // Tells no picture at all from a black one, which gives 0.
    if (image.isNull())
        return -1;
    // Scaling to 16 x 9 leaves 144 pixels to average; the result runs from 0 for black to 255 for
    // white.
    const QImage small = image.scaled(16, 9);
    qint64 sum = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            sum += qGray(small.pixel(x, y));
    return int(sum / (small.width() * small.height()));
}

} // namespace

class TestAVPlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void playPauseSeekAndEnd();
    void endWithoutKeepDisplayClears();
    void unplayableGivesErrorOnly_data();
    void unplayableGivesErrorOnly();
    void seekBeforeStartIsStartPosition();
    void speedAdvancesFaster();
    void audioFilePlaysToEnd();
    void streamsOverVerifiedTls();
    void videoOutputWidgetShowsFrames();

private:
    // Holds the samples and the broken files, and removes them when the test object goes.
    QTemporaryDir m_dir;
    QString m_video;
    QString m_audio;
    TestService m_service;
    // Serves with a certificate outside the trust set up in initTestCase.
    TestService m_untrusted{TestCertificates::Untrusted};
};

void TestAVPlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    // Without the samples no case can run: a failure here makes Qt Test skip them all, and
    // ffmpeg's own output is the message.
    m_video = MediaSamples::makeVideo(QDir(m_dir.path()), &error);
    QVERIFY2(!m_video.isEmpty(), qPrintable(error));
    m_audio = MediaSamples::makeAudio(QDir(m_dir.path()), &error);
    QVERIFY2(!m_audio.isEmpty(), qPrintable(error));
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY2(m_untrusted.start(), qPrintable(m_untrusted.errorString()));
    QVERIFY(TestCertificates::trustInDefaultConfiguration());
}

void TestAVPlayer::playPauseSeekAndEnd()
{
    AVPlayer player;
    FrameProbe probe;
    player.setRenderer(&probe);
    // Keeps the last picture at the end; endWithoutKeepDisplayClears covers a player without this
    // setting.
    player.setMediaEndAction(QtAV::MediaEndAction_KeepDisplay);
    QSignalSpy loaded(&player, &AVPlayer::loaded);
    QSignalSpy started(&player, &AVPlayer::started);
    QSignalSpy states(&player, &AVPlayer::stateChanged);
    QSignalSpy positions(&player, &AVPlayer::positionChanged);
    QSignalSpy stopped(&player, &AVPlayer::stopped);
    QSignalSpy errors(&player, &AVPlayer::error);

    player.play(m_video);
    // wait() needs a signal emitted from now on, so started must come after play() has returned.
    QVERIFY(started.wait(10000));
    QCOMPARE(loaded.count(), 1);
    // The container may round the 3 s a little, so 2900 to 3100 ms is accepted.
    QVERIFY2(qAbs(player.duration() - 3000) <= 100, qPrintable(QString::number(player.duration())));
    QCOMPARE(player.state(), AVPlayer::PlayingState);
    QCOMPARE(states.constLast().at(0).value<AVPlayer::State>(), AVPlayer::PlayingState);
    QTRY_VERIFY_WITH_TIMEOUT(player.position() >= 300, 10000);
    QVERIFY(!positions.isEmpty());
    QTRY_VERIFY(probe.frames.loadAcquire() > 3);
    // Frames come on the output thread, never on the GUI thread.
    QCOMPARE(probe.onGuiThread.loadAcquire(), 0);
    QCOMPARE(probe.currentImage().size(), QSize(640, 360));

    player.pause(true);
    QCOMPARE(player.state(), AVPlayer::PausedState);
    // A paused player still counts as playing; only state() tells the two apart.
    QCOMPARE(player.isPlaying(), true);
    QSignalSpy seeked(&player, &AVPlayer::seekFinished);
    player.seek(2000);
    QVERIFY(seeked.wait(5000));
    // At 30 frames a second one frame lasts about 33 ms, so 40 allows the seek to land one frame
    // off.
    QVERIFY(qAbs(player.position() - 2000) <= 40);
    // The seek is announced even while paused: the last positionChanged carries the position the
    // player now reports.
    QCOMPARE(positions.constLast().at(0).toLongLong(), player.position());
    QCOMPARE(player.state(), AVPlayer::PausedState);

    player.pause(false);
    QCOMPARE(player.state(), AVPlayer::PlayingState);
    // About one second of the clip is left after the seek to 2000.
    QVERIFY(stopped.wait(5000));
    QCOMPARE(player.state(), AVPlayer::StoppedState);
    QCOMPARE(player.mediaStatus(), QtAV::EndOfMedia);
    QCOMPARE(errors.count(), 0);
    // The picture of the last frame stays.
    QVERIFY(brightness(probe.currentImage()) > 20);
    QCOMPARE(probe.clears.loadAcquire(), 0);

    // From the end, play starts the file again.
    player.play();
    QVERIFY(started.wait(5000));
    QCOMPARE(started.count(), 2);
    QTRY_VERIFY(player.position() > 100);
    // The clip ended near 3000, so a position below 2500 shows that playback went back to the
    // beginning.
    QVERIFY(player.position() < 2500);
}

void TestAVPlayer::endWithoutKeepDisplayClears()
{
    AVPlayer player;
    FrameProbe probe;
    player.setRenderer(&probe);
    QSignalSpy stopped(&player, &AVPlayer::stopped);
    QSignalSpy started(&player, &AVPlayer::started);
    player.play(m_video);
    QVERIFY(started.wait(10000));
    // Leaves about 300 ms to play, so the end comes soon.
    player.seek(2700);
    QVERIFY(stopped.wait(5000));
    QVERIFY(probe.currentImage().isNull());
    // Exactly one invalid frame: the picture is cleared once, at the end.
    QCOMPARE(probe.clears.loadAcquire(), 1);
}

void TestAVPlayer::unplayableGivesErrorOnly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << "missing";
    QTest::newRow("random bytes") << "random";
    QTest::newRow("text named .mp4") << "text";
    QTest::newRow("truncated header") << "truncated";
    QTest::newRow("unreachable url") << "url";
}

void TestAVPlayer::unplayableGivesErrorOnly()
{
    QFETCH(QString, kind);
    // The kind is also the file name. For "missing" no branch below applies, so nothing is written
    // under this path.
    QString path = m_dir.filePath(kind + QStringLiteral(".mp4"));
    if (kind == QLatin1String("random")) {
        // The file closes at the end of its branch, so its bytes are on disk before the player
        // opens it; the other branches do the same.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray bytes(64 * 1024, '\0');
        quint32 x = 12345;
        for (char &c : bytes) {
            // A fixed seed gives the same bytes in every run. The product wraps at 32 bits, and
            // the top byte is taken because the low bits of such a generator repeat quickly.
            x = x * 1103515245u + 12345u;
            c = char(x >> 24);
        }
        f.write(bytes);
    } else if (kind == QLatin1String("text")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is no video at all\n");
    } else if (kind == QLatin1String("truncated")) {
        QFile src(m_video);
        QVERIFY(src.open(QIODevice::ReadOnly));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The start is that of a real mp4, but 300 bytes cut its index short.
        f.write(src.read(300));
    } else if (kind == QLatin1String("url")) {
        // A port nobody listens on: the connection is refused.
        path = QStringLiteral("http://127.0.0.1:9/none.mp4");
    }
    AVPlayer player;
    FrameProbe probe;
    player.setRenderer(&probe);
    QSignalSpy loaded(&player, &AVPlayer::loaded);
    QSignalSpy started(&player, &AVPlayer::started);
    QSignalSpy errors(&player, &AVPlayer::error);
    player.play(path);
    QVERIFY(errors.wait(10000));
    // Neither loaded nor started may come before the error, and the error comes once.
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(started.count(), 0);
    QCOMPARE(errors.count(), 1);
    QVERIFY(errors.first().at(0).value<QtAV::AVError>().error() != QtAV::AVError::NoError);
    QCOMPARE(player.state(), AVPlayer::StoppedState);
    QCOMPARE(player.mediaStatus(), QtAV::InvalidMedia);
}

void TestAVPlayer::seekBeforeStartIsStartPosition()
{
    AVPlayer player;
    QSignalSpy started(&player, &AVPlayer::started);
    player.play(m_video);
    // Sent before started has come, so the position has to be kept until playback begins.
    player.seek(1500);
    QVERIFY(started.wait(10000));
    QTRY_VERIFY(player.position() >= 1500);
    QVERIFY(player.position() < 2500);
}

void TestAVPlayer::speedAdvancesFaster()
{
    // Media time gained per wall-clock time, at 1.0 and at 1.5.
    auto rate = [this](qreal speed) -> double {
        // A new player for each speed, so nothing carries over. Failures return -1, because
        // QVERIFY cannot be used in a function that returns a value; the checks for > 0 below
        // catch them.
        AVPlayer player;
        player.setSpeed(speed);
        QSignalSpy started(&player, &AVPlayer::started);
        player.play(m_audio);
        if (!started.wait(10000))
            return -1;
        // Measuring begins once 200 ms have played, so the start-up time does not count.
        if (!QTest::qWaitFor([&] { return player.position() >= 200; }, 10000))
            return -1;
        QElapsedTimer clock;
        clock.start();
        const qint64 from = player.position();
        // 1200 ms of media take about 1200 ms at speed 1.0 and 800 ms at 1.5. The 1400 ms needed
        // in all fit well into the 3 s tone.
        if (!QTest::qWaitFor([&] { return player.position() >= from + 1200; }, 10000))
            return -1;
        // The position is read again, so an overshoot of the wait counts in both media time and
        // clock time.
        return double(player.position() - from) / double(clock.elapsed());
    };
    const double normal = rate(1.0);
    const double fast = rate(1.5);
    QVERIFY(normal > 0);
    QVERIFY(fast > 0);
    // The ratio should be near 1.5; 1.25 leaves room for a busy machine and still rules out equal
    // speeds.
    QVERIFY2(fast / normal > 1.25, qPrintable(QStringLiteral("%1 %2").arg(normal).arg(fast)));
}

void TestAVPlayer::audioFilePlaysToEnd()
{
    AVPlayer player;
    QSignalSpy started(&player, &AVPlayer::started);
    QSignalSpy stopped(&player, &AVPlayer::stopped);
    player.play(m_audio);
    QVERIFY(started.wait(10000));
    QVERIFY(qAbs(player.duration() - 3000) <= 100);
    player.seek(2500);
    QVERIFY(stopped.wait(5000));
    QCOMPARE(player.mediaStatus(), QtAV::EndOfMedia);
    // At the end the position is exactly the duration, with no tolerance as after a seek.
    QCOMPARE(player.position(), player.duration());
}

void TestAVPlayer::streamsOverVerifiedTls()
{
    QFile file(m_video);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Both servers offer the same bytes under the same path, so the certificate makes the
    // difference.
    m_service.setFile("/media/clip.mp4", bytes);
    m_untrusted.setFile("/media/clip.mp4", bytes);

    AVPlayer player;
    FrameProbe probe;
    player.setRenderer(&probe);
    QSignalSpy started(&player, &AVPlayer::started);
    QSignalSpy errors(&player, &AVPlayer::error);
    player.play(m_service.httpsUrl() + QStringLiteral("media/clip.mp4"));
    QVERIFY2(started.wait(10000), errors.isEmpty() ? "" : qPrintable(errors.first().at(0).value<QtAV::AVError>().string()));
    QVERIFY(qAbs(player.duration() - 3000) <= 100);
    QTRY_VERIFY(probe.frames.loadAcquire() > 0);
    player.stop();

    // A server whose certificate nobody vouches for is refused.
    AVPlayer refused;
    QSignalSpy refusedStarted(&refused, &AVPlayer::started);
    QSignalSpy refusedErrors(&refused, &AVPlayer::error);
    refused.play(m_untrusted.httpsUrl() + QStringLiteral("media/clip.mp4"));
    QVERIFY(refusedErrors.wait(10000));
    QCOMPARE(refusedStarted.count(), 0);
    // The connection fails in the handshake, before any HTTP request is sent.
    QVERIFY(m_untrusted.requests("/media/clip.mp4").isEmpty());
}

void TestAVPlayer::videoOutputWidgetShowsFrames()
{
    AVPlayer player;
    QtAV::VideoOutput output;
    QWidget *widget = output.widget();
    QVERIFY(widget);
    widget->resize(320, 180);
    widget->show();
    player.setRenderer(&output);
    QSignalSpy updated(&output, &QtAV::VideoOutput::frameUpdated);
    QSignalSpy started(&player, &AVPlayer::started);
    player.play(m_video);
    QVERIFY(started.wait(10000));
    QVERIFY(updated.wait(5000));
    // Paused, so the picture stays still while it is grabbed; painting may lag behind, hence the
    // retries.
    player.pause(true);
    QTRY_VERIFY(brightness(widget->grab().toImage()) > 20);
    player.stop();
    // Stopping drops the picture too, though not necessarily before stop() returns.
    QTRY_VERIFY(output.currentImage().isNull());
}

// Supplies the QApplication that the widget case and FrameProbe's thread check need.
QTEST_MAIN(TestAVPlayer)
#include "tst_avplayer.moc"
