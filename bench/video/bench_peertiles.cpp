// Sixteen participant tiles of 320 x 180 fed 1280 x 720 camera frames from four threads, the
// way the media SDK delivers them (through each user's frame callbacks, painted on the GUI
// thread), and a bare YUVToARGBScaleClip loop over the same frames on four threads, in one
// run. Prints frames per second, CPU time and the ratio of the two.
//   bench_peertiles [seconds per case, default 3]

#include "klocale.h"
#include "ppeervideoview.h"
#include "ppeervideoviewhandlerprivate.h"
#include "ppeerview.h"
#include "puser.h"

#include <QApplication>
#include <QElapsedTimer>

#include <libyuv/scale_argb.h>
#include <libyuv/video_common.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kTiles = 16;
constexpr int kThreads = 4;
constexpr int kFrames = 8; // distinct frames, cycled

// The pointers in frame refer to this struct's own planes, so they hold only while y, u and v are
// neither resized nor freed. A copy of the struct would still point at the source's planes.
struct Frame
{
    std::vector<uint8_t> y, u, v;
    MultiSdk::VideoFrame frame;
};

std::vector<Frame> makeFrames()
{
    // Sized once here and never grown, so the plane pointers stored below stay good when the
    // vector is handed back.
    std::vector<Frame> frames(kFrames);
    for (int n = 0; n < kFrames; ++n) {
        Frame &f = frames[size_t(n)];
        f.y.resize(size_t(kWidth * kHeight));
        // Each chroma plane is halved both ways: 640 x 360 = 230400 bytes, a quarter of the luma
        // plane.
        f.u.resize(size_t(kWidth * kHeight / 4));
        f.v.resize(size_t(kWidth * kHeight / 4));
        // A diagonal ramp that moves by 16 with each frame and wraps at 256: x = 250, y = 10 in
        // frame 1 gives 276 & 255 = 20.
        for (int i = 0; i < kWidth * kHeight; ++i)
            f.y[size_t(i)] = uint8_t((i % kWidth + n * 16 + i / kWidth) & 0xFF);
        // U stays within 64 to 191 and V within 65 to 192, so neither wraps in its byte.
        for (size_t i = 0; i < f.u.size(); ++i) {
            f.u[i] = uint8_t(64 + (i + size_t(n) * 8) % 128);
            f.v[i] = uint8_t(192 - (i + size_t(n) * 4) % 128);
        }
        f.frame.y = f.y.data();
        f.frame.u = f.u.data();
        f.frame.v = f.v.data();
        f.frame.width = kWidth;
        f.frame.height = kHeight;
        f.frame.stride_y = kWidth;
        f.frame.stride_u = kWidth / 2;
        f.frame.stride_v = kWidth / 2;
    }
    return frames;
}

double cpuSeconds()
{
    timespec ts{};
    // This clock adds up the time of all threads of the process: four busy threads over 3 s read
    // about 12 s.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Result
{
    long frames = 0;
    double wall = 0;
    double cpu = 0;
    double fps() const { return wall > 0 ? double(frames) / wall : 0; }
};

// Four feeder threads, each driving four users, until the time is up; the GUI thread paints.
Result runTiles(const std::vector<Frame> &frames, double seconds)
{
    // The host owns the cells as their Qt parent; the pointers in cells are only for reaching
    // them.
    QWidget host;
    host.resize(4 * 320, 4 * 180);
    std::vector<QSharedPointer<PUser>> users;
    std::vector<PPeerView *> cells;
    for (int i = 0; i < kTiles; ++i) {
        MultiSdk::UserInfo info;
        info.uid = uint(1000 + i);
        info.identity = 6;
        info.state_bits = MultiSdk::stage | MultiSdk::mic;
        info.nick_name = "tile";
        users.push_back(QSharedPointer<PUser>::create(info));
        auto *slot = new PPeerView(&host);
        // Four to a row: i = 6 lands in column 2, row 1, at (640, 180).
        slot->setGeometry((i % 4) * 320, (i / 4) * 180, 320, 180);
        slot->setUser(users.back());
        cells.push_back(slot);
    }
    host.show();
    for (PPeerView *slot : cells)
        slot->videoView()->grab(); // the first paint gives the tile its render size
    std::atomic<bool> stop{false};
    std::atomic<long> delivered{0};
    // Taken after the widgets are built and first painted, so that setup counts in neither time.
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    std::vector<std::thread> feeders;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. The rest may be references,
        // since the threads are joined before these locals go.
        feeders.emplace_back([&, t] {
            long n = 0;
            while (!stop) {
                // Thread 2 feeds users 8 to 11, so no user gets frames from two threads.
                for (int k = 0; k < kTiles / kThreads; ++k)
                    users[size_t(t * (kTiles / kThreads) + k)]->onVideoFrame(0, frames[size_t(n % kFrames)].frame);
                n += 1;
                // Counts frames handed to users, not paints: a frame replaced before it is painted
                // still counts.
                delivered += kTiles / kThreads;
            }
        });
    }
    // Painting needs this thread's event loop. The 20 ms limit brings control back to the time
    // check even when events keep coming.
    while (wall.elapsed() < qint64(seconds * 1000))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    stop = true;
    // Joined before the clocks and the counter are read, so the last round is in all three.
    for (std::thread &f : feeders)
        f.join();
    Result r;
    r.wall = double(wall.nsecsElapsed()) / 1e9;
    r.cpu = cpuSeconds() - cpu0;
    r.frames = delivered;
    // Handles what the feeders left queued before the tiles are checked.
    QCoreApplication::processEvents();
    for (PPeerView *slot : cells) {
        // A tile without a frame would make the measured rate meaningless, so the run ends with an
        // error and prints no figures.
        if (!slot->videoView()->handlerPrivate()->hasFrame()) {
            std::fprintf(stderr, "a tile showed no frame\n");
            std::exit(1);
        }
    }
    return r;
}

// The same conversions into the tiles' 320 x 180 pictures, nothing else.
Result runBare(const std::vector<Frame> &frames, double seconds)
{
    std::atomic<bool> stop{false};
    std::atomic<long> converted{0};
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&] {
            // One buffer per thread, so the workers share nothing they write except the counter.
            std::vector<uint8_t> out(size_t(320 * 180 * 4));
            long n = 0;
            while (!stop) {
                const MultiSdk::VideoFrame &f = frames[size_t(n % kFrames)].frame;
                // The clip rectangle is the whole 320 x 180 target, so the full picture is
                // converted.
                libyuv::YUVToARGBScaleClip(f.y, f.stride_y, f.u, f.stride_u, f.v, f.stride_v, libyuv::FOURCC_I420,
                                           f.width, f.height, out.data(), 320 * 4, libyuv::FOURCC_ARGB, 320, 180, 0, 0,
                                           320, 180, libyuv::kFilterNone);
                ++n;
                ++converted;
            }
        });
    }
    // This thread only sleeps, which leaves the CPU time to the conversions.
    std::this_thread::sleep_for(std::chrono::milliseconds(qint64(seconds * 1000)));
    stop = true;
    for (std::thread &w : workers)
        w.join();
    Result r;
    r.wall = double(wall.nsecsElapsed()) / 1e9;
    r.cpu = cpuSeconds() - cpu0;
    r.frames = converted;
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    // Answered before QApplication exists, so the help needs no platform plugin.
    if (argc > 1 && std::string(argv[1]) == "--help") {
        std::printf("bench_peertiles [seconds per case, default 3]\n");
        return 0;
    }
    // The tiles paint into images: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin here, so the variable has to be set by now.
    QApplication app(argc, argv);
    KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt"));
    // atof gives 0 for text that is no number, which the lower limit turns into half a second.
    const double seconds = argc > 1 ? std::max(0.5, std::atof(argv[1])) : 3.0;
    const std::vector<Frame> frames = makeFrames();
    // The cases run one after the other so that they don't compete for processors.
    const Result tiles = runTiles(frames, seconds);
    const Result bare = runBare(frames, seconds);
    std::printf("tiles: %d tiles 320x180, %d threads, %dx%d frames\n", kTiles, kThreads, kWidth, kHeight);
    std::printf("  tile path:  %10.1f frames/s  cpu %.2f s over %.2f s  (%.2f ms cpu per frame)\n", tiles.fps(),
                tiles.cpu, tiles.wall, tiles.frames ? tiles.cpu * 1000 / double(tiles.frames) : 0.0);
    std::printf("  bare clip:  %10.1f frames/s  cpu %.2f s over %.2f s  (%.2f ms cpu per frame)\n", bare.fps(), bare.cpu,
                bare.wall, bare.frames ? bare.cpu * 1000 / double(bare.frames) : 0.0);
    // 1.0 would mean that the tiles take frames as fast as the bare loop converts them.
    std::printf("  ratio tile/bare: %.3f\n", bare.fps() > 0 ? tiles.fps() / bare.fps() : 0.0);
    return 0;
}
