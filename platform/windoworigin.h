#pragma once

#include <QPoint>
#include <QRect>
#include <qwindowdefs.h>

namespace Platform {

// Where the display server shows a top-level window, asked of the server itself (X11).
//
// Under a reparenting window manager the toolkit learns where the window manager put a new
// window only from a notice the window manager may send late or not at all, so the window's own
// idea of its position can be the screen's corner while the window stands elsewhere. The
// server's answer is the window's real place.
class WindowOrigin
{
public:
    // The top-left corner of the window's area (without the window manager's frame) in screen
    // pixels. False when there is no X11 display or the window is not known to it.
    static bool clientOrigin(WId window, QPoint *origin);
    // The rectangle of the window manager's frame around the window, in screen pixels: the
    // client area when the window is not framed. Empty when it cannot be asked.
    static QRect frameGeometry(WId window);
};

} // namespace Platform
