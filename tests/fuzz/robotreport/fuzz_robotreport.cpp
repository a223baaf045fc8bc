// Reads arbitrary bytes as the raw reports a USB pen sends: the first byte of the input says how
// long each report is, the rest is cut into reports of that length and handed to the pen as its
// driver would (padded with zeros). Whatever arrives, a hover move stays on the mapped area.
#include "fuzzsupport.h"
#include "irobotpenenginelistener.h"
#include "pendata.h"
#include "robotpenreport.h"
#include "robotpenwindows.h"
#include "robotusbwrapper.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

class BoundsCheck : public KX::IRobotPenEngineListener
{
public:
    void onRobotPenFound(const std::string &) override {}
    void onRobotPenConnected(const std::string &) override {}
    void onRobotPenConnectFailed() override {}
    void onRobotPenDisconnected() override {}
    void onRobotPenNotify(int) override {}
    void onRobotPenDown(int, int) override {}
    void onRobotPenUp(int, int) override {}
    void onRobotPenMove(const KX::PenData *d) override
    {
        // 16-bit positions on an unconnected pen (scale 1, offsets 0).
        for (double v : {d->x1, d->y1, d->x2, d->y2})
            if (v < 0 || v > 65535)
                std::abort();
        if (d->status != 0 || d->pressure != 0)
            std::abort();
    }
    void onRobotPenChanged(int) override {}
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::quietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t length = std::max<size_t>(1, std::min<size_t>(data[0], RobotUsb::kReportSize));
    BoundsCheck check;
    KX::RobotPenWindows pen;
    pen.setListener(&check);
    qint64 now = 0;
    pen.setClock([&now] { return now += 7; });
    for (size_t at = 1; at < size; at += length) {
        const size_t n = std::min(length, size - at);
        const KX::RobotPenReport r = KX::decodeRobotPenReport(data + at, n);
        if (r.valid != (n >= 5))
            std::abort();
        unsigned char report[RobotUsb::kReportSize] = {};
        std::memcpy(report, data + at, n);
        pen.onReport(report);
    }
    return 0;
}
