#pragma once

#include "izoneframe.h"

#include <QRect>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zedur {

// Grabs a rectangle of the screen on a thread of its own at a modest rate and hands each
// picture as I420 to its sink, on that thread. Parts of the rectangle off the screen stay black,
// so every picture has the rectangle's size, unless that is too large for one picture message
// of the room server: then it is scaled down, same shape, to fit. Without a display no picture
// is made.
class ScreenCapturer
{
public:
    using Sink = std::function<void(const MultiSdk::VideoFrame &)>;

    explicit ScreenCapturer(Sink sink, std::chrono::milliseconds interval = std::chrono::milliseconds(100));
    ~ScreenCapturer();
    ScreenCapturer(const ScreenCapturer &) = delete;
    ScreenCapturer &operator=(const ScreenCapturer &) = delete;

    // Starts grabbing rect, or switches a running capture to it; an empty rect stops.
    void start(const QRect &rect);
    // Returns once the thread has ended: the sink is not called afterwards.
    void stop();
    bool isRunning() const;

    // Room messages are at most 4 MiB; a picture keeps 64 KiB of it for the message around it.
    static constexpr qint64 kMaxPicturePixels = (4 * 1024 * 1024 - 64 * 1024) * 2 / 3;
    // The size of the pictures of a region.
    static QSize pictureSize(const QSize &region);

private:
    void run(QRect rect);

    Sink m_sink;
    std::chrono::milliseconds m_interval;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_stopping = false;
};

} // namespace zedur
