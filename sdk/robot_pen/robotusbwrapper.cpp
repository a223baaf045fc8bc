/*
 * Hands out one shared RobotDevice, made when GetInstance finds none and deleted when
 * DestroyInstance gives back the last reference. Unless a maker was installed with SetDeviceMaker,
 * it is a device that lists nothing and fails to open. One mutex guards the pointer, the count and
 * the maker.
 */
#include "robotusbwrapper.h"

#include <mutex>
#include <utility>

namespace RobotUsb {

namespace {

// No pen driver exists on this platform: nothing is listed and nothing opens.
class NoRobotDevice final : public RobotDevice
{
public:
    void registerHandler(int, IRobotEventHandler *) override {}
    int deviceCount() override { return 0; }
    bool deviceRecord(int, unsigned char *) override { return false; }
    void setDeviceType(int) override {}
    int deviceWidth() override { return 0; }
    int deviceHeight() override { return 0; }
    void setFloatSetting(float) override {}
    void setByteSetting(uint8_t) override {}
    void setIntSetting(int) override {}
    void setOutputSize(int, int) override {}
    int open() override { return -1; }
    void command(int) override {}
    void close() override {}
    void feedReport(const unsigned char *) override {}
};

std::mutex g_instanceMutex;
RobotDevice *g_instance = nullptr;
int g_instanceRefs = 0;
DeviceMaker g_maker = nullptr;

} // namespace

RobotDevice *GetInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // The maker runs with the mutex held, so it must not call any of these three functions itself.
    if (!g_instance)
        g_instance = g_maker ? g_maker() : new NoRobotDevice;
    ++g_instanceRefs;
    return g_instance;
}

void DestroyInstance()
{
    RobotDevice *doomed = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        if (g_instanceRefs == 0)
            return;
        if (--g_instanceRefs == 0)
            std::swap(doomed, g_instance);
    }
    // Deleted after the lock is released, so a destructor that calls these functions does not
    // deadlock.
    delete doomed;
}

void SetDeviceMaker(DeviceMaker maker)
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // A device that already exists stays in use; the new maker counts from the next creation.
    g_maker = maker;
}

} // namespace RobotUsb
