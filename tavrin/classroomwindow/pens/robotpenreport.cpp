/*
 * Reads kind and position from a report's first five bytes; null or shorter input leaves valid
 * false.
 */
#include "robotpenreport.h"

namespace KX {

RobotPenReport decodeRobotPenReport(const unsigned char *report, size_t size)
{
    RobotPenReport r;
    if (!report || size < 5)
        return r;
    r.kind = report[0];
    r.x = uint16_t(report[1] | (report[2] << 8));
    r.y = uint16_t(report[3] | (report[4] << 8));
    r.valid = true;
    return r;
}

} // namespace KX
