#pragma once

#include <cstdint>

namespace KX {

// One pen segment as the pen devices hand it to their listener; unused bytes stay zero.
struct PenData
{
    uint8_t status = 0; // bit 0: the pen touches; clear: it hovers
    uint8_t reserved = 0;
    uint8_t flag = 0;
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    double pressure = 0;
};
static_assert(sizeof(PenData) == 48, "pen data travels as a 48-byte record");

} // namespace KX
