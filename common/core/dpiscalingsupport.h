#pragma once

namespace KX {

// The screen's scale factor in the steps the program's own scaling uses.
class DpiScalingSupport
{
public:
    // The screen's logical DPI over 96, rounded: above 2.25 gives 3, above 1.25 gives 2,
    // anything else stays as it is. Logs the raw and the rounded factor.
    static float dpiScaleFactor();

    // The rounding above for a given logical DPI.
    static float scaleFactorForDpi(int logicalDpi);

    // Declaring the process DPI-aware is a matter of the Windows display stack; this platform
    // has neither of its two entry points, so these find nothing and do nothing (as they do on
    // a Windows without them). Qt's attributes, set at start, decide the DPI behaviour.
    static void setDpiAwareness();
    static void setDpiAwarenessWin10();
    static void setDpiAwarenessWin7();
};

} // namespace KX
