#pragma once

// Scripted robot pens for tests: the devices they list and what they play once opened. The driver
// plays the steps from a thread of its own, in order, and only to an open device; it reports
// nothing that was not scripted.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace RobotUsb {

struct ScriptedDevice
{
    std::string name;
    uint16_t modelId = 0;
    int width = 0;
    int height = 0;
    int openResult = 0;
};

struct ScriptStep
{
    enum Kind { Point, Report, Status, Notify, Call };
    Kind kind = Point;
    float x = 0, y = 0, pressure = 0;
    int status = 0;
    std::vector<unsigned char> bytes;
    std::function<void()> call;

    static ScriptStep point(float x, float y, float pressure, int status);
    static ScriptStep report(std::vector<unsigned char> bytes);
    static ScriptStep deviceStatus(int flag);
    static ScriptStep notify(int code);
    // Runs on the driver's thread between two deliveries (a test moves its clock there).
    static ScriptStep run(std::function<void()> call);
};

class RobotPenScript
{
public:
    void addDevice(const ScriptedDevice &device);
    // The devices listed from the driver's next count on, as when pens are plugged in or out.
    void setDevices(std::vector<ScriptedDevice> devices);
    std::vector<ScriptedDevice> devices() const;

    // What the program handed the driver, one line a call ("type 13", "output 19200x10800", ...).
    std::vector<std::string> calls() const;
    void logCall(const std::string &call);
    // Raw reports the program fed back, each kReportSize bytes.
    std::vector<std::vector<unsigned char>> fedReports() const;
    void logReport(const unsigned char *report, int size);

private:
    mutable std::mutex m_mutex;
    std::vector<ScriptedDevice> m_devices;
    std::vector<std::string> m_calls;
    std::vector<std::vector<unsigned char>> m_reports;
};

// Installs the scripted driver with this script; null removes the script: no devices again.
void InstallScript(std::shared_ptr<RobotPenScript> script);
// Queues steps for the open device; false when none is open.
bool Play(std::vector<ScriptStep> steps);
// Blocks until every queued step was delivered.
void WaitPlayed();

} // namespace RobotUsb
