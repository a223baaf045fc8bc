/*
 * Plays scripted pen steps to the program's registered handler and records what the program asks
 * of the driver. The expected order is deviceCount, deviceRecord to select a device, open, then
 * Play, which refuses steps while nothing is open. Play puts steps in a queue, and a single
 * delivery thread takes them out one at a time and turns each into a handler call. Script and
 * selection, handler, and queue each have a mutex of their own, so a slow handler does not stop
 * others from queueing steps. The process-wide pointers to the current device and script sit under
 * g_kitMutex.
 */
#include "robotpenscript.h"

#include "robotusbwrapper.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <thread>

namespace RobotUsb {

ScriptStep ScriptStep::point(float x, float y, float pressure, int status)
{
    ScriptStep s;
    s.kind = Point;
    s.x = x;
    s.y = y;
    s.pressure = pressure;
    s.status = status;
    return s;
}

ScriptStep ScriptStep::report(std::vector<unsigned char> bytes)
{
    ScriptStep s;
    s.kind = Report;
    s.bytes = std::move(bytes);
    return s;
}

// Point, Status and Notify steps all keep their integer in the status field; kind alone decides
// which handler call receives it.
ScriptStep ScriptStep::deviceStatus(int flag)
{
    ScriptStep s;
    s.kind = Status;
    s.status = flag;
    return s;
}

ScriptStep ScriptStep::notify(int code)
{
    ScriptStep s;
    s.kind = Notify;
    s.status = code;
    return s;
}

ScriptStep ScriptStep::run(std::function<void()> call)
{
    ScriptStep s;
    s.kind = Call;
    s.call = std::move(call);
    return s;
}

void RobotPenScript::addDevice(const ScriptedDevice &device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devices.push_back(device);
}

void RobotPenScript::setDevices(std::vector<ScriptedDevice> devices)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devices = std::move(devices);
}

// Returns a copy, so the caller can walk it while another thread changes the script.
std::vector<ScriptedDevice> RobotPenScript::devices() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_devices;
}

std::vector<std::string> RobotPenScript::calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

void RobotPenScript::logCall(const std::string &call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(call);
}

std::vector<std::vector<unsigned char>> RobotPenScript::fedReports() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reports;
}

// Copies size bytes at once, so the caller's buffer may be reused after the return, but it must
// hold at least that many.
void RobotPenScript::logReport(const unsigned char *report, int size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reports.emplace_back(report, report + size);
}


namespace {

// The scripted device of the process. Callbacks run on its delivery thread, under m_handlerMutex,
// so that a handler that unregisters itself is never called afterwards.
class ScriptedRobotDevice final : public RobotDevice
{
public:
    ScriptedRobotDevice() : m_thread([this] { deliverLoop(); }) {}

    ~ScriptedRobotDevice() override;

    // The flag is set under m_queueMutex so that the loop cannot miss it between testing its
    // condition and going to sleep. A step being delivered is finished first; those still queued
    // are dropped. The joinable test makes a second call harmless.
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            m_stopping = true;
        }
        m_queueCv.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // Leaves the device closed with nothing selected, so the program has to call deviceRecord and
    // open again before steps are accepted.
    void setScript(std::shared_ptr<RobotPenScript> script)
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_script = std::move(script);
        m_open = false;
        m_selected = -1;
    }

    void registerHandler(int slot, IRobotEventHandler *handler) override
    {
        if (slot != 0)
            return;
        // Waits for a delivery in progress to end, so once this returns the previous handler gets
        // no more calls.
        std::lock_guard<std::mutex> lock(m_handlerMutex);
        m_handler = handler;
    }

    int deviceCount() override
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Takes a snapshot: indexes passed to deviceRecord refer to this list until the next
        // count, even if the script's devices change in between.
        m_listed = m_script ? m_script->devices() : std::vector<ScriptedDevice>{};
        return int(m_listed.size());
    }

    bool deviceRecord(int index, unsigned char *record) override
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (!record || index < 0 || index >= int(m_listed.size()))
            return false;
        std::memset(record, 0, kDeviceRecordSize);
        const ScriptedDevice &d = m_listed[size_t(index)];
        // Keeps one byte free before the model id. With the record zeroed above, a name that is
        // too long is cut but still ends in a zero.
        const size_t room = kModelIdOffset - kDeviceNameOffset - 1;
        std::memcpy(record + kDeviceNameOffset, d.name.data(), std::min(room, d.name.size()));
        // Low byte first: a model id of 0x1234 is stored as 0x34, 0x12.
        record[kModelIdOffset] = uint8_t(d.modelId & 0xff);
        record[kModelIdOffset + 1] = uint8_t(d.modelId >> 8);
        // The record names the device that later calls address.
        m_selected = index;
        return true;
    }

    void setDeviceType(int type) override { log("type " + std::to_string(type)); }
    int deviceWidth() override
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        const ScriptedDevice *d = selectedLocked();
        return d ? d->width : 0;
    }
    int deviceHeight() override
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        const ScriptedDevice *d = selectedLocked();
        return d ? d->height : 0;
    }
    void setFloatSetting(float value) override { log("float " + trimmed(value)); }
    void setByteSetting(uint8_t value) override { log("byte " + std::to_string(value)); }
    void setIntSetting(int value) override { log("int " + std::to_string(value)); }
    void setOutputSize(int width, int height) override
    {
        log("output " + std::to_string(width) + "x" + std::to_string(height));
    }

    int open() override
    {
        // Logged before the lock is taken, because log() locks m_stateMutex itself and a
        // std::mutex cannot be locked twice by one thread.
        log("open");
        std::lock_guard<std::mutex> lock(m_stateMutex);
        const ScriptedDevice *d = selectedLocked();
        if (!d)
            return -1;
        // A scripted failure is handed back unchanged and leaves m_open false, so play() refuses
        // steps afterwards.
        if (d->openResult != 0)
            return d->openResult;
        m_open = true;
        return 0;
    }

    void command(int code) override { log("command " + std::to_string(code)); }

    void close() override
    {
        log("close");
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            m_open = false;
        }
        // Drops the steps not yet started. One that the delivery thread has already taken out of
        // the queue still reaches the handler.
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.clear();
    }

    void feedReport(const unsigned char *report) override
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (m_script && report)
            m_script->logReport(report, kReportSize);
    }

    // All the steps are queued under one lock, so two callers cannot interleave theirs.
    bool play(std::vector<ScriptStep> steps)
    {
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            if (!m_open)
                return false;
        }
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            for (auto &s : steps)
                m_queue.push_back(std::move(s));
        }
        m_queueCv.notify_all();
        return true;
    }

    void waitPlayed()
    {
        std::unique_lock<std::mutex> lock(m_queueMutex);
        // An empty queue is not enough: the loop removes a step before delivering it, and m_busy
        // covers that time. For the same reason a scripted call must not wait here, as its own
        // step would keep m_busy true.
        m_idleCv.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    }

private:
    // std::to_string writes six decimals, so 0.5 gives "0.500000" and is cut to "0.5". 10 gives
    // "10.000000", then "10." and finally "10"; the point stops the search before the zero of the
    // ten.
    static std::string trimmed(float v)
    {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.')
            s.pop_back();
        return s;
    }

    // Callers must not hold m_stateMutex. Without a script the call goes unrecorded.
    void log(const std::string &call)
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (m_script)
            m_script->logCall(call);
    }

    // The caller must hold m_stateMutex for as long as it uses the pointer, since deviceCount
    // replaces the list it points into. The result is null before any selection and when a newer
    // list is too short for the index.
    const ScriptedDevice *selectedLocked() const
    {
        if (m_selected < 0 || m_selected >= int(m_listed.size()))
            return nullptr;
        return &m_listed[size_t(m_selected)];
    }

    void deliver(const ScriptStep &step)
    {
        std::lock_guard<std::mutex> lock(m_handlerMutex);
        // Calls run even when no handler is registered. They run with m_handlerMutex held, so they
        // must not register a handler themselves.
        if (step.kind == ScriptStep::Call) {
            if (step.call)
                step.call();
            return;
        }
        // Without a handler the step is lost, not kept for a later one.
        if (!m_handler)
            return;
        switch (step.kind) {
        case ScriptStep::Point:
            m_handler->onPoint(step.x, step.y, step.pressure, 0, step.status);
            break;
        case ScriptStep::Report: {
            // The handler gets a full kReportSize bytes whatever was scripted: a shorter report is
            // padded with zeros, a longer one cut. The buffer lives only for the duration of the
            // call.
            unsigned char report[kReportSize] = {};
            std::memcpy(report, step.bytes.data(), std::min<size_t>(kReportSize, step.bytes.size()));
            m_handler->onReport(report);
            break;
        }
        case ScriptStep::Status:
            m_handler->onDeviceStatus(step.status, 0);
            break;
        case ScriptStep::Notify:
            m_handler->onNotify(step.status);
            break;
        case ScriptStep::Call:
            break;
        }
    }

    void deliverLoop()
    {
        std::unique_lock<std::mutex> lock(m_queueMutex);
        for (;;) {
            // Stopping is tested before the queue, so it wins over steps still waiting.
            m_queueCv.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                break;
            ScriptStep step = std::move(m_queue.front());
            m_queue.pop_front();
            // Set before the unlock; otherwise waitPlayed could see an empty queue while this step
            // is still undelivered.
            m_busy = true;
            // Delivery runs without m_queueMutex so that a handler or scripted call can queue
            // further steps.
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

    std::mutex m_stateMutex;
    std::shared_ptr<RobotPenScript> m_script;
    std::vector<ScriptedDevice> m_listed;
    int m_selected = -1;
    bool m_open = false;

    std::mutex m_handlerMutex;
    IRobotEventHandler *m_handler = nullptr;

    std::mutex m_queueMutex;
    std::condition_variable m_queueCv;
    std::condition_variable m_idleCv;
    std::deque<ScriptStep> m_queue;
    bool m_busy = false;
    bool m_stopping = false;
    // Declared last so that the mutexes, conditions and flags used by deliverLoop are constructed
    // before the thread starts.
    std::thread m_thread;
};

// Taken before a device's state and queue mutexes. Nothing that holds it takes m_handlerMutex,
// which lets a scripted call use Play while that one is held.
std::mutex g_kitMutex;
// Only observes the device made last; the destructor resets it if it still points there.
ScriptedRobotDevice *g_device = nullptr;
std::shared_ptr<RobotPenScript> g_script;

RobotDevice *makeScriptedDevice()
{
    std::lock_guard<std::mutex> lock(g_kitMutex);
    g_device = new ScriptedRobotDevice;
    g_device->setScript(g_script);
    return g_device;
}

} // namespace

ScriptedRobotDevice::~ScriptedRobotDevice()
{
    {
        std::lock_guard<std::mutex> lock(g_kitMutex);
        if (g_device == this)
            g_device = nullptr;
    }
    // Called after g_kitMutex is released: the thread being joined may be running a scripted call
    // that needs that mutex for Play.
    stop();
}

void InstallScript(std::shared_ptr<RobotPenScript> script)
{
    SetDeviceMaker(&makeScriptedDevice);
    std::lock_guard<std::mutex> lock(g_kitMutex);
    // Kept for devices made later, while one that exists switches at once; both share the same
    // script object.
    g_script = script;
    if (g_device)
        g_device->setScript(std::move(script));
}

bool Play(std::vector<ScriptStep> steps)
{
    // Held through play(), so a device being destroyed waits in its destructor until the steps are
    // queued.
    std::lock_guard<std::mutex> lock(g_kitMutex);
    return g_device && g_device->play(std::move(steps));
}

void WaitPlayed()
{
    ScriptedRobotDevice *device = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_kitMutex);
        device = g_device;
    }
    // Waits without g_kitMutex, since a step that calls Play would otherwise block and the queue
    // would never drain.
    if (device)
        device->waitPlayed();
}

} // namespace RobotUsb
