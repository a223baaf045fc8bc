#pragma once

#include "penstreamsource.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform {

// Plays scripted pen events to its sink from a thread of its own, in order.
class ScriptedPenStreamSource : public PenStreamSource
{
public:
    struct Step
    {
        enum Kind { Connected, Disconnected, Writing, Up, Down, Hover, Call };
        Kind kind = Writing;
        std::u16string penId;
        std::u16string value;
        int a = 0, b = 0, c = 0, d = 0;
        int x = 0, y = 0;
        std::function<void()> call;

        static Step connected(std::u16string penId, std::u16string value = {}, int a = 0, int b = 0,
                              int c = 0, int d = 0);
        static Step disconnected(std::u16string penId, int a = 0, int b = 0, int c = 0);
        static Step writing(int x, int y);
        static Step hover(int x, int y);
        static Step down();
        static Step up();
        // Runs on the source's thread between two events.
        static Step run(std::function<void()> call);
    };

    explicit ScriptedPenStreamSource(int subscribeResult = 0, int requestResult = 0);
    ~ScriptedPenStreamSource() override;

    int subscribe(IPenStreamSink *sink) override;
    void unsubscribe() override;
    int requestPenStream(const std::u16string &penId, int value) override;

    // Installs scripted sources as the platform's pen-stream service: the next source the
    // program makes is one of these, with the given results. installed() is the last one made
    // (null before), owned by whoever asked for it.
    static void install(int subscribeResult = 0, int requestResult = 0);
    static ScriptedPenStreamSource *installed();

    void play(std::vector<Step> steps);
    void waitPlayed();
    std::vector<std::u16string> requestedPens() const;

private:
    void loop();
    void deliver(const Step &step);

    const int m_subscribeResult;
    const int m_requestResult;
    mutable std::mutex m_sinkMutex;
    IPenStreamSink *m_sink = nullptr;
    mutable std::mutex m_requestMutex;
    std::vector<std::u16string> m_requested;

    std::mutex m_queueMutex;
    std::condition_variable m_queueCv;
    std::condition_variable m_idleCv;
    std::deque<Step> m_queue;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace Platform
