#pragma once

// A recorder library for the tests, loaded by the program like its own when
// TAVRIN_RECORDER_LIBRARY names it. Its recorder writes nothing: it notes what it is asked and
// answers as the test's control says, so a test decides whether the start or a capture fails.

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
    // The frames the grabber handed in; they come on its thread and are not noted one by one.
    std::atomic<int> videoFrames{0};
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
        videoFrames = 0;
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.clear();
        m_initInfo = MediaFileRecorder::RECORD_INFO{};
    }

private:
    mutable std::mutex m_lock;
    QStringList m_calls;
    MediaFileRecorder::RECORD_INFO m_initInfo{};
};

// The library's second export, beside the recorder module's entry.
#define TEST_RECORDER_CONTROL_ENTRY "tavrin_test_recorder_control"
extern "C" typedef TestRecorderControl *(*TestRecorderControlEntry)();
