#include "screendpi.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace Platform {

int screenLogicalDpiX()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 0;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 0;
    // With Qt's own high-DPI scaling the logical DPI is given per device-independent pixel;
    // the system's figure is per device pixel.
    return int(std::lround(screen->logicalDotsPerInchX() * screen->devicePixelRatio()));
}

} // namespace Platform
