#pragma once

#include <cstdint>

namespace KX {

// Converts an I420 frame to ARGB with libyuv (BT.601, limited range), rows of argbStride bytes.
// With three processors or more, a frame of at least kVideoBandedPixels pixels is converted in
// bands of rows: the calling thread takes bands from the bottom while one helper thread takes
// them from the top, so that a large frame is ready in about half the time. Whatever the helper
// has not taken by the time the caller gets there, the caller converts itself; the result is the
// same either way, as each row depends only on its own and its chroma row.
void convertI420ToARGB(const uint8_t *const *planes, const int *strides, uint8_t *argb,
                       int argbStride, int width, int height);

// Below this a frame converts in about the time it takes to wake the helper.
constexpr int kVideoBandedPixels = 640 * 360;

} // namespace KX
