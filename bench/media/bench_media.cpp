// Decodes and renders a 1280x720, 30 frames/s clip made at run time through the player layer
// into a QPainterRenderer as fast as it goes, and decodes the same clip with
// "ffmpeg -i clip -f null -" in the same run; prints frames/s of each and their ratio, then
// plays the clip at normal speed and prints how many frames were dropped.
//   bench_media [clip seconds, default 10]

#include "avplayer.h"
#include "benchprocess.h"
#include "qpainterrenderer.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// Counts the valid frames that reach the renderer, which gives play() its delivered total. The
// counter is atomic, so it holds whichever thread delivers the frames.
class CountingRenderer : public QtAV::QPainterRenderer
{
public:
    QAtomicInt frames;

protected:
    bool receiveFrame(const QtAV::VideoFrame &frame) override
    {
        if (frame.isValid())
            frames.ref();
        // Keep the picture as a painting renderer would, so the copy is part of the cost.
        return QPainterRenderer::receiveFrame(frame);
    }
};

// Encodes ffmpeg's synthetic test pattern, so no sample video is needed. True requires a normal
// exit with code 0 within five minutes; a missing ffmpeg also ends up as false.
bool makeClip(const QString &path, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-nostdin"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc2=size=1280x720:rate=30:duration=%1").arg(seconds),
                  QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                  QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
    return ffmpeg.waitForFinished(300000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

struct PlayRun
{
    bool ok = false;
    int frames = 0;
    double seconds = 0;
    qint64 dropped = 0;
};

// Plays the clip to its end; timing from play() to the end report.
PlayRun play(const QString &clip, bool timed)
{
    PlayRun run;
    QtAV::AVPlayer player;
    CountingRenderer renderer;
    player.setRenderer(&renderer);
    // With timing off the frames are not held back to the clip's clock, which turns playback into
    // a throughput test. main() runs it once each way.
    player.setTimingEnabled(timed);
    QEventLoop loop;
    bool failed = false;
    QObject::connect(&player, &QtAV::AVPlayer::stopped, &loop, &QEventLoop::quit);
    // The loop is the context object, so the handler runs in the loop's thread even if the error
    // is raised in another, and failed needs no lock.
    QObject::connect(&player, &QtAV::AVPlayer::error, &loop, [&](const QtAV::AVError &e) {
        std::fprintf(stderr, "player error: %s\n", qPrintable(e.string()));
        failed = true;
        loop.quit();
    });
    // Ends the wait if neither stopped nor error arrives. The five minutes also cover playback at
    // normal speed, so a clip has to be shorter than that to pass.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
        std::fprintf(stderr, "player did not finish in time\n");
        failed = true;
        loop.quit();
    });
    guard.start(300000);
    QElapsedTimer clock;
    clock.start();
    player.play(clip);
    loop.exec();
    // Read right after the loop ends, so that collecting the counters is not timed. The span
    // includes opening the clip.
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.frames = renderer.frames.loadAcquire();
    run.dropped = player.droppedFrameCount();
    run.ok = !failed;
    // The renderer is declared after the player and so is destroyed first; detaching it keeps the
    // player from holding a pointer to a dead object.
    player.setRenderer(nullptr);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    // Handled before QGuiApplication exists, so the help needs no working platform plugin.
    if (argc > 1 && (qstrcmp(argv[1], "--help") == 0 || qstrcmp(argv[1], "-h") == 0)) {
        std::printf("usage: bench_media [clip seconds, default 10, at least 2]\n"
                    "  Makes a 1280 x 720, 30 frames/s clip with ffmpeg, decodes and renders it through the\n"
                    "  player layer into a QPainterRenderer as fast as it goes and decodes it with\n"
                    "  \"ffmpeg -f null\" in the same run, prints both rates and their ratio, then plays the\n"
                    "  clip at normal speed and prints how many frames were dropped.\n");
        return 0;
    }
    // Must be set before the application object is built, which picks its platform then. A choice
    // already in the environment is kept; otherwise no display is needed.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    // Text that is not a number converts to 0 and is raised to 2, the same as any smaller value.
    const int seconds = argc > 1 ? qMax(2, QByteArray(argv[1]).toInt()) : 10;
    // Relies on the rate of 30 that makeClip() asks for: 10 s make 300 frames. The two must be
    // changed together.
    const int frames = seconds * 30;

    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
    if (!dir.isValid() || !makeClip(clip, seconds)) {
        std::fprintf(stderr, "could not make the clip with ffmpeg\n");
        return 1;
    }

    // The runs go one after another, so that none competes with another for the processor.
    const PlayRun fast = play(clip, false);
    // The null muxer throws the decoded frames away, so this time holds no drawing and no output
    // file.
    const bench::Run reference = bench::runChild({QStringLiteral("ffmpeg"), QStringLiteral("-v"),
                                                  QStringLiteral("error"), QStringLiteral("-nostdin"),
                                                  QStringLiteral("-i"), clip, QStringLiteral("-f"),
                                                  QStringLiteral("null"), QStringLiteral("-")});
    const PlayRun normal = play(clip, true);
    if (!fast.ok || !reference.ok || !normal.ok) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    // Our rate uses the frames that really arrived, so lost ones lower it. For ffmpeg the nominal
    // count is taken, as its output is not read: 300 frames in 0.5 s are 600 frames/s.
    const double ours = fast.frames / fast.seconds;
    const double theirs = frames / reference.seconds;
    std::printf("clip: 1280x720, 30 frames/s, %d s, %d frames\n", seconds, frames);
    std::printf("compat/qtav into QPainterRenderer: %d frames in %.3f s = %.1f frames/s\n", fast.frames,
                fast.seconds, ours);
    std::printf("ffmpeg -f null (decode only):       %d frames in %.3f s = %.1f frames/s\n", frames,
                reference.seconds, theirs);
    std::printf("ratio (ours / ffmpeg): %.3f\n", ours / theirs);
    // Delivered and dropped come from different counters, the renderer's and the player's.
    std::printf("normal speed: %d frames delivered in %.3f s, %lld dropped\n", normal.frames, normal.seconds,
                static_cast<long long>(normal.dropped));
    return 0;
}
