/*
 * Reads 10 ms blocks from a PulseAudio source on a thread per running capture and hands them to
 * one sink. Start opens the stream and gives it to readLoop, which frees it on leaving; Stop
 * clears m_running and joins. m_lock guards the sink, device index and thread handle, and is held
 * neither while reading nor while the sink runs.
 */
#include "pulseaudiocapture.h"

#include "audiodevices.h"
#include "mrlog.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <vector>

namespace MediaFileRecorder {

namespace {
constexpr int kBlockFrames = kAudioSampleRate / 100;
// 480 frames of two 2-byte samples: 1920 bytes.
constexpr int kBlockBytes = kBlockFrames * kAudioChannels * 2;
} // namespace

PulseAudioCapture::PulseAudioCapture(DEV_TYPE kind) : m_kind(kind) {}

// Destroying a std::thread that is still joinable would end the process, so it is joined first.
PulseAudioCapture::~PulseAudioCapture() { Stop(); }

void PulseAudioCapture::RegisterDataCallback(IAudioCaptureDataCb *sink)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_sink = sink;
}

void PulseAudioCapture::SetDevice(int index)
{
    // Stop and Start take m_lock themselves and it is not recursive, so they run after the guard
    // is gone.
    bool restart = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_deviceIndex == index)
            return;
        m_deviceIndex = index;
        restart = m_started;
    }
    mrLog(MR_LOG_INFO, QStringLiteral("audio capture: device, kind=%1,index=%2").arg(m_kind).arg(index));
    if (restart) {
        Stop();
        Start();
    }
}

// Start calls this with m_lock held, so it must not lock. An index of -1 or past the list's end
// falls back to the default.
std::string PulseAudioCapture::sourceName() const
{
    const QVector<Platform::AudioDevice> devices = Platform::audioDevices(
        m_kind == DEV_TYPE_MIC ? Platform::AudioDeviceKind::Input : Platform::AudioDeviceKind::Output);
    if (m_deviceIndex >= 0 && m_deviceIndex < devices.size())
        return devices.at(m_deviceIndex).captureSource.toStdString();
    return m_kind == DEV_TYPE_MIC ? std::string() : std::string("@DEFAULT_MONITOR@");
}

int PulseAudioCapture::Start()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_started)
        return 0;
    const std::string source = sourceName();
    pa_sample_spec sampleFormat;
    sampleFormat.format = PA_SAMPLE_S16LE;
    sampleFormat.rate = kAudioSampleRate;
    sampleFormat.channels = kAudioChannels;
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(-1);
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    // The -1 fields leave the choice to the server; this asks for recorded data in pieces of one
    // block.
    attr.fragsize = kBlockBytes;
    int error = 0;
    pa_simple *stream = pa_simple_new(nullptr, "tavrin", PA_STREAM_RECORD,
                                      source.empty() ? nullptr : source.c_str(), "recording", &sampleFormat,
                                      nullptr, &attr, &error);
    if (!stream) {
        mrLog(MR_LOG_ERROR, QStringLiteral("audio capture: start failed, kind=%1,source=%2,error=%3")
                                .arg(m_kind)
                                .arg(QString::fromStdString(source))
                                .arg(QString::fromUtf8(pa_strerror(error))));
        return -1;
    }
    // Set before the thread exists, or its loop could find false and end at once.
    m_running = true;
    m_started = true;
    m_thread = std::thread([this, stream] { readLoop(stream); });
    return 0;
}

void PulseAudioCapture::readLoop(void *handle)
{
    auto *stream = static_cast<pa_simple *>(handle);
    std::vector<uint8_t> block(kBlockBytes);
    while (m_running) {
        int error = 0;
        if (pa_simple_read(stream, block.data(), block.size(), &error) < 0) {
            mrLog(MR_LOG_ERROR, QStringLiteral("audio capture: read failed, kind=%1,error=%2")
                                    .arg(m_kind)
                                    .arg(QString::fromUtf8(pa_strerror(error))));
            break;
        }
        IAudioCaptureDataCb *sink = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            sink = m_sink;
        }
        if (sink)
            sink->OnAudioData(block.data(), kBlockBytes, m_kind, kAudioSampleRate);
    }
    pa_simple_free(stream);
}

void PulseAudioCapture::Stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_started)
            return;
        m_started = false;
        m_running = false;
        thread = std::move(m_thread);
    }
    // Joined without m_lock: readLoop takes it after each block, so holding it here could
    // deadlock. The wait can last until the read under way returns.
    if (thread.joinable())
        thread.join();
}

} // namespace MediaFileRecorder
