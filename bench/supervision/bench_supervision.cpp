// The supervision previews at their largest: 99 tiles, each fed 640 × 360 I420 frames at
// 15 frames/s from several feeder threads through the list view's frame operation into a shown
// list view, and the bare libyuv convert-and-scale loop on the same frames in the same run.
// Prints the previews × frames/s that reached the screen, the GUI thread's busy share, the feeding
// threads' CPU in the frame operation, peak memory and the cost of a frame in the view against
// the bare loop.
// Goal: the previews held, the GUI thread at most 30 % busy, and a frame's cost in the view at
// most 2.5 times the bare loop's.
//   bench_supervision [seconds, default 5] [feeder threads, default 4]

#include "supervisioncoursemanager.h"
#include "supervisionlistdelegate.h"
#include "supervisionlistmodel.h"
#include "supervisionlistview.h"
#include "supervisionpagesize.h"
#include "supervisionpeekerservice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <libyuv/convert_argb.h>
#include <libyuv/scale_argb.h>

#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {
// CPU nanoseconds the feeders spent inside the view's frame operation, over the whole run.
std::atomic<qint64> g_callCpu{0};

// Both sizes are even, so each chroma plane is exactly 320 × 180, half the luma plane in both
// directions.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kTiles = 99;
constexpr int kRate = 15;
// How many pictures a tile cycles through. Two frames in a row are never the same picture, so a
// repeated picture cannot pass for a new one.
constexpr int kDistinct = 8;

// The vectors own the planes and peek holds raw pointers into them. Moving a Frame keeps the
// buffers and so the pointers; the peek of a copy would still point into the original.
struct Frame
{
    std::vector<uint8_t> y, u, v;
    PeekVideoFrame peek{};
};

std::vector<Frame> makeFrames()
{
    // The vector gets its full size before any pointer is taken, and returning it moves it at
    // most, so each peek stays valid for the caller.
    std::vector<Frame> frames(kDistinct);
    for (int i = 0; i < kDistinct; ++i) {
        Frame &f = frames[size_t(i)];
        f.y.resize(size_t(kWidth) * kHeight);
        f.u.resize(size_t(kWidth / 2) * (kHeight / 2));
        f.v.resize(f.u.size());
        // Luma runs from 16 to 235. The step of 17 a frame sets the pictures apart: the top left
        // pixel is 16 in frame 0, 33 in frame 1 and 135 in frame 7.
        for (int r = 0; r < kHeight; ++r)
            for (int x = 0; x < kWidth; ++x)
                f.y[size_t(r) * kWidth + size_t(x)] = uint8_t(16 + (x + r * 3 + i * 17) % 220);
        // U stays within 64 to 191 and V within 73 to 200, so the colour varies over the picture
        // and a conversion that mixed up the planes would show in the comparison.
        for (size_t k = 0; k < f.u.size(); ++k) {
            f.u[k] = uint8_t(64 + (k * 7 + size_t(i)) % 128);
            f.v[k] = uint8_t(200 - (k * 5 + size_t(i)) % 128);
        }
        // The planes are packed without padding, so the strides are the plane widths: 640, 320 and
        // 320.
        f.peek = PeekVideoFrame{f.y.data(), f.u.data(), f.v.data(), kWidth, kHeight, kWidth, kWidth / 2, kWidth / 2};
    }
    return frames;
}

// Counts the calling thread alone, and not the time it sleeps. A difference means something only
// between two readings on the same thread.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Counts all threads of the process together, so over the window it takes in the GUI thread, the
// feeders and any thread the view's libraries run.
double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Paints through the view's own delegate and counts, per tile, the distinct pictures painted.
class CountingDelegate : public QStyledItemDelegate
{
public:
    explicit CountingDelegate(KX::SupervisionListDelegate *inner) : m_inner(inner), m_last(kTiles, 0), m_shown(kTiles, 0) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The real painting comes first, so its cost stays in the GUI thread's figure and the
        // lookup below follows the paint it counts.
        m_inner->paint(painter, option, index);
        const int row = index.row();
        if (row < 0 || row >= kTiles)
            return;
        const QImage image = m_inner->image(index.data(KX::SupervisionListModel::HostUidRole).toUInt(),
                                            index.data(KX::SupervisionListModel::RoomIdRole).toUInt());
        // The cache key changes with the image's content, so repainting an unchanged picture adds
        // nothing, and a picture replaced before a paint got to it is not counted.
        if (!image.isNull() && image.cacheKey() != m_last[size_t(row)]) {
            // The key is kept during the warm-up too. Otherwise a picture already on screen when
            // counting starts would count as new at its next repaint.
            m_last[size_t(row)] = image.cacheKey();
            if (m_counting)
                ++m_shown[size_t(row)];
        }
    }
    QSize sizeHint(const QStyleOptionViewItem &o, const QModelIndex &i) const override { return m_inner->sizeHint(o, i); }
    void setCounting(bool on) { m_counting = on; }
    const std::vector<qint64> &shown() const { return m_shown; }

private:
    KX::SupervisionListDelegate *m_inner;
    // Mutable because paint() is const. Painting and setCounting() both run on the GUI thread, so
    // these need no lock.
    mutable std::vector<qint64> m_last;
    mutable std::vector<qint64> m_shown;
    bool m_counting = false;
};

// The bare loop: convert and scale as fast as one thread can, into buffers it keeps. Its cost a
// frame is the thread's CPU time, as the view's is, so that a loaded machine slows neither side's
// figure more than the other's.
struct Bare
{
    double wallFramesPerSecond = 0;
    double cpuSecondsPerFrame = 0;
};

Bare bareLoop(const std::vector<Frame> &frames, double seconds)
{
    // The buffers are made before the first clock reading, so that the loop is charged for
    // converting and scaling and not for allocation.
    std::vector<uint8_t> argb(size_t(kWidth) * kHeight * 4), tile(256 * 144 * 4);
    QElapsedTimer t;
    t.start();
    const double cpu0 = threadCpuSeconds();
    qint64 n = 0;
    while (t.elapsed() < qint64(seconds * 1000)) {
        const PeekVideoFrame &f = frames[size_t(n % kDistinct)].peek;
        libyuv::I420ToARGB(f.y, f.y_stride, f.u, f.u_stride, f.v, f.v_stride, argb.data(), kWidth * 4, kWidth, kHeight);
        // 640 × 360 down to 256 × 144 is a factor of 2.5 both ways, so the shape is kept.
        libyuv::ARGBScale(argb.data(), kWidth * 4, kWidth, kHeight, tile.data(), 256 * 4, 256, 144, libyuv::kFilterBox);
        ++n;
    }
    Bare bare;
    bare.wallFramesPerSecond = double(n) / (double(t.nsecsElapsed()) / 1e9);
    bare.cpuSecondsPerFrame = (threadCpuSeconds() - cpu0) / double(qMax<qint64>(1, n));
    return bare;
}

// The same work: a tile's picture is, pixel for pixel, the bare conversion of one of the frames.
bool sameAsBare(const QImage &picture, const std::vector<Frame> &frames)
{
    // A null image has width 0 and ends here, so a tile that never got a picture counts as
    // different.
    if (picture.width() != 256 || picture.height() != 144)
        return false;
    std::vector<uint8_t> argb(size_t(kWidth) * kHeight * 4), tile(256 * 144 * 4);
    // Which frame a tile received last depends on timing, so each of the eight is tried until one
    // matches.
    for (const Frame &frame : frames) {
        const PeekVideoFrame &f = frame.peek;
        libyuv::I420ToARGB(f.y, f.y_stride, f.u, f.u_stride, f.v, f.v_stride, argb.data(), kWidth * 4, kWidth, kHeight);
        libyuv::ARGBScale(argb.data(), kWidth * 4, kWidth, kHeight, tile.data(), 256 * 4, 256, 144, libyuv::kFilterBox);
        bool same = true;
        // Compared row by row through constScanLine(), so the image's own stride does not matter.
        // All four bytes of a pixel count, alpha included.
        for (int y = 0; y < 144 && same; ++y)
            same = std::memcmp(picture.constScanLine(y), tile.data() + size_t(y) * 256 * 4, 256 * 4) == 0;
        if (same)
            return true;
    }
    return false;
}
} // namespace

// Builds a view of 99 tiles, starts the feeders and runs the event loop for the warm-up and the
// window. It then takes the window's readings, joins the feeders and only after that runs the bare
// loop and compares pictures, so that neither adds to the view's figures. The exit status is 0
// only when the whole goal is met.
int main(int argc, char **argv)
{
    // Qt picks its platform when QApplication is built, so this must come before it. A platform or
    // display that is already set is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("usage: bench_supervision [seconds, default 5] [feeder threads, default 4]\n"
                        "  Feeds 99 supervision tiles 640 x 360 I420 frames at 15 frames/s through the list\n"
                        "  view's frame operation into a shown view, runs the bare libyuv convert-and-scale\n"
                        "  loop on the same frames, checks a tile's picture against the bare loop's, and\n"
                        "  prints the frame rates, the GUI thread's busy share and the CPU cost of a frame.\n"
                        "  Goal: 99 previews at 15 frames/s, GUI thread <= 30 %% busy, cost a frame <= 2.5 x\n"
                        "  the bare loop's (both in CPU time).\n");
            return 0;
        }
    }
    QApplication app(argc, argv);
    // Text that is no number converts to 0 and so becomes 1 second here, and 1 feeder on the next
    // line.
    const double seconds = argc > 1 ? qMax(1.0, QString::fromLocal8Bit(argv[1]).toDouble()) : 5.0;
    const int feeders = argc > 2 ? qBound(1, QString::fromLocal8Bit(argv[2]).toInt(), 32) : 4;
    const std::vector<Frame> frames = makeFrames();

    supervisionSetAvailableSize(QSize(3840, 2160)); // the largest page, 11 × 9
    KX::SupervisionCourseManager manager;
    KX::SupervisionPeekerService service(&manager);
    KX::SupervisionListView view(&manager, &service);
    QList<WYXHttp::MonitorCourseInfo> courses;
    // Tile i is room 1000 + i with host 40000 + i. The feeders and the final picture check build
    // the same pair, so the three places must change together.
    for (int i = 0; i < kTiles; ++i) {
        WYXHttp::MonitorCourseInfo c;
        c.course_id = QStringLiteral("c-%1").arg(i);
        c.room_id = 1000 + i;
        c.course_time = 1;
        c.host_uid = 40000 + i;
        c.host_name = QStringLiteral("host %1").arg(i);
        courses << c;
    }
    view.listModel()->setCourses(courses);
    CountingDelegate counting(view.listDelegate());
    view.setItemDelegate(&counting);
    // 9 * 148 + 8 gives 1340 pixels, room for all nine rows. A tile out of sight would not be
    // painted and would bring the slowest tile to 0.
    view.resize(supervisionGrid().inner.width(), 9 * 148 + 8);
    view.show();

    std::atomic<bool> running{true};
    std::atomic<qint64> fed{0};
    std::vector<std::thread> threads;
    QElapsedTimer wall;
    double gui0 = 0, cpu0 = 0;
    qint64 fed0 = 0;
    // A second of warm-up, then the measured window.
    QTimer::singleShot(1000, &app, [&] {
        counting.setCounting(true);
        // Timer callbacks run on the main thread, so this reads the GUI thread's CPU time; the
        // matching reading after exec() is on the same thread.
        gui0 = threadCpuSeconds();
        cpu0 = processCpuSeconds();
        fed0 = fed.load();
        wall.start();
    });
    // Both timers are set before the event loop runs, so the window is the difference: with 5
    // seconds asked, it opens at 1 s and closes at 6 s.
    QTimer::singleShot(int(1000 + seconds * 1000), &app, [&] { app.quit(); });

    for (int t = 0; t < feeders; ++t) {
        // t is copied because the loop goes on changing it. The rest is taken by reference and
        // must outlive the thread, which the join below sees to.
        threads.emplace_back([&, t] {
            using clock = std::chrono::steady_clock;
            const auto period = std::chrono::microseconds(1000000 / kRate);
            // Tiles are dealt out in turn. With 4 feeders, feeder 1 has tiles 1, 5, 9 up to 97;
            // the first three feeders get 25 tiles each and the last 24.
            std::vector<int> mine;
            for (int i = t; i < kTiles; i += feeders)
                mine.push_back(i);
            std::vector<clock::time_point> due(mine.size());
            // First frames are spread over one period so that they do not all arrive at once: with
            // 25 tiles and a period of 66666 µs, they are about 2666 µs apart.
            const auto start = clock::now();
            for (size_t k = 0; k < mine.size(); ++k)
                due[k] = start + period * int(k) / int(mine.size());
            std::vector<int> frameNo(mine.size(), 0);
            while (running.load()) {
                // At most one period ahead; the loop below brings it down to the earliest tile
                // due.
                auto next = clock::now() + period;
                for (size_t k = 0; k < mine.size(); ++k) {
                    if (clock::now() >= due[k]) {
                        const int i = mine[k];
                        const double c0 = threadCpuSeconds();
                        // Called on the feeder's thread. Adding i starts neighbouring tiles on
                        // different pictures: tile 3 gets frames 3, 4, 5, 6, 7, 0 and so on.
                        view.on_video_frame(uint(40000 + i), uint(1000 + i),
                                            &frames[size_t((frameNo[k]++ + i) % kDistinct)].peek);
                        g_callCpu.fetch_add(qint64((threadCpuSeconds() - c0) * 1e9));
                        fed.fetch_add(1);
                        // Counted from the due time and not from now, so a late frame does not
                        // lower the rate: the tile catches up on the next passes.
                        due[k] += period;
                    }
                    next = std::min(next, due[k]);
                }
                std::this_thread::sleep_until(next);
            }
        });
    }
    app.exec();
    // The readings are taken before the feeders are told to stop, so the window ends with the
    // event loop and the wait for the joins is not in it.
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    const double guiBusy = (threadCpuSeconds() - gui0) / elapsed;
    const double cpu = processCpuSeconds() - cpu0;
    const qint64 fedInWindow = fed.load() - fed0;
    // g_callCpu includes the warm-up, so it is divided by all frames fed and not by those of the
    // window.
    const double callCostPerFrame = double(g_callCpu.load()) / 1e9 / double(qMax<qint64>(1, fed.load()));
    running = false;
    // A feeder sleeps for one period at most before it sees the flag. All must be done before the
    // view and the frames they use go away.
    for (std::thread &t : threads)
        t.join();

    qint64 shown = 0, slowest = std::numeric_limits<qint64>::max();
    for (qint64 s : counting.shown()) {
        shown += s;
        slowest = std::min(slowest, s);
    }
    const double shownRate = double(shown) / elapsed;
    const double perTile = shownRate / kTiles;
    // Runs with the feeders joined, so they do not compete with it for the processor.
    const Bare bare = bareLoop(frames, qMin(seconds, 2.0));
    // All of the process's CPU time in the window, painting included, is spread over the frames
    // fed, and not just the time in the frame operation.
    const double viewCostPerFrame = cpu / double(qMax<qint64>(1, fedInWindow));
    // Share times wall time gives back the GUI thread's CPU seconds. At 30 % busy and 1485
    // frames/s this is about 0.2 ms a frame.
    const double guiCostPerFrame = (guiBusy * elapsed) / double(qMax<qint64>(1, fedInWindow));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    bool same = true;
    for (int i = 0; i < kTiles && same; ++i)
        same = sameAsBare(view.listDelegate()->image(uint(40000 + i), uint(1000 + i)), frames);

    std::printf("bench_supervision: %d tiles at %d frames/s asked (%d frames/s), %d feeder threads, %.1f s\n", kTiles,
                kRate, kTiles * kRate, feeders, elapsed);
    std::printf("fed to the view:            %.0f frames/s\n", double(fedInWindow) / elapsed);
    std::printf("distinct pictures painted:  %.0f frames/s = %d previews x %.1f frames/s (slowest tile %.1f)\n",
                shownRate, kTiles, perTile, double(slowest) / elapsed);
    std::printf("GUI thread busy:            %.0f %% (%.3f ms a frame)\n", guiBusy * 100, guiCostPerFrame * 1000);
    std::printf("frame operation:            %.3f ms of CPU a frame on the feeding threads\n", callCostPerFrame * 1000);
    // On Linux ru_maxrss is in KiB, and it is the peak of the whole process.
    std::printf("peak memory:                %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
    std::printf("bare convert+scale loop:    %.0f frames/s on one thread, %.3f ms of CPU a frame\n",
                bare.wallFramesPerSecond, bare.cpuSecondsPerFrame * 1000);
    const double ratio = viewCostPerFrame / bare.cpuSecondsPerFrame;
    std::printf("view cost a frame:          %.3f ms of CPU, %.2f x the bare loop\n", viewCostPerFrame * 1000, ratio);
    std::printf("tile pictures:              %s\n", same ? "equal to the bare loop's" : "DIFFERENT from the bare loop's");
    // The average may fall to 14.25 frames/s and the slowest tile to 13.5, so a good average
    // cannot hide a starved tile.
    const bool held = perTile >= kRate * 0.95 && double(slowest) / elapsed >= kRate * 0.9;
    std::printf("%s\n", held ? "held: 99 previews at 15 frames/s" : "NOT held");
    const bool met = held && same && guiBusy <= 0.30 && ratio <= 2.5;
    std::printf("goal: 99 previews held, GUI thread <= 30 %% busy, <= 2.50 x the bare loop a frame: %s\n",
                met ? "met" : "NOT met");
    return met ? 0 : 1;
}
