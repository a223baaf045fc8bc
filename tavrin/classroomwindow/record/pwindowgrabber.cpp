#include "pwindowgrabber.h"

#include "wyxlog.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <algorithm>
#include <chrono>
#include <future>
#include <new>
#include <system_error>

namespace MediaFileRecorder {

namespace {

constexpr int kPollMs = 5;
constexpr int kSizeCheckFrames = 10;
constexpr int kStillSamples = 20;
constexpr int kChangesBeforeGivingUp = 3;

int stillSamplesSetting()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(kStillSamplesVariable, &ok);
    return ok && value > 0 ? value : kStillSamples;
}

class SystemClock : public PWindowGrabber::Clock
{
public:
    qint64 nowMs() override { return QDateTime::currentMSecsSinceEpoch(); }
    void sleepMs(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// Source-over of a premultiplied ARGB image onto BGRX pixels, clipped to the frame.
void blendCursor(uint8_t *pixels, int width, int height, const QImage &cursor, QPoint at)
{
    const int x0 = std::max(0, at.x());
    const int y0 = std::max(0, at.y());
    const int x1 = std::min(width, at.x() + cursor.width());
    const int y1 = std::min(height, at.y() + cursor.height());
    for (int y = y0; y < y1; ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(cursor.constScanLine(y - at.y()));
        uint8_t *dst = pixels + (size_t(y) * size_t(width) + size_t(x0)) * 4;
        for (int x = x0; x < x1; ++x, dst += 4) {
            const QRgb s = src[x - at.x()];
            const int keep = 255 - qAlpha(s);
            dst[0] = uint8_t(qBlue(s) + (dst[0] * keep + 127) / 255);
            dst[1] = uint8_t(qGreen(s) + (dst[1] * keep + 127) / 255);
            dst[2] = uint8_t(qRed(s) + (dst[2] * keep + 127) / 255);
        }
    }
}

} // namespace

PWindowGrabber::PWindowGrabber()
    : PWindowGrabber(Platform::createWindowCaptureSource())
{
}

PWindowGrabber::PWindowGrabber(std::unique_ptr<Platform::WindowCaptureSource> source,
                               std::shared_ptr<Clock> clock)
    : m_source(std::move(source))
    , m_clock(clock ? std::move(clock) : std::make_shared<SystemClock>())
{
}

PWindowGrabber::~PWindowGrabber()
{
    if (m_bStarted) {
        m_bRunning = false;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::lock_guard<std::mutex> lock(m_sinkLock);
    m_sinks.clear();
}

int PWindowGrabber::RegisterDataCallback(IScreenGrabberDataCb *sink)
{
    std::lock_guard<std::mutex> lock(m_sinkLock);
    if (!sink || std::find(m_sinks.begin(), m_sinks.end(), sink) != m_sinks.end())
        return -1;
    m_sinks.push_back(sink);
    return 0;
}

int PWindowGrabber::UnregisterDataCallback(IScreenGrabberDataCb *sink)
{
    std::lock_guard<std::mutex> lock(m_sinkLock);
    const auto it = std::find(m_sinks.begin(), m_sinks.end(), sink);
    if (it == m_sinks.end())
        return -1;
    m_sinks.erase(it);
    return 0;
}

int PWindowGrabber::SetWindow(WId window)
{
    if (m_bStarted)
        return -1;
    m_window = window;
    return 0;
}

int PWindowGrabber::SetFrameRate(int fps)
{
    // The loop's interval is 1000 / fps.
    if (m_bStarted || fps < 1)
        return -1;
    m_nFrameRate = fps;
    return 0;
}

int PWindowGrabber::StartGrab()
{
    if (m_bStarted) {
        LOG_ERROR(QStringLiteral("PWindowGrabber: Already started"));
        return -1;
    }
    // Init runs on the grab thread, so that the source and its display connection are only
    // ever used there; the start waits for its result.
    m_nStillSamples = stillSamplesSetting();
    std::promise<int> initDone;
    std::future<int> initResult = initDone.get_future();
    m_bRunning = true;
    try {
        m_thread = std::thread(&PWindowGrabber::GrabLoop, this, std::move(initDone));
    } catch (const std::system_error &e) {
        m_bRunning = false;
        LOG_ERROR(QStringLiteral("PWindowGrabber: cannot start the grab thread,error=%1")
                      .arg(QString::fromLocal8Bit(e.what())));
        return -1;
    }
    if (initResult.get() != 0) {
        m_bRunning = false;
        m_thread.join();
        return -1;
    }
    m_bStarted = true;
    LOG_INFO(QStringLiteral("ScreenGdiGrabber: start grab succeed!"));
    return 0;
}

int PWindowGrabber::StopGrab()
{
    if (!m_bStarted)
        return -1;
    // The thread resets the buffer and the source on its way out.
    m_bRunning = false;
    if (m_thread.joinable())
        m_thread.join();
    m_bStarted = false;
    return 0;
}

int PWindowGrabber::Init()
{
    Reset();
    m_nSizeCheckCount = 0;
    if (!m_source || !m_source->open(m_window)) {
        LOG_ERROR(QStringLiteral("PWindowGrabber: open window failed,window=%1").arg(m_window));
        Reset();
        return -1;
    }
    m_clientSize = m_source->clientSize();
    const int w = m_clientSize.width();
    const int h = m_clientSize.height();
    LOG_INFO(QStringLiteral("width=%1").arg(w));
    LOG_INFO(QStringLiteral("height=%1").arg(h));
    if (w > 0 && h > 0) {
        // The display's own buffer where the source has one: a frame less to copy.
        m_pixels = m_source->frameBuffer(m_clientSize);
        if (!m_pixels) {
            m_ownPixels.reset(new (std::nothrow) uint8_t[size_t(w) * size_t(h) * 4]());
            m_pixels = m_ownPixels.get();
        }
    }
    if (!m_pixels) {
        LOG_ERROR(QStringLiteral("Create DIB section failed"));
        Reset();
        return -1;
    }
    m_frame = FRAME_INFO{w, h, 4, false};
    m_bStillTestOn = true;
    return 0;
}

void PWindowGrabber::Reset()
{
    m_nFrameCount = 0;
    m_nChangeCount = 0;
    m_nStillCount = 0;
    m_lastHash.clear();
    m_frame.still = false;
    if (m_source)
        m_source->close();
    m_pixels = nullptr;
    m_ownPixels.reset();
}

void PWindowGrabber::GrabLoop(std::promise<int> initDone)
{
    const int initResult = Init();
    initDone.set_value(initResult);
    if (initResult != 0)
        return;
    // Frame k is due at start + k × 1000 / rate, on the whole timeline: counting each interval
    // from the moment the previous frame was taken would add the polling delay and the time of
    // the grab to every interval, and lose frames (a tenth and more at 60 frames per second).
    qint64 start = m_clock->nowMs();
    qint64 frame = 0;
    while (m_bRunning) {
        const qint64 now = m_clock->nowMs();
        qint64 due = start + frame * 1000 / m_nFrameRate;
        if (now < start) {
            // The clock went back: a new timeline from here.
            start = now;
            frame = 0;
            due = now;
        }
        if (now < due) {
            m_clock->sleepMs(int(qMin<qint64>(kPollMs, due - now)));
            continue;
        }
        // More than a frame behind (a stall, the machine busy): go on from now rather than
        // catching up with a burst of frames of the same moment.
        if (now - due >= 1000 / m_nFrameRate + 1) {
            start = now;
            frame = 0;
        }
        ++frame;

        if (!m_source->isViewable()) {
            m_nSizeCheckCount = 0;
            continue;
        }
        if (++m_nSizeCheckCount > kSizeCheckFrames) {
            const QSize size = m_source->clientSize();
            m_nSizeCheckCount = 0;
            if (size != m_clientSize) {
                m_clientSize = size;
                Init();
            }
        }
        // Without a buffer (the window went away during a resize) there is nothing to hand on.
        if (!m_pixels)
            continue;
        // A failed grab hands on the previous picture.
        if (m_source->grab(m_pixels, QSize(m_frame.width, m_frame.height))) {
            StillTest();
            DrawCursor();
        }
        Deliver();
    }
    Reset();
}

void PWindowGrabber::StillTest()
{
    if (!m_bStillTestOn || m_nStillCount >= m_nStillSamples)
        return;
    const int count = ++m_nFrameCount;
    // Two consecutive frames of every frame-rate frames.
    if ((count % m_nFrameRate) / 2 != 0)
        return;
    QCryptographicHash md5(QCryptographicHash::Md5);
    const size_t total = size_t(m_frame.width) * size_t(m_frame.height) * 4;
    constexpr size_t chunk = size_t(1) << 30;
    for (size_t done = 0; done < total; done += chunk)
        md5.addData(reinterpret_cast<const char *>(m_pixels) + done,
                    int(std::min(chunk, total - done)));
    const QByteArray sample = md5.result().toHex();
    if (m_lastHash.isEmpty())
        m_lastHash = sample;
    if (sample == m_lastHash) {
        if (++m_nStillCount >= m_nStillSamples)
            m_frame.still = true;
        return;
    }
    ++m_nChangeCount;
    m_nStillCount = 0;
    m_lastHash = sample;
    if (m_nChangeCount >= kChangesBeforeGivingUp)
        m_bStillTestOn = false;
}

void PWindowGrabber::DrawCursor()
{
    Platform::CaptureCursor cursor;
    if (!m_source->cursor(&cursor) || !cursor.showing || cursor.image.isNull())
        return;
    m_cursor = cursor;
    const QPoint origin = m_source->clientOrigin();
    const QPoint pos = cursor.position;
    // Both ends included: a cursor on the border line is drawn.
    if (pos.x() < origin.x() || pos.y() < origin.y() || pos.x() > origin.x() + m_frame.width
        || pos.y() > origin.y() + m_frame.height)
        return;
    const QImage image = cursor.image.format() == QImage::Format_ARGB32_Premultiplied
        ? cursor.image
        : cursor.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    blendCursor(m_pixels, m_frame.width, m_frame.height, image,
                pos - cursor.hotSpot - origin);
}

void PWindowGrabber::Deliver()
{
    std::lock_guard<std::mutex> lock(m_sinkLock);
    for (IScreenGrabberDataCb *sink : m_sinks)
        sink->OnVideoFrame(m_pixels, m_frame);
}

} // namespace MediaFileRecorder
