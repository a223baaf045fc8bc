/*
 * Wraps a DeviceBackend for callers that pass plain integers, char buffers and lengths, with -1 as
 * the sign of failure. Flags remember which tests and camera were started here, so a stop without
 * a running start fails and does not reach the backend. Camera pictures come back through
 * onPicture, which smooths and mirrors them when asked before the sink gets them. Device names
 * cross as UTF-8 of at most 127 bytes, and select compares against names cut the same way.
 */
#include "zonedevices.h"

#include "roomhub.h"
#include "systemdevicebackend.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace zedur {

namespace {
constexpr int kNameBuffer = 128;
constexpr int kMaxCameraSide = 4096;
} // namespace

ZoneDevices::ZoneDevices(PictureSink sink) : m_sink(std::move(sink)), m_backend(std::make_shared<SystemDeviceBackend>())
{
}

ZoneDevices::~ZoneDevices()
{
    // The backend is shared and may outlive this object, while the sink it was given holds this;
    // the camera must be closed before the object goes.
    closeCamera();
    stopMicTest();
    stopSpeakerTest();
}

void ZoneDevices::setBackend(std::shared_ptr<DeviceBackend> backend)
{
    // Whatever was started on the old backend is ended there before it is replaced; a null backend
    // brings back the system's devices.
    closeCamera();
    stopMicTest();
    stopSpeakerTest();
    m_backend = backend ? std::move(backend) : std::make_shared<SystemDeviceBackend>();
}

QByteArray ZoneDevices::fitName(const QString &name)
{
    QByteArray bytes = name.toUtf8();
    if (bytes.size() < kNameBuffer)
        return bytes;
    // One byte is left for the terminator. With 126 ASCII bytes before a 3-byte character, byte
    // 127 is a continuation byte, so end steps back to 126 and the whole character is left out.
    int end = kNameBuffer - 1;
    // Back to the first byte of the character that does not fit.
    while (end > 0 && (static_cast<unsigned char>(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    return bytes.left(end);
}

int ZoneDevices::count(DeviceKind kind) { return m_backend->devices(kind).size(); }

int ZoneDevices::name(DeviceKind kind, int index, char buffer[128])
{
    if (!buffer)
        return -1;
    QString found;
    if (index == -1) {
        found = m_backend->current(kind);
    } else if (index >= 0) {
        found = m_backend->devices(kind).value(index);
    }
    if (found.isEmpty())
        return -1;
    const QByteArray bytes = fitName(found);
    // Clearing the whole buffer also supplies the terminator, since fitName returns at most 127
    // bytes.
    std::memset(buffer, 0, kNameBuffer);
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
    return 0;
}

int ZoneDevices::select(DeviceKind kind, const char *name, int length)
{
    if (!name || length <= 0 || length >= kNameBuffer)
        return -1;
    const QByteArray wanted(name, length);
    for (const QString &device : m_backend->devices(kind)) {
        // The backend gets the full name, not the cut one that was asked for; among names that are
        // equal when cut, the first listed is taken.
        if (fitName(device) == wanted)
            return m_backend->select(kind, device) ? 0 : -1;
    }
    return -1;
}

int ZoneDevices::currentIndex(DeviceKind kind)
{
    const QString in = m_backend->current(kind);
    return in.isEmpty() ? -1 : m_backend->devices(kind).indexOf(in);
}

int ZoneDevices::volume(DeviceKind kind) { return m_backend->volume(kind); }

int ZoneDevices::setVolume(DeviceKind kind, int volume)
{
    if (volume < 0 || volume > 255)
        return -1;
    return m_backend->setVolume(kind, volume) ? 0 : -1;
}

std::optional<quint16> ZoneDevices::micLevel() { return m_micTest ? m_backend->micLevel() : std::nullopt; }

int ZoneDevices::startMicTest()
{
    if (m_micTest)
        m_backend->stopMicTest();
    m_micTest = m_backend->startMicTest();
    return m_micTest ? 0 : -1;
}

int ZoneDevices::stopMicTest()
{
    if (!m_micTest)
        return -1;
    m_backend->stopMicTest();
    m_micTest = false;
    return 0;
}

int ZoneDevices::startSpeakerTest(const char *file)
{
    if (!file || !*file)
        return -1;
    if (m_speakerTest)
        m_backend->stopSpeakerTest();
    // The flag stays set after the sound has played out, so a later stopSpeakerTest still returns
    // 0.
    m_speakerTest = m_backend->startSpeakerTest(QString::fromUtf8(file));
    return m_speakerTest ? 0 : -1;
}

int ZoneDevices::stopSpeakerTest()
{
    if (!m_speakerTest)
        return -1;
    m_backend->stopSpeakerTest();
    m_speakerTest = false;
    return 0;
}

int ZoneDevices::openCamera(int width, int height)
{
    if (width <= 0 || height <= 0 || width > kMaxCameraSide || height > kMaxCameraSide)
        return -1;
    closeCamera();
    m_cameraOpen = m_backend->openCamera(width, height, [this](const MultiSdk::VideoFrame &f) { onPicture(f); });
    return m_cameraOpen ? 0 : -1;
}

int ZoneDevices::closeCamera()
{
    if (!m_cameraOpen)
        return -1;
    m_backend->closeCamera();
    m_cameraOpen = false;
    return 0;
}

void ZoneDevices::onPicture(const MultiSdk::VideoFrame &frame)
{
    // Both settings are read once, so one picture is handled consistently if they change
    // meanwhile.
    const bool mirrored = m_mirror;
    const bool smoothed = m_beauty;
    if (!mirrored && !smoothed) {
        m_sink(frame);
        return;
    }
    // The incoming planes belong to the backend, so changes are made on a copy; without one the
    // picture is dropped.
    std::shared_ptr<const FrameCopy> copy = FrameCopy::from(frame);
    if (!copy)
        return;
    // Made here and not shared yet: it may still be changed.
    auto picture = std::const_pointer_cast<FrameCopy>(copy);
    if (smoothed)
        smooth(picture->frame);
    if (mirrored)
        mirror(picture->frame);
    m_sink(picture->frame);
}

void ZoneDevices::mirror(MultiSdk::VideoFrame &f)
{
    const int chromaWidth = (f.width + 1) / 2;
    const int chromaHeight = (f.height + 1) / 2;
    // Only the visible width is reversed; the bytes between width and stride stay in place.
    for (int row = 0; row < f.height; ++row)
        std::reverse(f.y + size_t(row) * size_t(f.stride_y), f.y + size_t(row) * size_t(f.stride_y) + f.width);
    for (int row = 0; row < chromaHeight; ++row) {
        std::reverse(f.u + size_t(row) * size_t(f.stride_u), f.u + size_t(row) * size_t(f.stride_u) + chromaWidth);
        std::reverse(f.v + size_t(row) * size_t(f.stride_v), f.v + size_t(row) * size_t(f.stride_v) + chromaWidth);
    }
}

void ZoneDevices::smooth(MultiSdk::VideoFrame &f)
{
    // Half the picture's brightness and half its 3 × 3 mean: skin looks softer, edges stay.
    if (f.width < 3 || f.height < 3)
        return;
    // The means are taken from an unchanged copy, else pixels already smoothed would feed into
    // their neighbours.
    std::vector<unsigned char> source(f.y, f.y + size_t(f.stride_y) * size_t(f.height));
    for (int row = 1; row < f.height - 1; ++row) {
        for (int col = 1; col < f.width - 1; ++col) {
            int sum = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const unsigned char *line = source.data() + size_t(row + dy) * size_t(f.stride_y);
                sum += line[col - 1] + line[col] + line[col + 1];
            }
            unsigned char &at = f.y[size_t(row) * size_t(f.stride_y) + size_t(col)];
            // For a 200 among eight 100s the sum is 1000, the mean 111, and (200 + 111 + 1) / 2
            // gives 156. The outermost pixels keep their value, as they lack a full neighbourhood.
            at = static_cast<unsigned char>((at + sum / 9 + 1) / 2);
        }
    }
}

} // namespace zedur
