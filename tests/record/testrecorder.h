#pragma once

// A recorder library for the tests, loaded by the program like its own when
// TAVRIN_RECORDER_LIBRARY names it. Its recorder writes nothing: it notes what it is asked and
// answers as the test's control says, so a test decides whether the start or a capture fails.
// Its captures hand on the sound the test feeds them, as a capture's thread hands on a block.

#include "mediafilerecorder.h"

#include <QStringList>

#include <atomic>
#include <mutex>

struct TestRecorderControl
{
    // What the next calls answer.
    std::atomic<int> initResult{0};
    std::atomic<int> startResult{0};
    std::atomic<int> micStartResult{0};
    std::atomic<int> speakerStartResult{0};
    std::atomic<bool> micVolume{false};
    // The frames the grabber handed in, and those of them marked still; they come on its
    // thread and are not noted one by one.
    std::atomic<int> videoFrames{0};
    std::atomic<int> stillFrames{0};
    std::atomic<int> recordersAlive{0};
    std::atomic<int> capturesAlive{0};

    void note(const QString &call)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls << call;
    }
    QStringList calls() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }
    // One block of sound from the live capture of that kind to whoever registered on it, told as
    // of kind `told` (the capture's own kind by default); false when no capture of it is alive.
    bool feed(MediaFileRecorder::DEV_TYPE capture, int length, int extra, int told = -1)
    {
        std::lock_guard<std::mutex> lock(m_sinkLock);
        MediaFileRecorder::IAudioCaptureDataCb *sink = m_sinks[capture == MediaFileRecorder::DEV_TYPE_MIC ? 0 : 1];
        if (!sink)
            return false;
        static const uint8_t silence[4096] = {};
        sink->OnAudioData(silence, length, static_cast<MediaFileRecorder::DEV_TYPE>(told < 0 ? capture : told), extra);
        return true;
    }
    void setSink(MediaFileRecorder::DEV_TYPE capture, MediaFileRecorder::IAudioCaptureDataCb *sink)
    {
        std::lock_guard<std::mutex> lock(m_sinkLock);
        m_sinks[capture == MediaFileRecorder::DEV_TYPE_MIC ? 0 : 1] = sink;
    }
    void setInitInfo(const MediaFileRecorder::RECORD_INFO &info)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_initInfo = info;
    }
    MediaFileRecorder::RECORD_INFO initInfo() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_initInfo;
    }
    // Every answer back to success and the notes cleared; the objects alive stay counted.
    void reset()
    {
        initResult = startResult = micStartResult = speakerStartResult = 0;
        micVolume = false;
        videoFrames = stillFrames = 0;
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.clear();
        m_initInfo = MediaFileRecorder::RECORD_INFO{};
    }

private:
    mutable std::mutex m_lock;
    std::mutex m_sinkLock;
    MediaFileRecorder::IAudioCaptureDataCb *m_sinks[2] = {nullptr, nullptr};
    QStringList m_calls;
    MediaFileRecorder::RECORD_INFO m_initInfo{};
};

// The library's second export, beside the recorder module's entry.
#define TEST_RECORDER_CONTROL_ENTRY "tavrin_test_recorder_control"
extern "C" typedef TestRecorderControl *(*TestRecorderControlEntry)();
