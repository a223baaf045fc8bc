#pragma once

// The USB pen driver library as the program calls it. Without pen hardware no device is listed
// and open fails; a driver of its own (a test kit's scripted pens) can be installed with
// SetDeviceMaker.

#include <cstdint>

namespace RobotUsb {

constexpr int kDeviceRecordSize = 524;
constexpr int kDeviceNameOffset = 260;
constexpr int kModelIdOffset = 522;
// Every raw report handed to a handler is this long; bytes the pen did not send are zero.
constexpr int kReportSize = 64;

class IRobotEventHandler
{
public:
    virtual ~IRobotEventHandler() = default;
    virtual void onDeviceStatus(int flag, int detail) { (void)flag; (void)detail; }
    virtual void onDeviceInfo(const unsigned char *record) { (void)record; }
    virtual void onNotify(int code) { (void)code; }
    virtual void onReport(const unsigned char *report) { (void)report; }
    virtual void onPoint(float x, float y, float pressure, int reserved, int status)
    {
        (void)x; (void)y; (void)pressure; (void)reserved; (void)status;
    }
    virtual void onBattery(int percent) { (void)percent; }
    virtual void onKey(int key) { (void)key; }
};

class RobotDevice
{
public:
    virtual ~RobotDevice() = default;
    virtual void registerHandler(int slot, IRobotEventHandler *handler) = 0;
    virtual int deviceCount() = 0;
    // Fills kDeviceRecordSize bytes; false for an index that is not listed.
    virtual bool deviceRecord(int index, unsigned char *record) = 0;
    virtual void setDeviceType(int type) = 0;
    virtual int deviceWidth() = 0;
    virtual int deviceHeight() = 0;
    virtual void setFloatSetting(float value) = 0;
    virtual void setByteSetting(uint8_t value) = 0;
    virtual void setIntSetting(int value) = 0;
    virtual void setOutputSize(int width, int height) = 0;
    // 0 on success.
    virtual int open() = 0;
    virtual void command(int code) = 0;
    virtual void close() = 0;
    // Takes kReportSize bytes.
    virtual void feedReport(const unsigned char *report) = 0;
};

// Reference counted: every GetInstance is matched by one DestroyInstance.
RobotDevice *GetInstance();
void DestroyInstance();

// Makes the device of the next GetInstance that finds none; null for no pen hardware.
using DeviceMaker = RobotDevice *(*)();
void SetDeviceMaker(DeviceMaker maker);

} // namespace RobotUsb
