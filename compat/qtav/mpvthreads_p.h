#pragma once

#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

struct mpv_handle;
struct mpv_render_context;

namespace QtAV {

struct MpvApi;
struct RendererSlot;

// One event of the back end, copied out of its buffers so that it can cross threads.
struct MpvEvent
{
    int id = 0;
    quint64 reply = 0;
    int error = 0;
    int endReason = -1;
    qint64 entryId = 0;
    bool hasValue = false;
    double number = 0;
    bool flag = false;
};

// Waits for the back end's events on a thread of its own and hands each one to the sink,
// which posts it to the player's thread.
class MpvEventThread : public QThread
{
public:
    using Sink = std::function<void(const MpvEvent &)>;
    MpvEventThread(const MpvApi &api, mpv_handle *mpv, Sink sink, std::function<void(int, int)> videoSize);
    void quit();

protected:
    void run() override;

private:
    const MpvApi &m_api;
    mpv_handle *m_mpv;
    Sink m_sink;
    std::function<void(int, int)> m_videoSize;
    std::atomic<bool> m_quit{false};
};

// The video output thread: renders each new frame of the back end into a QImage and hands it
// to the renderer of the slot.
class MpvOutputThread : public QThread
{
public:
    MpvOutputThread(const MpvApi &api, mpv_handle *mpv, mpv_render_context *render, std::shared_ptr<RendererSlot> slot);
    // Called from the back end's threads when a frame is waiting; only wakes the thread.
    void wake();
    void quit();
    void setVideoSize(int width, int height);
    void setTimePos(double seconds) { m_timePos.store(seconds); }
    qint64 deliveredFrames() const { return m_delivered.load(); }

protected:
    void run() override;

private:
    void renderFrame();

    const MpvApi &m_api;
    mpv_handle *m_mpv;
    mpv_render_context *m_render;
    std::shared_ptr<RendererSlot> m_slot;
    QMutex m_mutex;
    QWaitCondition m_cond;
    bool m_pending = false;
    bool m_quit = false;
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    std::atomic<double> m_timePos{0};
    std::atomic<qint64> m_delivered{0};
};

} // namespace QtAV
