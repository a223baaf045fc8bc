/*
 * Asks the display server where a window stands and converts the answer to toolkit coordinates,
 * falling back to QWindow's own geometry. A null window gives an empty rectangle.
 */
#include "windowplacement.h"

#include "windoworigin.h"

#include <QScreen>
#include <QWindow>

namespace KX {
namespace {

// Screen pixels to the toolkit's coordinates: screens keep their origin, lengths shrink by the
// window's scale factor.
QPoint fromNative(const QWindow *window, const QPoint &native)
{
    const qreal factor = window->devicePixelRatio();
    QScreen *screen = window->screen();
    if (factor == 1.0 || !screen)
        return native;
    const QPoint origin = screen->geometry().topLeft();
    // With a screen origin of (1920, 0) and factor 2, native (2120, 100) becomes (2020, 50).
    return origin + (native - origin) / factor;
}

} // namespace

QRect WindowPlacement::clientGeometry(const QWindow *window)
{
    if (!window)
        return QRect();
    QPoint native;
    // The handle is tested first because winId would create a native window where there is none.
    if (!window->handle() || !window->isVisible() || !Platform::WindowOrigin::clientOrigin(window->winId(), &native))
        return window->geometry();
    return QRect(fromNative(window, native), window->size());
}

QRect WindowPlacement::frameGeometry(const QWindow *window)
{
    if (!window)
        return QRect();
    const QRect native = window->handle() && window->isVisible() ? Platform::WindowOrigin::frameGeometry(window->winId())
                                                                 : QRect();
    if (native.isEmpty())
        return window->frameGeometry();
    const QPoint topLeft = fromNative(window, native.topLeft());
    // QRect's bottomRight is inclusive, so the exclusive corner is scaled: at factor 2 from origin
    // 0, right edge 199 becomes 200, 100, then 99, giving width 100.
    const QPoint bottomRight = fromNative(window, native.bottomRight() + QPoint(1, 1));
    return QRect(topLeft, bottomRight - QPoint(1, 1));
}

} // namespace KX
