#pragma once

#include <cstddef>
#include <cstdint>

namespace MediaFileRecorder {

// One grabbed frame: top-down 32-bit pixels, rows of width * 4 bytes without gaps,
// each pixel blue, green, red and an unused byte.
struct FRAME_INFO
{
    int32_t width;
    int32_t height;
    int32_t bytes_per_pixel;
    bool still; // the picture has stayed unchanged for a while
};

// The grabber hands this layout to the recorder as it is.
static_assert(sizeof(FRAME_INFO) == 16, "FRAME_INFO is 16 bytes");
static_assert(offsetof(FRAME_INFO, width) == 0, "width at 0");
static_assert(offsetof(FRAME_INFO, height) == 4, "height at 4");
static_assert(offsetof(FRAME_INFO, bytes_per_pixel) == 8, "bytes_per_pixel at 8");
static_assert(offsetof(FRAME_INFO, still) == 12, "still at 12");

// Receives the grabbed frames on the grabber's thread. The pixels and the description belong
// to the grabber and are valid only during the call.
class IScreenGrabberDataCb
{
public:
    virtual ~IScreenGrabberDataCb() = default;
    virtual void OnVideoFrame(const uint8_t *pixels, const FRAME_INFO &info) = 0;
};

} // namespace MediaFileRecorder
