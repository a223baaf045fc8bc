/*
 * Resolves a state to a path and loads its image through PUEngine, keeping only the last one.
 * Switching between two states with different paths therefore loads again each time.
 */
#include "pustatusimageobject.h"

#include "puengine.h"

#include <QGuiApplication>

PUStatusImageObject::PUStatusImageObject(const QString &normal, const QString &hover,
                                         const QString &pressed, const QString &disabled)
    : PUStatusObject(normal, hover, pressed, disabled)
{
}

PUStatusImageObject::~PUStatusImageObject() = default;

// Makes the next image() call load again, even for the same path and size.
void PUStatusImageObject::clearCache()
{
    m_cachedPath.clear();
    m_cachedImage = QImage();
}

QImage PUStatusImageObject::image(int state, const QSize &size, int ratio)
{
    const QString path = value(state);
    if (path.isEmpty())
        return QImage();
    const qreal r = ratio > 0 ? qreal(ratio) : (qApp ? qApp->devicePixelRatio() : 1.0);
    const int whole = static_cast<int>(r);
    // The cache is checked in device pixels: a 20x20 size at ratio 2 needs a 40x40 image, and a
    // ratio of 1.5 counts as 1.
    const QSize target(size.width() * whole, size.height() * whole);
    if (path != m_cachedPath || m_cachedImage.isNull() || m_cachedImage.size() != target
        || static_cast<int>(m_cachedImage.devicePixelRatio()) != whole) {
        m_cachedImage = path.endsWith(QLatin1String(".svg")) ? PUEngine::getSvgImage(path, size, 0)
                                                             : PUEngine::getImage(path, size);
    }
    m_cachedPath = path;
    return m_cachedImage;
}
