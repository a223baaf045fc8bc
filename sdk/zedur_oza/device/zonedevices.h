#pragma once

#include "devicebackend.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace zedur {

// The room object's device operations, in its own terms (counts, names in 128-byte buffers,
// 0 = success), over one back end. The camera's pictures get the mirror and the beauty applied
// and go on to the picture sink that the room object gives.
class ZoneDevices
{
public:
    using PictureSink = std::function<void(const MultiSdk::VideoFrame &frame)>;

    explicit ZoneDevices(PictureSink sink);
    ~ZoneDevices();

    // The system's devices until a test gives its own; replacing the back end closes the camera.
    void setBackend(std::shared_ptr<DeviceBackend> backend);

    int count(DeviceKind kind);
    // index -1 names the device in use.
    int name(DeviceKind kind, int index, char buffer[128]);
    int select(DeviceKind kind, const char *name, int length);
    int currentIndex(DeviceKind kind);
    int volume(DeviceKind kind);
    int setVolume(DeviceKind kind, int volume);
    std::optional<quint16> micLevel();
    int startMicTest();
    int stopMicTest();
    int startSpeakerTest(const char *file);
    int stopSpeakerTest();
    int openCamera(int width, int height);
    int closeCamera();
    bool cameraOpen() const { return m_cameraOpen; }
    void setBeauty(bool on) { m_beauty = on; }
    void setMirror(bool on) { m_mirror = on; }

    // A name as it fits the room object's buffer: at most 127 bytes of UTF-8, cut between
    // characters.
    static QByteArray fitName(const QString &name);
    // The effects on one picture, in place.
    static void mirror(MultiSdk::VideoFrame &frame);
    static void smooth(MultiSdk::VideoFrame &frame);

private:
    void onPicture(const MultiSdk::VideoFrame &frame);

    PictureSink m_sink;
    std::shared_ptr<DeviceBackend> m_backend;
    bool m_cameraOpen = false;
    bool m_micTest = false;
    bool m_speakerTest = false;
    std::atomic<bool> m_beauty{false};
    std::atomic<bool> m_mirror{false};
};

} // namespace zedur
