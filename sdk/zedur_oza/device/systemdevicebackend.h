#pragma once

#include "devicebackend.h"

#include <QMap>

#include <memory>

namespace zedur {

class CameraCapture;
class MicLoop;
class SoundPlayer;

// The machine's devices: microphones and speakers as the sound server lists them, cameras as Qt
// Multimedia finds them. Entries without a name, and Qt's stand-in device when there is no sound
// server, are no devices. The tests play through Qt Multimedia on the devices chosen here.
class SystemDeviceBackend : public DeviceBackend
{
public:
    SystemDeviceBackend();
    ~SystemDeviceBackend() override;

    QStringList devices(DeviceKind kind) override;
    QString current(DeviceKind kind) override;
    bool select(DeviceKind kind, const QString &name) override;
    int volume(DeviceKind kind) override;
    bool setVolume(DeviceKind kind, int volume) override;
    std::optional<quint16> micLevel() override;
    bool startMicTest() override;
    void stopMicTest() override;
    bool startSpeakerTest(const QString &file) override;
    void stopSpeakerTest() override;
    bool openCamera(int width, int height, FrameSink sink) override;
    void closeCamera() override;

private:
    // The sound server's own name of a listed microphone or speaker.
    QString systemName(DeviceKind kind, const QString &name) const;

    QMap<int, QString> m_selected;
    QMap<QString, QString> m_inputNames;
    QMap<QString, QString> m_outputNames;
    std::unique_ptr<MicLoop> m_micLoop;
    std::unique_ptr<SoundPlayer> m_player;
    QMap<int, int> m_volumes;
    std::unique_ptr<CameraCapture> m_camera;
};

} // namespace zedur
