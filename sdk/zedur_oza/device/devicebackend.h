#pragma once

// Where the room object's device operations end up: the system's devices or a scripted set.
// Every operation is made on the thread that uses the room object's device operations (the GUI
// thread); only the camera's frame sink may be called on another thread.

#include "izoneframe.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zedur {

enum class DeviceKind { Mic, Speaker, Camera };

class DeviceBackend
{
public:
    using FrameSink = std::function<void(const MultiSdk::VideoFrame &frame)>;

    virtual ~DeviceBackend() = default;

    // The devices of a kind, in the system's order; nameless entries are never listed.
    virtual QStringList devices(DeviceKind kind) = 0;
    // The device of the kind in use: the selected one while it is listed, else the first listed;
    // empty when there is none.
    virtual QString current(DeviceKind kind) = 0;
    // false when no such device is listed.
    virtual bool select(DeviceKind kind, const QString &name) = 0;

    // 0..255, -1 without a device of the kind.
    virtual int volume(DeviceKind kind) = 0;
    virtual bool setVolume(DeviceKind kind, int volume) = 0;

    // The microphone's level 0..100 while the microphone is captured, nothing otherwise.
    virtual std::optional<quint16> micLevel() = 0;
    // The microphone test hears the microphone in use and plays it back on the speaker in use.
    virtual bool startMicTest() = 0;
    virtual void stopMicTest() = 0;
    // Plays a sound file on the speaker in use.
    virtual bool startSpeakerTest(const QString &file) = 0;
    virtual void stopSpeakerTest() = 0;

    // Opens the camera in use; its I420 pictures of width × height go to the sink, on any thread,
    // until closeCamera returns.
    virtual bool openCamera(int width, int height, FrameSink sink) = 0;
    virtual void closeCamera() = 0;
};

} // namespace zedur
