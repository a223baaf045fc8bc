// Converts and paints 1280×720 I420 frames through the painter widget, and runs the bare
// libyuv conversion on the same frames, in one run; prints frames per second of each.
// The headline case is the widget as the program uses it: frames delivered on a video thread,
// painted on the GUI thread; it counts the distinct frames that reach the screen per second.
// A bare conversion followed by one QPainter::drawImage shows what painting a frame costs at least.
// With three processors or more the widget converts frames this large in bands on two threads;
// its conversion alone is shown too.
//   bench_videopaint [seconds per case, default 2]
//   bench_videopaint --help

#include "videodisplaygdiwidget.h"
#include "videoframeconvert.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <libyuv/convert_argb.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFrames = 8; // distinct frames, cycled, so no case converts one frame only

struct Frame
{
    std::vector<uint8_t> y, u, v;
    const uint8_t *planes[3];
    int strides[3] = {kWidth, kWidth / 2, kWidth / 2};
};

std::vector<Frame> makeFrames()
{
    std::vector<Frame> frames(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        Frame &f = frames[i];
        f.y.resize(size_t(kWidth) * kHeight);
        f.u.resize(size_t(kWidth / 2) * (kHeight / 2));
        f.v.resize(f.u.size());
        for (int r = 0; r < kHeight; ++r)
            for (int x = 0; x < kWidth; ++x)
                f.y[size_t(r) * kWidth + x] = uint8_t(16 + (x + r * 3 + i * 17) % 220);
        for (size_t k = 0; k < f.u.size(); ++k) {
            f.u[k] = uint8_t(64 + (k * 7 + i) % 128);
            f.v[k] = uint8_t(200 - (k * 5 + i) % 128);
        }
        f.planes[0] = f.y.data();
        f.planes[1] = f.u.data();
        f.planes[2] = f.v.data();
    }
    return frames;
}

// One measured case; the cases run in interleaved slices so that a change of load on the machine
// touches all of them alike and the ratios stay steady.
struct Case
{
    std::function<void(int)> step;
    // A case that runs a whole slice itself returns the frames it counted.
    std::function<long long(qint64)> slice;
    long long frames = 0;
    qint64 nanoseconds = 0;

    void runSlice(qint64 sliceNs)
    {
        QElapsedTimer timer;
        timer.start();
        if (slice) {
            frames += slice(sliceNs);
            nanoseconds += timer.nsecsElapsed();
            return;
        }
        while (timer.nsecsElapsed() < sliceNs) {
            step(int(frames));
            ++frames;
        }
        nanoseconds += timer.nsecsElapsed();
    }
    double fps() const { return double(frames) * 1e9 / double(nanoseconds); }
};

void runInterleaved(std::vector<Case *> cases, double seconds)
{
    for (Case *c : cases) // warm caches and first allocations
        if (c->step)
            for (int i = 0; i < 10; ++i)
                c->step(i);
    const qint64 slice = 50 * 1000 * 1000;
    const int rounds = qMax(1, int(seconds * 1e9 / double(slice)));
    for (int round = 0; round < rounds; ++round)
        for (Case *c : cases)
            c->runSlice(slice);
}

// The painter widget that counts its paints which show a frame newer than the one before.
class CountingWidget : public KX::VideoDisplayGDIWidget
{
public:
    using KX::VideoDisplayGDIWidget::VideoDisplayGDIWidget;
    std::atomic<long long> delivered{0};
    long long shownFrames = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        KX::VideoDisplayGDIWidget::paintEvent(event);
        const long long now = delivered.load();
        if (now != m_lastShown) {
            m_lastShown = now;
            ++shownFrames;
        }
    }

private:
    long long m_lastShown = 0;
};

void usage()
{
    std::printf("usage: bench_videopaint [seconds-per-case]\n"
                "  Paints 1280x720 I420 frames through the painter video widget and runs a bare\n"
                "  libyuv I420ToARGB loop on the same frames, interleaved; prints frames per second\n"
                "  of each and the ratio painter/bare. With three processors or more the widget\n"
                "  converts large frames in bands on two threads; that conversion alone is timed\n"
                "  too. Default: 2 seconds per case.\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage();
            return 0;
        }
    }
    bool secondsOk = true;
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble(&secondsOk) : 2.0;
    if (argc > 2 || !secondsOk || seconds <= 0) {
        usage();
        return 2;
    }
    QApplication app(argc, argv);
    std::vector<Frame> frames = makeFrames();

    // As in the program: a video thread delivers, the GUI thread paints what update() asks for.
    CountingWidget live;
    live.setFixedSize(kWidth, kHeight);
    live.show();
    QApplication::processEvents();
    long long converted = 0;
    qint64 liveNs = 0;
    Case threaded;
    threaded.slice = [&](qint64 sliceNs) {
        const long long shownBefore = live.shownFrames;
        std::atomic<bool> done{false};
        QElapsedTimer clock;
        clock.start();
        std::thread video([&] {
            long long i = 0;
            while (clock.nsecsElapsed() < sliceNs) {
                const Frame &f = frames[size_t(i++ % kFrames)];
                live.setFrame(f.planes, f.strides, kWidth, kHeight);
                live.delivered.fetch_add(1);
            }
            converted += i;
            done = true;
        });
        while (!done)
            QApplication::processEvents();
        video.join();
        QApplication::processEvents();
        liveNs += clock.nsecsElapsed();
        return live.shownFrames - shownBefore;
    };

    // The painter widget at the frame's size in one thread: convert on setFrame, then paint.
    KX::VideoDisplayGDIWidget widget;
    widget.setFixedSize(kWidth, kHeight);
    widget.show();
    QApplication::processEvents();
    QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    Case full;
    full.step = [&](int i) {
        const Frame &f = frames[size_t(i % kFrames)];
        widget.setFrame(f.planes, f.strides, kWidth, kHeight);
        widget.render(&target);
    };

    // The same widget shrinking to a 640×360 camera preview: convert, box-scale, blit.
    KX::VideoDisplayGDIWidget preview;
    preview.setFixedSize(kWidth / 2, kHeight / 2);
    preview.show();
    QApplication::processEvents();
    QImage previewTarget(kWidth / 2, kHeight / 2, QImage::Format_ARGB32_Premultiplied);
    Case scaled;
    scaled.step = [&](int i) {
        const Frame &f = frames[size_t(i % kFrames)];
        preview.setFrame(f.planes, f.strides, kWidth, kHeight);
        preview.render(&previewTarget);
    };

    // Bare conversion into one buffer, nothing else.
    std::vector<uint8_t> argb(size_t(kWidth) * kHeight * 4);
    Case bare;
    bare.step = [&](int i) {
        const Frame &f = frames[size_t(i % kFrames)];
        libyuv::I420ToARGBMatrix(f.planes[0], f.strides[0], f.planes[1], f.strides[1],
                                 f.planes[2], f.strides[2], argb.data(), kWidth * 4,
                                 &libyuv::kYuvI601Constants, kWidth, kHeight);
    };

    // The widget's conversion alone: bands on the calling thread and the helper, where it uses them.
    std::vector<uint8_t> bandedArgb(argb.size());
    Case banded;
    banded.step = [&](int i) {
        const Frame &f = frames[size_t(i % kFrames)];
        KX::convertI420ToARGB(f.planes, f.strides, bandedArgb.data(), kWidth * 4, kWidth, kHeight);
    };

    // Bare conversion and one draw of the result: what painting a frame costs at the least.
    QImage drawn(argb.data(), kWidth, kHeight, kWidth * 4, QImage::Format_ARGB32_Premultiplied);
    QImage drawTarget(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    Case bareDraw;
    bareDraw.step = [&](int i) {
        bare.step(i);
        QPainter painter(&drawTarget);
        painter.drawImage(0, 0, drawn);
    };

    runInterleaved({&threaded, &full, &scaled, &bare, &banded, &bareDraw}, seconds);
    const double liveFps = threaded.fps();
    const double deliveredFps = double(converted) * 1e9 / double(liveNs);
    const double widgetFps = full.fps();
    const double previewFps = scaled.fps();
    const double bareFps = bare.fps();

    std::printf("frames %dx%d I420, %.1f s per case, interleaved\n", kWidth, kHeight, seconds);
    std::printf("painter widget, video thread + GUI thread at 1280x720: %8.1f frames/s shown"
                " (%.1f delivered)\n", liveFps, deliveredFps);
    std::printf("painter widget, convert + paint in one thread, 1280x720: %6.1f frames/s\n", widgetFps);
    std::printf("painter widget, convert + scale + paint, one thread, 640x360: %.1f frames/s\n", previewFps);
    std::printf("bare libyuv I420ToARGB loop:                           %8.1f frames/s\n", bareFps);
    std::printf("bare libyuv loop + one QPainter::drawImage:            %8.1f frames/s\n", bareDraw.fps());
    std::printf("the widget's conversion alone (its bands):             %8.1f frames/s\n", banded.fps());
    std::printf("ratio painter/bare at 1280x720 (frames shown):         %8.2f\n", liveFps / bareFps);
    std::printf("ratio painter/bare, one thread, 1280x720:              %8.2f\n", widgetFps / bareFps);
    std::printf("ratio painter/bare, one thread, 640x360:               %8.2f\n", previewFps / bareFps);
    std::printf("ratio painter/(bare + drawImage), one thread, 1280x720: %7.2f\n", widgetFps / bareDraw.fps());
    std::printf("ratio painter (frames shown)/its conversion alone:     %8.2f\n", liveFps / banded.fps());
    return 0;
}
