#pragma once

#include "mediafilerecorder.h"

#include <qwindowdefs.h>

namespace MediaFileRecorder {

// Grabs one window's picture at a fixed frame rate and hands every frame to its sinks.
// Every operation returns 0 for success and -1 for refusal.
class IWindowGrabber
{
public:
    virtual int RegisterDataCallback(IScreenGrabberDataCb *sink) = 0;
    virtual int UnregisterDataCallback(IScreenGrabberDataCb *sink) = 0;
    virtual int SetWindow(WId window) = 0;
    virtual int SetFrameRate(int fps) = 0;
    virtual int StartGrab() = 0;
    virtual int StopGrab() = 0;
    virtual ~IWindowGrabber() = default;
};

} // namespace MediaFileRecorder
