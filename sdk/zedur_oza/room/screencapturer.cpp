/*
 * Runs the grab loop that turns a screen rectangle into I420 pictures for a callback. start() ends
 * the previous thread and launches run() with its own copy of the rectangle. run() grabs,
 * converts, scales if pictureSize() shrank the region, calls the sink and sleeps until the next
 * deadline. m_stopping, guarded by m_lock, is how stop() tells the loop to end, and m_wake cuts
 * the sleep short.
 */
#include "screencapturer.h"

#include "roomwire.h"
#include "x11capturesource.h"

#include <libyuv/convert.h>
#include <libyuv/scale.h>

#include <cmath>
#include <vector>

namespace zedur {

// I420 takes 3/2 bytes a pixel: 2752512 pixels make 4128768 bytes, which with the 65536 kept free
// is exactly the 4194304 allowed.
static_assert(ScreenCapturer::kMaxPicturePixels * 3 / 2 + 64 * 1024 <= WireMessage::kMaxMessage,
              "a screen picture must fit one room message");

QSize ScreenCapturer::pictureSize(const QSize &region)
{
    const qint64 pixels = qint64(region.width()) * region.height();
    if (region.isEmpty() || pixels <= kMaxPicturePixels)
        return region;
    // The same shape, in whole multiples of 4 as the sharer's regions are.
    const double scale = std::sqrt(double(kMaxPicturePixels) / double(pixels));
    // 3840x2160 scales by about 0.576 to 2212x1244, which is 2751728 pixels. The minimum of 4
    // keeps a very thin region from losing a side.
    const int w = qMax(4, int(region.width() * scale) / 4 * 4);
    const int h = qMax(4, int(region.height() * scale) / 4 * 4);
    return QSize(w, h);
}

ScreenCapturer::ScreenCapturer(Sink sink, std::chrono::milliseconds interval)
    : m_sink(std::move(sink)), m_interval(interval)
{
}

ScreenCapturer::~ScreenCapturer() { stop(); }

void ScreenCapturer::start(const QRect &rect)
{
    stop();
    if (rect.isEmpty() || !m_sink)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_stopping = false;
    m_thread = std::thread([this, rect] { run(rect); });
}

// Taking the thread out under the lock leaves one caller to join it. The join waits until the lock
// is released, because run() needs m_lock to see m_stopping. Must not be called from the sink,
// which runs on the joined thread.
void ScreenCapturer::stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
        thread.swap(m_thread);
    }
    m_wake.notify_all();
    if (thread.joinable())
        thread.join();
}

bool ScreenCapturer::isRunning() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_thread.joinable() && !m_stopping;
}

void ScreenCapturer::run(QRect rect)
{
    // The source keeps its own display connection, made and used on this thread only.
    Platform::X11CaptureSource source;
    const QRect screen(QPoint(0, 0), source.screenSize());
    if (screen.isEmpty())
        return;
    const int w = rect.width(), h = rect.height();
    const int cw = (w + 1) / 2, ch = (h + 1) / 2;
    std::vector<uint8_t> bgrx(size_t(w) * size_t(h) * 4, 0);
    std::vector<uint8_t> part;
    std::vector<uint8_t> y(size_t(w) * size_t(h)), u(size_t(cw) * size_t(ch)), v(size_t(cw) * size_t(ch));
    // A picture too large for one room message is sent scaled down.
    const QSize out = pictureSize(rect.size());
    const int sw = out.width(), sh = out.height(), scw = (sw + 1) / 2, sch = (sh + 1) / 2;
    const bool scaled = out != rect.size();
    std::vector<uint8_t> sy, su, sv;
    if (scaled) {
        sy.resize(size_t(sw) * size_t(sh));
        su.resize(size_t(scw) * size_t(sch));
        sv.resize(size_t(scw) * size_t(sch));
    }
    const QRect visible = rect.intersected(screen);
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        bool grabbed = false;
        if (!visible.isEmpty()) {
            if (visible == rect) {
                grabbed = source.grabScreen(bgrx.data(), rect);
            } else {
                part.resize(size_t(visible.width()) * size_t(visible.height()) * 4);
                grabbed = source.grabScreen(part.data(), visible);
                if (grabbed) {
                    const size_t row = size_t(visible.width()) * 4;
                    // For a rect at (-100, 0) of 300x200, at is (100, 0): each row of 200 visible
                    // pixels lands 400 bytes into its row of bgrx, and the 100 pixels before it
                    // keep their initial zeros.
                    const QPoint at = visible.topLeft() - rect.topLeft();
                    for (int r = 0; r < visible.height(); ++r)
                        std::copy_n(part.data() + size_t(r) * row, row,
                                    bgrx.data() + (size_t(at.y() + r) * size_t(w) + size_t(at.x())) * 4);
                }
            }
        }
        // BGRX bytes are libyuv's "ARGB" (a little-endian word).
        if (grabbed
            && libyuv::ARGBToI420(bgrx.data(), w * 4, y.data(), w, u.data(), cw, v.data(), cw, w, h) == 0
            && (!scaled
                || libyuv::I420Scale(y.data(), w, u.data(), cw, v.data(), cw, w, h, sy.data(), sw, su.data(), scw,
                                     sv.data(), scw, sw, sh, libyuv::kFilterBox) == 0)) {
            // The planes point into this thread's buffers, which the next round overwrites, so the
            // sink must copy what it keeps.
            MultiSdk::VideoFrame frame;
            frame.y = scaled ? sy.data() : y.data();
            frame.u = scaled ? su.data() : u.data();
            frame.v = scaled ? sv.data() : v.data();
            frame.width = sw;
            frame.height = sh;
            frame.stride_y = sw;
            frame.stride_u = scw;
            frame.stride_v = scw;
            m_sink(frame);
        }
        // Deadlines keep a fixed beat instead of counting from the end of the work: at 100 ms, a
        // round that took 30 ms sleeps about 70.
        next += m_interval;
        std::unique_lock<std::mutex> guard(m_lock);
        if (m_wake.wait_until(guard, next, [this] { return m_stopping; }))
            return;
    }
}

} // namespace zedur
