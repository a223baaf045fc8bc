#pragma once

#include <QString>
#include <QVector>

namespace Platform {

enum class AudioDeviceKind { Input, Output };

// One sound device as the sound server lists it.
struct AudioDevice
{
    QString name;          // the server's name of the device
    QString description;   // for people
    QString captureSource; // what to record: the source itself, or an output's monitor
};

// The devices of a kind, in the server's order; the same order is what device indexes count in.
// Empty when there is no sound server (or it does not answer within a second). Monitors of
// outputs are not listed as inputs, and no nameless stand-in entry is ever added.
QVector<AudioDevice> audioDevices(AudioDeviceKind kind);

} // namespace Platform
