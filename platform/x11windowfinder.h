#pragma once

#include <QPoint>
#include <QRect>
#include <qwindowdefs.h>

#include <cstdint>

struct xcb_connection_t;

namespace Platform {

// Finds the window shown at a point of the screen (X11): the topmost viewable top-level window
// there, then its deepest viewable child at that point. One window, with its frame, can be left
// out (a full-screen tool looking through itself). The display connection is made on first use.
class X11WindowFinder
{
public:
    X11WindowFinder() = default;
    ~X11WindowFinder();
    X11WindowFinder(const X11WindowFinder &) = delete;
    X11WindowFinder &operator=(const X11WindowFinder &) = delete;

    // The window's rectangle in screen coordinates; empty when none is there or the display
    // cannot be reached.
    QRect windowRectAt(const QPoint &screenPos, WId skip = 0);

private:
    bool connectDisplay();
    uint32_t topLevelOf(uint32_t window);
    bool viewable(uint32_t window);

    xcb_connection_t *m_conn = nullptr;
    uint32_t m_root = 0;
};

} // namespace Platform
