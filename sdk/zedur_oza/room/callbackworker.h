#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace zedur {

// One thread that runs posted jobs one after another, in the order they were posted.
class CallbackWorker
{
public:
    CallbackWorker() = default;
    ~CallbackWorker() { stop(); }
    CallbackWorker(const CallbackWorker &) = delete;
    CallbackWorker &operator=(const CallbackWorker &) = delete;

    void start();
    // Drops the jobs not yet run and ends the thread; a job that calls it lets its own thread end.
    void stop();
    // Never blocks on a running job. False once stopped.
    bool post(std::function<void()> job);
    // Waits until every job posted before has run; false when stopped or called from the worker.
    bool drain();
    bool onWorker() const { return std::this_thread::get_id() == m_threadId; }

private:
    void run(unsigned generation);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::thread m_thread;
    std::thread::id m_threadId;
    bool m_running = false;
    unsigned m_generation = 0; // a thread let go by stop() from its own job ends on a new start
};

} // namespace zedur
