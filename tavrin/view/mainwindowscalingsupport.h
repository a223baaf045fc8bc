#pragma once

#include <QSize>

namespace KX {

// The main window's design lengths, grown with the display's scale factor when the user turned
// scaling on, but never beyond the primary screen's available area. GUI thread only.
class MainWindowScalingSupport
{
public:
    static const QSize mainWindowStanardSize;

    static void setEnabled(bool enabled);
    static bool isEnabled();
    // Read from the primary screen once; a later change of the display counts at the next start.
    static float scalingFactor();

    static QSize mainWindowSize();
    static int navWidth();
    static int limitToScreen(int length);
    static int courseInfoBoxWidth() { return 410; }
    static int titleBarHeight() { return 64; }
    // Whether the scaled window fits the screen, whether or not scaling is on.
    static bool checkScaledWindowSizeValidity();

    // The rules above for a given factor and available screen size.
    static QSize scaledSize(float factor);
    static QSize mainWindowSizeFor(bool enabled, float factor, const QSize &available);
    static int navWidthFor(bool enabled, float factor);
    static int limitToScreenFor(bool enabled, float factor, const QSize &available, int length);
    static bool scaledSizeFits(float factor, const QSize &available);
};

} // namespace KX
