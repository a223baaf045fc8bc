/*
 * Runs posted jobs one at a time on a thread that can be stopped and started again. Callers queue
 * jobs under the mutex; run() takes them out and calls them without it, so a job may itself post
 * or stop. Each thread carries a generation number, by which one detached in a stop from its own
 * job sees that a newer thread has taken over.
 */
#include "callbackworker.h"

#include <memory>

namespace zedur {

void CallbackWorker::start()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_running)
        return;
    m_running = true;
    const unsigned generation = ++m_generation;
    m_thread = std::thread([this, generation] { run(generation); });
    m_threadId = m_thread.get_id();
}

void CallbackWorker::stop()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_running = false;
        m_jobs.clear();
        // Moved out here and joined after the lock is released: run() needs the mutex to see
        // m_running false, so joining under it would deadlock.
        thread = std::move(m_thread);
        m_threadId = std::thread::id();
    }
    m_wake.notify_all();
    if (!thread.joinable())
        return;
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach(); // run() sees m_running false after this job and returns
    else
        thread.join();
}

bool CallbackWorker::post(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_running)
            return false;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

bool CallbackWorker::drain()
{
    if (onWorker())
        return false;
    // Shared with the marker job, which may still run after this call has timed out and returned.
    auto done = std::make_shared<bool>(false);
    auto lock = std::make_shared<std::mutex>();
    auto cv = std::make_shared<std::condition_variable>();
    if (!post([=] {
            std::lock_guard<std::mutex> guard(*lock);
            *done = true;
            cv->notify_all();
        }))
        return false;
    std::unique_lock<std::mutex> guard(*lock);
    // A stop drops the marker: give up after a bound rather than wait for ever.
    return cv->wait_for(guard, std::chrono::seconds(10), [&] { return *done; });
}

void CallbackWorker::run(unsigned generation)
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> guard(m_mutex);
            m_wake.wait(guard, [&] { return !m_running || generation != m_generation || !m_jobs.empty(); });
            if (!m_running || generation != m_generation)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

} // namespace zedur
