/*
 * Lists the machine's microphones, speakers and cameras by their readable names and runs at most
 * one microphone test, one sound and one camera on the devices in use. Devices are listed afresh
 * on each question: current falls back to the first one when the selected one is gone, and listing
 * microphones or speakers also fills the maps in which systemName finds the server's name. A start
 * first drops the earlier object of its kind, and the new one is stored only after it has started.
 */
#include "systemdevicebackend.h"

#include "audiodevices.h"
#include "audiotests.h"
#include "cameracapture.h"
#include "wyxlog.h"

#include <QCameraInfo>
#include <QFile>

namespace zedur {

namespace {

// The names people read, and the server's name of each.
QStringList audioNames(Platform::AudioDeviceKind kind, QMap<QString, QString> *systemNames)
{
    QStringList names;
    for (const Platform::AudioDevice &device : Platform::audioDevices(kind)) {
        const QString name = device.description.trimmed().isEmpty() ? device.name : device.description;
        // Callers pick devices by readable name alone, so a name may appear only once; the first
        // device with it wins and its server name is the one kept.
        if (name.trimmed().isEmpty() || device.name.isEmpty() || names.contains(name))
            continue;
        names << name;
        systemNames->insert(name, device.name);
    }
    return names;
}

constexpr qint64 kMaxSoundBytes = 64 * 1024 * 1024;

} // namespace

// Defined here because the unique_ptr members need MicLoop, SoundPlayer and CameraCapture as
// complete types, and the header only declares them.
SystemDeviceBackend::SystemDeviceBackend() = default;

SystemDeviceBackend::~SystemDeviceBackend()
{
    closeCamera();
    stopMicTest();
    stopSpeakerTest();
}

QStringList SystemDeviceBackend::devices(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::Mic: return audioNames(Platform::AudioDeviceKind::Input, &m_inputNames);
    case DeviceKind::Speaker: return audioNames(Platform::AudioDeviceKind::Output, &m_outputNames);
    case DeviceKind::Camera: break;
    }
    QStringList names;
    for (const QCameraInfo &info : QCameraInfo::availableCameras()) {
        if (info.deviceName().isEmpty() || info.description().trimmed().isEmpty())
            continue;
        if (!names.contains(info.description()))
            names << info.description();
    }
    return names;
}

QString SystemDeviceBackend::current(DeviceKind kind)
{
    const QStringList listed = devices(kind);
    // The selection is kept while its device is unplugged and counts again when it returns. With
    // nothing selected this is empty, which no listed name is; an empty list then yields an empty
    // string.
    const QString selected = m_selected.value(int(kind));
    return listed.contains(selected) ? selected : listed.value(0);
}

bool SystemDeviceBackend::select(DeviceKind kind, const QString &name)
{
    if (!devices(kind).contains(name))
        return false;
    m_selected[int(kind)] = name;
    return true;
}

int SystemDeviceBackend::volume(DeviceKind kind)
{
    if (kind == DeviceKind::Camera || current(kind).isEmpty())
        return -1;
    // Volumes are kept per kind, not per device, and start at 255.
    return m_volumes.value(int(kind), 255);
}

bool SystemDeviceBackend::setVolume(DeviceKind kind, int volume)
{
    if (kind == DeviceKind::Camera || current(kind).isEmpty())
        return false;
    m_volumes[int(kind)] = volume;
    // A test that plays follows the slider.
    if (kind == DeviceKind::Speaker) {
        // The players take 0..1, so 255 becomes 1.0 and 51 becomes 0.2.
        if (m_player)
            m_player->setVolume(volume / 255.0);
        if (m_micLoop)
            m_micLoop->setVolume(volume / 255.0);
    }
    return true;
}

QString SystemDeviceBackend::systemName(DeviceKind kind, const QString &name) const
{
    return (kind == DeviceKind::Mic ? m_inputNames : m_outputNames).value(name);
}

std::optional<quint16> SystemDeviceBackend::micLevel()
{
    if (!m_micLoop)
        return std::nullopt;
    return m_micLoop->level();
}

bool SystemDeviceBackend::startMicTest()
{
    stopMicTest();
    // current has to run before systemName looks a name up, because its listing fills
    // m_inputNames; as an argument it does.
    const auto input = findAudioDevice(QAudio::AudioInput, systemName(DeviceKind::Mic, current(DeviceKind::Mic)));
    if (!input) {
        LOG_INFO(QStringLiteral("devices:no microphone to test"));
        return false;
    }
    const QString speaker = current(DeviceKind::Speaker);
    const auto output = findAudioDevice(QAudio::AudioOutput, systemName(DeviceKind::Speaker, speaker));
    auto loop = std::make_unique<MicLoop>(*input, output.get(), volume(DeviceKind::Speaker) / 255.0);
    if (!loop->start()) {
        LOG_INFO(QStringLiteral("devices:mic test failed"));
        return false;
    }
    m_micLoop = std::move(loop);
    return true;
}

void SystemDeviceBackend::stopMicTest() { m_micLoop.reset(); }

bool SystemDeviceBackend::startSpeakerTest(const QString &file)
{
    stopSpeakerTest();
    const auto output =
        findAudioDevice(QAudio::AudioOutput, systemName(DeviceKind::Speaker, current(DeviceKind::Speaker)));
    if (!output) {
        LOG_INFO(QStringLiteral("devices:no speaker to test"));
        return false;
    }
    QFile sound(file);
    WavFile wav;
    // The size is checked before the file is read, so an oversized one is not loaded into memory.
    if (!sound.open(QIODevice::ReadOnly) || sound.size() > kMaxSoundBytes || !WavFile::parse(sound.readAll(), &wav)) {
        LOG_INFO(QStringLiteral("devices:test sound unreadable"));
        return false;
    }
    auto player = std::make_unique<SoundPlayer>(*output, std::move(wav), volume(DeviceKind::Speaker) / 255.0);
    if (!player->start())
        return false;
    m_player = std::move(player);
    return true;
}

void SystemDeviceBackend::stopSpeakerTest() { m_player.reset(); }

bool SystemDeviceBackend::openCamera(int width, int height, FrameSink sink)
{
    closeCamera();
    const QString wanted = current(DeviceKind::Camera);
    for (const QCameraInfo &info : QCameraInfo::availableCameras()) {
        // Without the empty check, a camera with an empty description would match when no camera
        // is listed.
        if (info.description() != wanted || wanted.isEmpty())
            continue;
        // The sink can be moved inside the loop because both ways out of here return, so it is
        // moved once at most.
        auto camera = std::make_unique<CameraCapture>(info, width, height, std::move(sink));
        if (!camera->start())
            return false;
        m_camera = std::move(camera);
        return true;
    }
    return false;
}

void SystemDeviceBackend::closeCamera() { m_camera.reset(); }

} // namespace zedur
