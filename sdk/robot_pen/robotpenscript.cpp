/*
 * Builds the steps of a scripted pen and keeps the script's shared record of devices, calls and
 * reports. Each ScriptStep factory sets the kind and the fields that go with it. RobotPenScript
 * guards its lists with one mutex, and the getters return copies, so a caller can walk a list
 * while other threads add to it.
 */
#include "robotpenscript.h"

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

// The flag travels in status, which point uses for its own status and notify for its code, so kind
// decides how the field is to be read.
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

void RobotPenScript::logReport(const unsigned char *report, int size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Copies size bytes, so the caller may reuse its buffer afterwards.
    m_reports.emplace_back(report, report + size);
}

} // namespace RobotUsb
