#pragma once

#include "iwindowgrabber.h"
#include "windowcapturesource.h"

#include <QByteArray>
#include <QSize>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace MediaFileRecorder {

// How many equal samples in a row (two are taken a second) make a still picture; 20 when unset
// or not a positive number. Read at every start.
constexpr char kStillSamplesVariable[] = "TAVRIN_STILL_SAMPLES";

// Copies a window's client area with the mouse cursor into one BGRX buffer on a thread of its
// own, marks the frames once the picture has stayed the same for a while, and hands each frame
// to the sinks on that thread. The capture source is used on that thread only.
class PWindowGrabber : public IWindowGrabber
{
public:
    // Time as the grab loop sees it; a test puts in one it drives.
    class Clock
    {
    public:
        virtual ~Clock() = default;
        virtual qint64 nowMs() = 0; // milliseconds since 1970
        virtual void sleepMs(int ms) = 0;
    };

    // Grabs from the display's windows.
    PWindowGrabber();
    explicit PWindowGrabber(std::unique_ptr<Platform::WindowCaptureSource> source,
                            std::shared_ptr<Clock> clock = nullptr);
    ~PWindowGrabber() override;
    PWindowGrabber(const PWindowGrabber &) = delete;
    PWindowGrabber &operator=(const PWindowGrabber &) = delete;

    int RegisterDataCallback(IScreenGrabberDataCb *sink) override;
    int UnregisterDataCallback(IScreenGrabberDataCb *sink) override;
    int SetWindow(WId window) override;
    int SetFrameRate(int fps) override;
    int StartGrab() override;
    int StopGrab() override;

private:
    int Init();
    void Reset();
    void GrabLoop(std::promise<int> initDone);
    void StillTest();
    void DrawCursor();
    void Deliver();

    std::atomic<bool> m_bStarted{false};
    std::atomic<bool> m_bRunning{false};
    std::atomic<bool> m_bStillTestOn{true};
    std::atomic<int> m_nChangeCount{0};
    std::atomic<int> m_nStillCount{0};
    std::atomic<int> m_nFrameCount{0};
    int m_nStillSamples = 20;
    std::vector<IScreenGrabberDataCb *> m_sinks;
    std::mutex m_sinkLock;
    int m_nFrameRate = 15;
    FRAME_INFO m_frame{0, 0, 4, false};
    std::unique_ptr<Platform::WindowCaptureSource> m_source;
    // One buffer per size, reused for every frame: the source's own or m_ownPixels.
    uint8_t *m_pixels = nullptr;
    std::unique_ptr<uint8_t[]> m_ownPixels;
    std::thread m_thread;
    Platform::CaptureCursor m_cursor;
    std::atomic<int> m_nSizeCheckCount{0};
    QSize m_clientSize;
    WId m_window = 0;
    QByteArray m_lastHash;
    std::shared_ptr<Clock> m_clock;
};

} // namespace MediaFileRecorder
