#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <qwindowdefs.h>

#include <cstdint>
#include <memory>

namespace Platform {

// The mouse cursor as the display shows it.
struct CaptureCursor
{
    bool showing = false;
    QPoint position; // of the hot spot, in screen coordinates
    QPoint hotSpot;  // inside the image
    QImage image;    // ARGB32 premultiplied
};

// Copies the picture of one native window, or of a rectangle of the screen, into 32-bit
// top-down BGRX buffers. An object is used by one thread at a time (the caller hands it over
// when it starts or joins its grab thread); it keeps its own connection to the display.
class WindowCaptureSource
{
public:
    virtual ~WindowCaptureSource() = default;

    // Chooses the window for the calls below; false when it cannot be reached.
    virtual bool open(WId window) = 0;
    // Lets go of the window and of the buffers made for it.
    virtual void close() = 0;

    // Size of the window's client area; empty when it cannot be read.
    virtual QSize clientSize() = 0;
    // The window is mapped, viewable and not minimised.
    virtual bool isViewable() = 0;
    // Top-left corner of the client area in screen coordinates.
    virtual QPoint clientOrigin() = 0;

    // One grab of the client area's top-left size.width() x size.height() pixels into pixels
    // (size.width() * 4 bytes a row); false, with pixels unchanged, when it fails.
    virtual bool grab(uint8_t *pixels, const QSize &size) = 0;
    // A buffer of the source's own for size.width() x size.height() pixels that grab() fills
    // without copying them (the shared memory the display writes into, say); the caller may draw
    // into it between grabs. Valid until close() or the next call; nullptr when the source has
    // none, and the caller brings its own.
    virtual uint8_t *frameBuffer(const QSize &size)
    {
        (void)size;
        return nullptr;
    }
    // The same for a rectangle of the screen (root window) in screen coordinates.
    virtual bool grabScreen(uint8_t *pixels, const QRect &rect) = 0;

    // The cursor now; false when it cannot be read.
    virtual bool cursor(CaptureCursor *out) = 0;
};

// The source of the display in DISPLAY (X11).
std::unique_ptr<WindowCaptureSource> createWindowCaptureSource();

} // namespace Platform
