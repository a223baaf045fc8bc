#pragma once

// The devices behind a room object: the system's unless a test gives a scripted set.

#include "devicebackend.h"
#include "izoneframe.h"

#include <memory>

namespace zedur {

// Null gives the system's devices back. Closes what the old back end had open; false when the
// room object is not one of ours.
bool set_device_backend(MultiSdk::IZoneFrame *frame, std::shared_ptr<DeviceBackend> backend);

} // namespace zedur
