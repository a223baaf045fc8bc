#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>

// Pixel checks of painted frames: colours compared channel by channel within a tolerance.
namespace PixelCheck {

enum class Alpha { Ignored, Compared };

inline bool near(const QColor &actual, const QColor &expected, int tolerance, Alpha alpha = Alpha::Ignored)
{
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
           && qAbs(actual.blue() - expected.blue()) <= tolerance
           && (alpha == Alpha::Ignored || qAbs(actual.alpha() - expected.alpha()) <= tolerance);
}

inline bool near(QRgb actual, const QColor &expected, int tolerance, Alpha alpha = Alpha::Ignored)
{
    return near(QColor::fromRgba(actual), expected, tolerance, alpha);
}

// How many pixels of the rectangle are near the colour.
inline int countNear(const QImage &image, const QRect &area, const QColor &colour, int tolerance)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += near(image.pixelColor(x, y), colour, tolerance) ? 1 : 0;
    return n;
}

// The bounds of the rectangle's pixels near the colour; empty when there are none.
inline QRect boundsNear(const QImage &image, const QRect &area, const QColor &colour, int tolerance)
{
    QRect bounds;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (near(image.pixelColor(x, y), colour, tolerance))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The PNG file of a picture of one colour, as a service would serve it.
inline QByteArray pngBytes(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace PixelCheck
