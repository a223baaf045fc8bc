/*
 * Answers device questions from tables in memory and produces camera pictures by computation.
 * Volume, selection and the tests depend on the kind having a device listed, and current() decides
 * which one counts as in use. The stored sink doubles as the camera's open flag: openCamera sets
 * it, closeCamera clears it, and the opening shot, the ticker and manual pushes all go through
 * pushFrame, which checks it.
 */
#include "scripteddevicebackend.h"

#include <algorithm>

namespace zedur {

ScriptedDeviceBackend::ScriptedDeviceBackend()
{
    // The ticker is a member, so this connection ends with the backend and needs no context
    // object.
    QObject::connect(&m_ticker, &QTimer::timeout, [this] { pushFrame(); });
}

ScriptedDeviceBackend::~ScriptedDeviceBackend() { closeCamera(); }

void ScriptedDeviceBackend::setDevices(DeviceKind kind, const QStringList &names)
{
    QStringList listed;
    for (const QString &name : names) {
        if (!name.trimmed().isEmpty())
            listed << name;
    }
    m_devices[int(kind)] = listed;
    // Only the first list sets a volume; replacing the list later keeps the level set before.
    if (!m_volumes.contains(int(kind)))
        m_volumes[int(kind)] = 128;
}

void ScriptedDeviceBackend::setInUse(DeviceKind kind, const QString &name) { m_inUse[int(kind)] = name; }

// An interval set while the camera is closed is only stored, and openCamera starts the ticker with
// it. Zero has to stop the ticker, because a QTimer started with zero fires on every pass of the
// event loop.
void ScriptedDeviceBackend::setFrameInterval(int ms)
{
    m_ticker.setInterval(ms);
    if (ms > 0 && m_sink)
        m_ticker.start();
    else if (ms <= 0)
        m_ticker.stop();
}

QStringList ScriptedDeviceBackend::devices(DeviceKind kind) { return m_devices.value(int(kind)); }

QString ScriptedDeviceBackend::current(DeviceKind kind)
{
    const QStringList listed = m_devices.value(int(kind));
    // A selection wins over the system's choice, but only while it is listed. With A and C listed,
    // B selected and C in use, the answer is C; list B again and it is B, as the selection is
    // kept.
    for (const QString &name : {m_selected.value(int(kind)), m_inUse.value(int(kind))}) {
        if (listed.contains(name))
            return name;
    }
    return listed.value(0);
}

bool ScriptedDeviceBackend::select(DeviceKind kind, const QString &name)
{
    if (!m_devices.value(int(kind)).contains(name))
        return false;
    m_selected[int(kind)] = name;
    ++m_selectCount;
    return true;
}

int ScriptedDeviceBackend::volume(DeviceKind kind)
{
    return m_devices.value(int(kind)).isEmpty() ? -1 : m_volumes.value(int(kind), 128);
}

bool ScriptedDeviceBackend::setVolume(DeviceKind kind, int volume)
{
    if (m_devices.value(int(kind)).isEmpty())
        return false;
    m_volumes[int(kind)] = volume;
    return true;
}

std::optional<quint16> ScriptedDeviceBackend::micLevel()
{
    if (!m_micTest)
        return std::nullopt;
    return m_micLevel;
}

bool ScriptedDeviceBackend::startMicTest()
{
    if (!m_micTestOk || current(DeviceKind::Mic).isEmpty())
        return false;
    m_micTest = true;
    return true;
}

void ScriptedDeviceBackend::stopMicTest() { m_micTest = false; }

bool ScriptedDeviceBackend::startSpeakerTest(const QString &file)
{
    if (!m_speakerTestOk || current(DeviceKind::Speaker).isEmpty())
        return false;
    m_speakerFile = file;
    return true;
}

void ScriptedDeviceBackend::stopSpeakerTest() { m_speakerFile.clear(); }

bool ScriptedDeviceBackend::openCamera(int width, int height, FrameSink sink)
{
    if (!m_cameraOk || !sink || current(DeviceKind::Camera).isEmpty() || width <= 0 || height <= 0)
        return false;
    m_width = width;
    m_height = height;
    m_y.assign(size_t(width) * size_t(height), 0);
    // Each chroma plane has half the size, rounded up, so odd sizes keep their last column and
    // row: 5x3 needs 3x2, or 6 bytes.
    const size_t chroma = size_t((width + 1) / 2) * size_t((height + 1) / 2);
    m_u.assign(chroma, 90);
    m_v.assign(chroma, 240);
    m_sink = std::move(sink);
    m_frame = 0;
    // After the caller had the chance to hang up its filters, as a real camera's first picture.
    QTimer::singleShot(0, &m_ticker, [this] { pushFrame(); });
    if (m_ticker.interval() > 0)
        m_ticker.start();
    return true;
}

void ScriptedDeviceBackend::closeCamera()
{
    m_ticker.stop();
    m_sink = nullptr;
}

// The shot queued by openCamera can fire after closeCamera; without this check it would call an
// empty sink.
void ScriptedDeviceBackend::pushFrame()
{
    if (m_sink)
        sendFrame();
}

void ScriptedDeviceBackend::sendFrame()
{
    // Red (as BT.601 puts it) with a white bar 16 pixels wide.
    const int bar = (m_frame * 8) % m_width;
    // The bar moves 8 pixels a picture and wraps at the width: at 320 wide, picture 39 starts it
    // at 312, cut to 8 pixels by the min below, and picture 40 starts again at 0.
    for (int row = 0; row < m_height; ++row) {
        unsigned char *line = m_y.data() + size_t(row) * size_t(m_width);
        std::fill(line, line + m_width, 81);
        std::fill(line + bar, line + std::min(m_width, bar + 16), 235);
    }
    const int chromaWidth = (m_width + 1) / 2;
    for (int row = 0; row < (m_height + 1) / 2; ++row) {
        const size_t at = size_t(row) * size_t(chromaWidth);
        std::fill(m_u.begin() + at, m_u.begin() + at + chromaWidth, 90);
        std::fill(m_v.begin() + at, m_v.begin() + at + chromaWidth, 240);
        // The same bar in half-width chroma, where 128 means no colour: a bar at 312 covers 156 up
        // to 160.
        std::fill(m_u.begin() + at + bar / 2, m_u.begin() + at + std::min(chromaWidth, (bar + 16) / 2), 128);
        std::fill(m_v.begin() + at + bar / 2, m_v.begin() + at + std::min(chromaWidth, (bar + 16) / 2), 128);
    }
    MultiSdk::VideoFrame frame;
    // The frame only points into the member planes, which the next picture overwrites.
    frame.y = m_y.data();
    frame.u = m_u.data();
    frame.v = m_v.data();
    frame.width = m_width;
    frame.height = m_height;
    frame.stride_y = m_width;
    frame.stride_u = chromaWidth;
    frame.stride_v = chromaWidth;
    // Counted before the sink runs, so framesSent already includes the picture the sink is
    // handling.
    ++m_frame;
    m_sink(frame);
}

} // namespace zedur
