/*
 * Divides the screen's logical DPI by 96 and caches the result; a reading of 0 or less is not
 * cached.
 */
#include "systemdpiscale.h"

#include "screendpi.h"

namespace KX {

float SystemDpiScale()
{
    static bool computed = false;
    static float factor = 1.0f;
    if (!computed) {
        const int dpi = Platform::screenLogicalDpiX();
        if (dpi <= 0)
            return 1.0f;
        factor = float(dpi) / 96.0f;
        computed = true;
    }
    return factor;
}

} // namespace KX
