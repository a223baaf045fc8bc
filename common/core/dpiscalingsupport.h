#pragma once

namespace KX {

// The screen's scale factor in the steps the program's own scaling uses.
// (A process does not declare itself DPI-aware here: Qt's attributes, set at start, decide.)
class DpiScalingSupport
{
public:
    // The screen's logical DPI over 96, rounded: above 2.25 gives 3, above 1.25 gives 2,
    // anything else stays as it is. Logs the raw and the rounded factor.
    static float dpiScaleFactor();

    // The rounding above for a given logical DPI.
    static float scaleFactorForDpi(int logicalDpi);
};

} // namespace KX
