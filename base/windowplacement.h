#pragma once

#include <QRect>

class QWindow;

namespace KX {

// Where a shown top-level window really stands on the screen.
//
// Under a reparenting window manager a window's own geometry can still hold the screen's corner
// after the window manager has put the window elsewhere, until the window is first moved; pop-ups
// placed from it then open far from their window. The display server knows the real place.
class WindowPlacement
{
public:
    // The window's area (without the window manager's frame) in the toolkit's coordinates, as the
    // display server shows it; the window's own geometry where the server cannot be asked.
    static QRect clientGeometry(const QWindow *window);
    // The window manager's frame around the window, in the toolkit's coordinates; the window's
    // own frame geometry where the server cannot be asked.
    static QRect frameGeometry(const QWindow *window);
};

} // namespace KX
