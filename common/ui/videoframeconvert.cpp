#include "videoframeconvert.h"

#include <QThread>

#include <libyuv/convert_argb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace KX {

namespace {

// An even number, so that every band starts on a chroma row of its own.
constexpr int kBandRows = 64;
// Waking a sleeping thread takes tens of microseconds here, about what a band takes to convert:
// the helper stays awake this long after a frame, for frames that follow each other closely,
// and the caller waits this long for the helper's last band before it sleeps.
constexpr std::chrono::microseconds kSpin(200);

inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

void convertRows(const uint8_t *const *planes, const int *strides, uint8_t *argb,
                 int argbStride, int width, int firstRow, int rows)
{
    const int chromaRow = firstRow / 2;
    libyuv::I420ToARGBMatrix(planes[0] + ptrdiff_t(firstRow) * strides[0], strides[0],
                             planes[1] + ptrdiff_t(chromaRow) * strides[1], strides[1],
                             planes[2] + ptrdiff_t(chromaRow) * strides[2], strides[2],
                             argb + ptrdiff_t(firstRow) * argbStride, argbStride,
                             &libyuv::kYuvI601Constants, width, rows);
}

// One frame's bands. The helper may take the frame only after the caller has converted every
// band and returned: it then finds no band left and touches nothing but this, which it shares.
struct Bands
{
    const uint8_t *planes[3];
    int strides[3];
    uint8_t *argb;
    int argbStride;
    int width;
    int height;
    int count;
    // Bands taken: from the top in the low 16 bits, from the bottom in the high 16 bits. Each
    // thread keeps to its own end, so that it writes the same rows frame after frame.
    std::atomic<uint32_t> taken{0};
    std::atomic<int> converted{0};
    std::mutex mutex;
    std::condition_variable finished;

    // Takes the next band from one end; -1 when none is left.
    int take(bool fromTop)
    {
        uint32_t now = taken.load(std::memory_order_relaxed);
        for (;;) {
            const int top = int(now & 0xffff);
            const int bottom = int(now >> 16);
            if (top + bottom >= count)
                return -1;
            const uint32_t next = fromTop ? now + 1 : now + 0x10000;
            if (taken.compare_exchange_weak(now, next, std::memory_order_relaxed))
                return fromTop ? top : count - 1 - bottom;
        }
    }

    // Converts bands from one end until none is left.
    void work(bool fromTop)
    {
        for (int band = take(fromTop); band >= 0; band = take(fromTop)) {
            const int first = band * kBandRows;
            convertRows(planes, strides, argb, argbStride, width, first,
                        std::min(kBandRows, height - first));
            if (converted.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
                std::lock_guard<std::mutex> locker(mutex);
                finished.notify_one();
            }
        }
    }

    bool isDone() const { return converted.load(std::memory_order_acquire) == count; }
};

// The one helper thread, made on the first large frame. Frames from several widgets at once
// share it: it takes the newest frame offered, and the callers convert whatever it leaves.
class BandHelper
{
public:
    BandHelper() : m_thread([this] { run(); }) {}
    ~BandHelper()
    {
        {
            std::lock_guard<std::mutex> locker(m_mutex);
            m_quit = true;
            m_serial.fetch_add(1);
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void offer(const std::shared_ptr<Bands> &bands)
    {
        bool sleeping = false;
        {
            std::lock_guard<std::mutex> locker(m_mutex);
            m_job = bands;
            m_serial.fetch_add(1, std::memory_order_release);
            sleeping = m_sleeping;
        }
        if (sleeping)
            m_wake.notify_one();
    }

private:
    void run()
    {
        uint64_t seen = 0;
        for (;;) {
            const auto until = std::chrono::steady_clock::now() + kSpin;
            while (m_serial.load(std::memory_order_acquire) == seen
                   && std::chrono::steady_clock::now() < until)
                relax();
            std::shared_ptr<Bands> job;
            {
                std::unique_lock<std::mutex> locker(m_mutex);
                if (m_serial.load() == seen) {
                    m_sleeping = true;
                    m_wake.wait(locker, [&] { return m_serial.load() != seen; });
                    m_sleeping = false;
                }
                if (m_quit)
                    return;
                seen = m_serial.load();
                job.swap(m_job);
            }
            if (job)
                job->work(true);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::shared_ptr<Bands> m_job; // under m_mutex
    bool m_sleeping = false;      // under m_mutex
    bool m_quit = false;          // under m_mutex
    // Moves under m_mutex; read without it while the helper stays awake.
    std::atomic<uint64_t> m_serial{0};
    std::thread m_thread;
};

// The processors this process may run on, which a container or taskset can make fewer than
// the machine has.
int usableProcessors()
{
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0)
        return CPU_COUNT(&set);
#endif
    return QThread::idealThreadCount();
}

BandHelper &bandHelper()
{
    static BandHelper helper;
    return helper;
}

} // namespace

void convertI420ToARGB(const uint8_t *const *planes, const int *strides, uint8_t *argb,
                       int argbStride, int width, int height)
{
    // The delivering thread, the helper and the GUI thread that paints each need a processor;
    // with two, the bands only take time from the paint.
    static const bool manyCores = usableProcessors() >= 3;
    const qint64 bandCount = (qint64(height) + kBandRows - 1) / kBandRows;
    if (!manyCores || qint64(width) * height < kVideoBandedPixels || bandCount < 2
        || bandCount > 0xffff) {
        convertRows(planes, strides, argb, argbStride, width, 0, height);
        return;
    }
    auto bands = std::make_shared<Bands>();
    std::copy(planes, planes + 3, bands->planes);
    std::copy(strides, strides + 3, bands->strides);
    bands->argb = argb;
    bands->argbStride = argbStride;
    bands->width = width;
    bands->height = height;
    bands->count = int(bandCount);
    bandHelper().offer(bands);
    bands->work(false);
    // The helper may still be converting a band it took: the frame is ready only with it.
    const auto until = std::chrono::steady_clock::now() + kSpin;
    while (!bands->isDone()) {
        if (std::chrono::steady_clock::now() >= until) {
            std::unique_lock<std::mutex> locker(bands->mutex);
            bands->finished.wait(locker, [&] { return bands->isDone(); });
            break;
        }
        relax();
    }
}

} // namespace KX
