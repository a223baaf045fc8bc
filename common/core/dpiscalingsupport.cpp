#include "dpiscalingsupport.h"

#include "screendpi.h"
#include "wyxlog.h"

namespace KX {

namespace {

// Without a screen (no GUI yet) the figure of an unscaled desktop.
constexpr int kDefaultDpi = 96;

float rawFactor(int logicalDpi)
{
    return float(logicalDpi) / float(kDefaultDpi);
}

} // namespace

float DpiScalingSupport::scaleFactorForDpi(int logicalDpi)
{
    const float raw = rawFactor(logicalDpi);
    if (raw > 2.25f)
        return 3.0f;
    if (raw > 1.25f)
        return 2.0f;
    return raw;
}

float DpiScalingSupport::dpiScaleFactor()
{
    int dpi = Platform::screenLogicalDpiX();
    if (dpi <= 0) {
        LOG_WARNING(QStringLiteral("dpi:no screen,assumed=%1").arg(kDefaultDpi));
        dpi = kDefaultDpi;
    }
    const float result = scaleFactorForDpi(dpi);
    LOG_INFO(QStringLiteral("dpiScaleFactor=%1,qtDpiFac=%2").arg(double(rawFactor(dpi))).arg(double(result)));
    return result;
}

void DpiScalingSupport::setDpiAwareness()
{
    // Neither the Windows 10 nor the Windows 7 way exists here.
}

void DpiScalingSupport::setDpiAwarenessWin10()
{
    // No "SetProcessDpiAwareness" to resolve: nothing to call and nothing to log.
}

void DpiScalingSupport::setDpiAwarenessWin7()
{
    // No "SetProcessDPIAware" to resolve: nothing to call and nothing to log.
}

} // namespace KX
