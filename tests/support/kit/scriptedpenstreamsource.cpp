/*
 * Feeds scripted pen events to one subscribed sink from a thread owned by the source. install()
 * registers a maker, and each source it makes becomes the one installed() returns until it is
 * destroyed or replaced. play() queues steps whether or not anyone has subscribed, but events that
 * come up without a sink are dropped, so subscribe first. Sink, requests and queue have separate
 * mutexes, and none of the queue's work is done while an event is being delivered.
 */
#include "scriptedpenstreamsource.h"

namespace Platform {

using Step = ScriptedPenStreamSource::Step;

Step Step::connected(std::u16string penId, std::u16string value, int a, int b, int c, int d)
{
    Step s;
    s.kind = Connected;
    s.penId = std::move(penId);
    s.value = std::move(value);
    s.a = a;
    s.b = b;
    s.c = c;
    s.d = d;
    return s;
}

Step Step::disconnected(std::u16string penId, int a, int b, int c)
{
    Step s;
    s.kind = Disconnected;
    s.penId = std::move(penId);
    s.a = a;
    s.b = b;
    s.c = c;
    return s;
}

Step Step::writing(int x, int y)
{
    Step s;
    s.kind = Writing;
    s.x = x;
    s.y = y;
    return s;
}

Step Step::hover(int x, int y)
{
    Step s = writing(x, y);
    s.kind = Hover;
    return s;
}

Step Step::down()
{
    Step s;
    s.kind = Down;
    return s;
}

Step Step::up()
{
    Step s;
    s.kind = Up;
    return s;
}

Step Step::run(std::function<void()> call)
{
    Step s;
    s.kind = Call;
    s.call = std::move(call);
    return s;
}

namespace {
std::mutex g_installedMutex;
ScriptedPenStreamSource *g_installed = nullptr;
} // namespace

void ScriptedPenStreamSource::install(int subscribeResult, int requestResult)
{
    // The results are captured by value because the maker runs after install() has returned.
    SetPenStreamServiceMaker([subscribeResult, requestResult](int *result) -> std::unique_ptr<PenStreamSource> {
        auto source = std::make_unique<ScriptedPenStreamSource>(subscribeResult, requestResult);
        {
            std::lock_guard<std::mutex> lock(g_installedMutex);
            // A plain pointer for the test's use; ownership leaves with the unique_ptr.
            g_installed = source.get();
        }
        if (result)
            *result = 0;
        return source;
    });
}

ScriptedPenStreamSource *ScriptedPenStreamSource::installed()
{
    std::lock_guard<std::mutex> lock(g_installedMutex);
    return g_installed;
}

ScriptedPenStreamSource::ScriptedPenStreamSource(int subscribeResult, int requestResult)
    : m_subscribeResult(subscribeResult), m_requestResult(requestResult), m_thread([this] { loop(); })
{
}

ScriptedPenStreamSource::~ScriptedPenStreamSource()
{
    {
        // Withdrawn before the thread stops, so installed() no longer hands out a source that is
        // shutting down.
        std::lock_guard<std::mutex> lock(g_installedMutex);
        if (g_installed == this)
            g_installed = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_stopping = true;
    }
    m_queueCv.notify_all();
    // Waits for the step being delivered; later ones are discarded. The source must therefore not
    // be destroyed from one of its own steps, as a thread cannot join itself.
    m_thread.join();
}

int ScriptedPenStreamSource::subscribe(IPenStreamSink *sink)
{
    // A scripted failure leaves the sink unset, so events played afterwards go nowhere.
    if (m_subscribeResult != 0)
        return m_subscribeResult;
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    m_sink = sink;
    return 0;
}

void ScriptedPenStreamSource::unsubscribe()
{
    // Blocks until a running delivery ends, after which the sink may be destroyed. It must not be
    // called from a sink callback or a scripted call, which already hold this mutex.
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    m_sink = nullptr;
}

int ScriptedPenStreamSource::requestPenStream(const std::u16string &penId, int)
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    // Recorded even when the scripted result is a failure, so a test can see the attempt.
    m_requested.push_back(penId);
    return m_requestResult;
}

std::vector<std::u16string> ScriptedPenStreamSource::requestedPens() const
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    return m_requested;
}

void ScriptedPenStreamSource::play(std::vector<Step> steps)
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        for (Step &s : steps)
            m_queue.push_back(std::move(s));
    }
    m_queueCv.notify_all();
}

void ScriptedPenStreamSource::waitPlayed()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    // The loop takes a step out before delivering it, so m_busy has to be false as well.
    m_idleCv.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void ScriptedPenStreamSource::deliver(const Step &step)
{
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    // Handled before the sink check, so calls run with no subscriber too.
    if (step.kind == Step::Call) {
        if (step.call)
            step.call();
        return;
    }
    if (!m_sink)
        return;
    switch (step.kind) {
    case Step::Connected:
        // The text value goes between c and d here, unlike the order in Step::connected.
        m_sink->onPenConnected(step.penId, step.a, step.b, step.c, step.value, step.d);
        break;
    case Step::Disconnected:
        m_sink->onPenDisconnected(step.penId, step.a, step.b, step.c);
        break;
    case Step::Writing:
        m_sink->onWritingSample(step.x, step.y);
        break;
    case Step::Up:
        m_sink->onPenUp();
        break;
    case Step::Down:
        m_sink->onPenDown();
        break;
    case Step::Hover:
        m_sink->onHoverSample(step.x, step.y);
        break;
    case Step::Call:
        break;
    }
}

void ScriptedPenStreamSource::loop()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    for (;;) {
        m_queueCv.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            break;
        Step step = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        // Released during delivery so that a callback can play more steps; m_busy, set just
        // before, keeps waitPlayed from returning early.
        lock.unlock();
        deliver(step);
        lock.lock();
        m_busy = false;
        if (m_queue.empty())
            m_idleCv.notify_all();
    }
    m_busy = false;
    m_idleCv.notify_all();
}

} // namespace Platform
