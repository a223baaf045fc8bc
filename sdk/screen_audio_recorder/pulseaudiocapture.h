#pragma once

#include "mediafilerecorder.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace MediaFileRecorder {

// Records one sound-server source in 10 ms blocks on a thread of its own: the default source for
// the microphone, the default output's monitor for the speaker, or the device chosen by index.
class PulseAudioCapture : public IAudioCapture
{
public:
    explicit PulseAudioCapture(DEV_TYPE kind);
    ~PulseAudioCapture() override;
    PulseAudioCapture(const PulseAudioCapture &) = delete;
    PulseAudioCapture &operator=(const PulseAudioCapture &) = delete;

    void RegisterDataCallback(IAudioCaptureDataCb *sink) override;
    DEV_TYPE GetDevType() override { return m_kind; }
    void SetDevice(int index) override;
    int Start() override;
    void Stop() override;

private:
    std::string sourceName() const; // empty for the server's default microphone
    void readLoop(void *stream);

    const DEV_TYPE m_kind;
    std::mutex m_lock; // guards the fields below against Start/Stop/SetDevice of other threads
    IAudioCaptureDataCb *m_sink = nullptr;
    int m_deviceIndex = -1;
    bool m_started = false;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

} // namespace MediaFileRecorder
