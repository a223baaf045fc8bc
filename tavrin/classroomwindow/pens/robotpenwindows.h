/*
 * Stands between the code that drives the pen through the RobotPen overrides and the USB driver,
 * which calls back through the IRobotEventHandler overrides. Device records arrive as plain bytes
 * that readRecord turns into DeviceRecord values, and the state kept between calls holds the last
 * position, its times, the scale and the offsets. The listener pointer and the connected flag are
 * atomic, so different threads may read and write them; the other fields have no such protection.
 */
#pragma once

#include "robotpen.h"
#include "robotusbwrapper.h"

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace KX {

// The robot pen over the USB pen driver: lists the supported devices, connects one, maps its area
// into the 19200 x 10800 board space and thins its samples before they reach the listener.
class RobotPenWindows : public RobotPen, public RobotUsb::IRobotEventHandler
{
public:
    struct DeviceRecord
    {
        std::string name;
        quint16 modelId = 0;
        // -1 can be no position in a list, so a record that was never filled in cannot pass for
        // the first device.
        int driverIndex = -1;
    };

    RobotPenWindows();
    ~RobotPenWindows() override;
    RobotPenWindows(const RobotPenWindows &) = delete;
    RobotPenWindows &operator=(const RobotPenWindows &) = delete;

    void setListener(IRobotPenEngineListener *listener) override;
    void refreshDevices() override;
    void deviceNames(std::vector<std::string> &names) override;
    bool connect(int index) override;
    void disconnect() override;

    bool isConnected() const { return m_connected; }
    int mappedWidth() const { return m_mappedWidth; }
    int mappedHeight() const { return m_mappedHeight; }
    int offsetX() const { return m_offsetX; }
    int offsetY() const { return m_offsetY; }
    // Milliseconds since the epoch; tests drive their own.
    void setClock(std::function<qint64()> clock);

    void onDeviceStatus(int flag, int detail) override;
    void onDeviceInfo(const unsigned char *record) override;
    void onNotify(int code) override;
    void onReport(const unsigned char *report) override;
    void onPoint(float x, float y, float pressure, int reserved, int status) override;

private:
    static DeviceRecord readRecord(const unsigned char *record);
    qint64 now() const;
    void clearLastPoint();

    RobotUsb::RobotDevice *m_device = nullptr;
    std::atomic<IRobotPenEngineListener *> m_listener{nullptr};
    std::vector<DeviceRecord> m_devices;
    std::atomic<bool> m_connected{false};
    bool m_penDown = false;
    float m_floatSetting = 1.0f;
    quint8 m_byteSetting = 1;
    int m_mappedWidth = 19200;
    int m_mappedHeight = 10800;
    int m_offsetX = 0;
    int m_offsetY = 0;
    bool m_forwardReports = false;
    int m_lastReportKind = 0;
    double m_lastX = -1;
    double m_lastY = -1;
    qint64 m_lastMoveTime = 0;
    qint64 m_lastHoverTime = 0;
    double m_scaleX = 1;
    double m_scaleY = 1;
    // Empty until setClock gives one. Calling an empty std::function throws
    // std::bad_function_call, so it has to be tested before use.
    std::function<qint64()> m_clock;
};

} // namespace KX
