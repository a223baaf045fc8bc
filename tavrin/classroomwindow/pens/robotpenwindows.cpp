/*
 * Drives a pen through the shared RobotUsb device and turns its callbacks into listener calls.
 * refreshDevices() builds the list that connect() indexes, so it has to run first; connect() then
 * works out the scale and offsets that place pen coordinates on the board. onPoint() produces
 * down, move and up, while onReport() feeds raw reports back to the device and produces hover
 * moves. Both use the same last-point fields, which are cleared whenever the pen goes down or up.
 */
#include "robotpenwindows.h"

#include "irobotpenenginelistener.h"
#include "pendata.h"
#include "robotpenmodels.h"
#include "robotpenreport.h"
#include "wyxlog.h"

#include <QDateTime>

#include <cmath>
#include <cstring>
#include <mutex>

namespace KX {

namespace {

// Exact repeats are dropped whichever pen object hears them.
struct LastSample
{
    int x = 0;
    int y = 0;
    int status = 0;
};
// Guards g_lastSample, which is shared by all pen objects.
std::mutex g_lastSampleMutex;
LastSample g_lastSample;

constexpr double kBoardWidth = 19200;
constexpr double kBoardHeight = 10800;

} // namespace

RobotPenWindows::RobotPenWindows() : m_device(RobotUsb::GetInstance())
{
    // Without a device the object still exists, but it lists and connects nothing.
    if (m_device)
        m_device->registerHandler(0, this);
}

RobotPenWindows::~RobotPenWindows()
{
    if (m_device) {
        // The device may outlive us when another pen object holds it.
        m_device->registerHandler(0, nullptr);
        RobotUsb::DestroyInstance();
    }
}

void RobotPenWindows::setListener(IRobotPenEngineListener *listener) { m_listener = listener; }

void RobotPenWindows::setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

// A replacement clock has to count in milliseconds, because the move and hover limits do.
qint64 RobotPenWindows::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

RobotPenWindows::DeviceRecord RobotPenWindows::readRecord(const unsigned char *record)
{
    DeviceRecord r;
    // A name without its NUL ends where the model id begins.
    const char *name = reinterpret_cast<const char *>(record + RobotUsb::kDeviceNameOffset);
    const size_t room = RobotUsb::kModelIdOffset - RobotUsb::kDeviceNameOffset;
    r.name.assign(name, strnlen(name, room));
    RobotPenModels::modelIdOf(record, RobotUsb::kDeviceRecordSize, &r.modelId);
    return r;
}

void RobotPenWindows::refreshDevices()
{
    m_devices.clear();
    if (!m_device)
        return;
    const int n = m_device->deviceCount();
    for (int i = 0; i < n; ++i) {
        unsigned char record[RobotUsb::kDeviceRecordSize] = {};
        if (!m_device->deviceRecord(i, record))
            continue;
        DeviceRecord r = readRecord(record);
        // Skipped records make list positions differ from driver numbers: if the driver's devices
        // 0 and 2 are supported, list index 1 has driverIndex 2.
        r.driverIndex = i;
        if (RobotPenModels::isSupported(r.modelId))
            m_devices.push_back(std::move(r));
    }
}

void RobotPenWindows::deviceNames(std::vector<std::string> &names)
{
    // The names are appended in list order, so their positions match the index for connect() when
    // the caller passes an empty vector.
    refreshDevices();
    for (const DeviceRecord &r : m_devices)
        names.push_back(r.name);
}

bool RobotPenWindows::connect(int index)
{
    // index counts within the list of the last refreshDevices(), not the driver's own numbering.
    if (!m_device || index < 0 || index >= int(m_devices.size()))
        return false;
    const DeviceRecord &record = m_devices[size_t(index)];
    const int type = RobotPenModels::deviceType(record.modelId);
    if (type < 0)
        return false;
    // The driver addresses the device whose record was read last.
    unsigned char raw[RobotUsb::kDeviceRecordSize] = {};
    if (!m_device->deviceRecord(record.driverIndex, raw))
        return false;

    m_device->setDeviceType(type);
    const int width = m_device->deviceWidth();
    const int height = m_device->deviceHeight();
    // A zero height would divide by zero below, and a zero width would make the aspect 0 and break
    // the mapped height.
    if (width <= 0 || height <= 0) {
        LOG_WARNING(QStringLiteral("robot pen reports no area: %1x%2").arg(width).arg(height));
        return false;
    }
    const double aspect = double(width) / double(height);
    // The mapped area keeps the pen's proportions and covers the whole board, so one side may
    // stick out evenly at both ends. An area of 20000 x 10000 has aspect 2 and becomes 21600 x
    // 10800 with offset (19200 - 21600) / 2 = -1200.
    if (aspect > kBoardWidth / kBoardHeight) {
        m_mappedHeight = int(kBoardHeight);
        m_mappedWidth = int(aspect * kBoardHeight);
        m_offsetX = (int(kBoardWidth) - m_mappedWidth) / 2;
        m_offsetY = 0;
    } else {
        // An aspect of 1.6 becomes 19200 x 12000, with a vertical offset of -600.
        m_mappedWidth = int(kBoardWidth);
        m_mappedHeight = int(kBoardWidth / aspect);
        m_offsetX = 0;
        m_offsetY = (int(kBoardHeight) - m_mappedHeight) / 2;
    }
    m_scaleX = double(m_mappedWidth) / width;
    m_scaleY = double(m_mappedHeight) / height;

    m_device->setFloatSetting(m_floatSetting);
    m_device->setByteSetting(m_byteSetting);
    m_device->setIntSetting(0);
    m_device->setOutputSize(m_mappedWidth, m_mappedHeight);
    m_device->setIntSetting(180);
    const int result = m_device->open();
    if (result == 0) {
        m_device->command(19);
        m_connected = true;
        if (IRobotPenEngineListener *l = m_listener)
            l->onRobotPenConnected(record.name);
    } else {
        LOG_WARNING(QStringLiteral("robot pen open failed: %1").arg(result));
    }
    return m_connected;
}

void RobotPenWindows::disconnect()
{
    if (!m_device)
        return;
    m_device->close();
    m_connected = false;
}

// -1 means that there is no previous point: the next sample then just sets the start, and no
// segment joins two strokes.
void RobotPenWindows::clearLastPoint()
{
    m_lastX = -1;
    m_lastY = -1;
}

void RobotPenWindows::onDeviceStatus(int flag, int)
{
    if (IRobotPenEngineListener *l = m_listener)
        l->onRobotPenChanged(flag ? 2 : 1);
}

void RobotPenWindows::onDeviceInfo(const unsigned char *) {}

void RobotPenWindows::onNotify(int code)
{
    if (IRobotPenEngineListener *l = m_listener)
        l->onRobotPenNotify(code);
}

void RobotPenWindows::onPoint(float x, float y, float pressure, int, int status)
{
    {
        // The lock covers the comparison and the store and is released before any listener call.
        // Coordinates are compared as whole numbers, so 10.2 and 10.9 count as equal.
        std::lock_guard<std::mutex> lock(g_lastSampleMutex);
        if (int(x) == g_lastSample.x && int(y) == g_lastSample.y && status == g_lastSample.status)
            return;
        g_lastSample = {int(x), int(y), status};
    }
    IRobotPenEngineListener *l = m_listener;
    const float ox = float(m_offsetX);
    const float oy = float(m_offsetY);
    if (pressure > 0) {
        // The first pressed sample reports the pen down, the second sets the start of the stroke,
        // and segments can go out from the third on.
        if (!m_penDown) {
            m_penDown = true;
            m_forwardReports = true;
            // Hovering leaves raw report coordinates in the last point, while strokes store the
            // units of onPoint(); mixing them would draw a false first segment.
            clearLastPoint();
            if (l)
                l->onRobotPenDown(int(ox + x), int(oy + y));
            return;
        }
        if (m_lastX == -1 || m_lastY == -1) {
            m_lastX = x;
            m_lastY = y;
            return;
        }
        // The comparison is with the end of the last segment sent, so slow movement adds up until
        // it reaches a full unit.
        if (std::abs(x - float(m_lastX)) < 1.0f && std::abs(y - float(m_lastY)) < 1.0f)
            return;
        const qint64 t = now();
        // After a move at 100 ms, a point at 101 is dropped and one at 102 passes. The last point
        // is kept, so the next segment still joins on.
        if (t - m_lastMoveTime <= 1)
            return;
        m_lastMoveTime = t;
        PenData data;
        data.status = 1;
        data.x1 = m_offsetX + m_lastX;
        data.y1 = m_offsetY + m_lastY;
        data.x2 = m_offsetX + double(x);
        data.y2 = m_offsetY + double(y);
        data.pressure = pressure;
        // data lives on this stack frame, so a listener that posts it to another thread has to
        // copy it.
        if (l)
            l->onRobotPenMove(&data);
        m_lastX = x;
        m_lastY = y;
    } else if (m_penDown) {
        // A sample without pressure ends a stroke that is under way; with the pen already up it
        // has no effect.
        m_penDown = false;
        m_forwardReports = false;
        clearLastPoint();
        if (l)
            l->onRobotPenUp(int(ox + x), int(oy + y));
    }
}

void RobotPenWindows::onReport(const unsigned char *report)
{
    const RobotPenReport r = decodeRobotPenReport(report, report ? RobotUsb::kReportSize : 0);
    if (!r.valid)
        return;
    // A run of sync reports is led in by one extra report with the same x and y but zero kind:
    // kinds 16, 17, 17 feed the zeroed copy once, before the first 17.
    if (m_device && r.kind == RobotReportSync && m_lastReportKind != RobotReportSync) {
        unsigned char sync[RobotUsb::kReportSize] = {};
        std::memcpy(sync + 1, report + 1, 4);
        m_device->feedReport(sync);
    }
    if (m_device && (m_forwardReports || r.kind == RobotReportSync))
        m_device->feedReport(report);
    if (r.kind == RobotReportHover && !m_penDown) {
        if (m_lastX == -1 || m_lastY == -1) {
            m_lastX = r.x;
            m_lastY = r.y;
        } else {
            const qint64 t = now();
            // Hover moves need a change of at least one raw unit and a gap of at least 6 ms.
            if ((std::abs(r.x - m_lastX) >= 1 || std::abs(r.y - m_lastY) >= 1) && t - m_lastHoverTime > 5) {
                m_lastHoverTime = t;
                PenData data;
                data.status = 0;
                // Raw values are scaled before the offset is added, unlike in onPoint(): raw 2000
                // at scale 1.08 and offset -1200 gives 2160 - 1200 = 960.
                data.x1 = int(m_lastX * m_scaleX) + m_offsetX;
                data.y1 = int(m_lastY * m_scaleY) + m_offsetY;
                data.x2 = int(r.x * m_scaleX) + m_offsetX;
                data.y2 = int(r.y * m_scaleY) + m_offsetY;
                if (IRobotPenEngineListener *l = m_listener)
                    l->onRobotPenMove(&data);
                m_lastX = r.x;
                m_lastY = r.y;
            }
        }
    }
    m_lastReportKind = r.kind;
}

} // namespace KX
