#pragma once

#include <cstddef>
#include <cstdint>

namespace KX {

// The head of a raw pen report: kind byte, then x and y as little-endian 16-bit values.
struct RobotPenReport
{
    int kind = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    bool valid = false;
};

enum : int { RobotReportHover = 16, RobotReportSync = 17 };

RobotPenReport decodeRobotPenReport(const unsigned char *report, size_t size);

} // namespace KX
