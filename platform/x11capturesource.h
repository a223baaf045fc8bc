#pragma once

#include "windowcapturesource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct xcb_connection_t;

namespace Platform {

// Window capture over XCB: GetImage (through a MIT-SHM segment where the server offers it),
// TranslateCoordinates for the origin and the XFixes cursor image. The connection to the
// display named by DISPLAY is made on the first open() and kept until destruction.
// While a window is open it is redirected (Composite, automatic: the screen still shows it), so
// that a grab is the window's own picture: without that, what another window covers (a pop-up
// over it) reads back as whatever the server has there, black on most servers.
class X11CaptureSource : public WindowCaptureSource
{
public:
    // Without allowSharedMemory every grab comes back in the reply, as on a remote display.
    explicit X11CaptureSource(bool allowSharedMemory = true);
    ~X11CaptureSource() override;
    X11CaptureSource(const X11CaptureSource &) = delete;
    X11CaptureSource &operator=(const X11CaptureSource &) = delete;

    bool open(WId window) override;
    void close() override;
    QSize clientSize() override;
    bool isViewable() override;
    QPoint clientOrigin() override;
    bool grab(uint8_t *pixels, const QSize &size) override;
    bool grabScreen(uint8_t *pixels, const QRect &rect) override;
    uint8_t *frameBuffer(const QSize &size) override;
    bool cursor(CaptureCursor *out) override;

    // Whether grabs go through shared memory (known after the first open()).
    bool usesSharedMemory() const { return m_shmAvailable; }
    // Whether the open window is redirected, so that grabs leave out the windows over it.
    bool grabsOwnPicture() const { return m_redirected; }
    // Size of the screen (root window); empty when the display cannot be reached.
    QSize screenSize() { return connectDisplay() ? m_screenSize : QSize(); }

private:
    bool connectDisplay();
    bool pixelFormatUsable(uint32_t drawable);
    bool grabVisiblePart(uint8_t *pixels, const QSize &size);
    bool grabDrawable(uint32_t drawable, int x, int y, int width, int height, uint8_t *pixels);
    bool grabShared(uint32_t drawable, int x, int y, int width, int height, uint8_t *pixels);
    bool grabPlain(uint32_t drawable, int x, int y, int width, int height, uint8_t *pixels);
    bool ensureSegment(size_t bytes);
    void releaseSegment();

    xcb_connection_t *m_conn = nullptr;
    uint32_t m_root = 0;
    QSize m_screenSize;
    uint32_t m_window = 0;
    bool m_allowSharedMemory = true;
    bool m_swapBytes = false; // the server sends pixels most significant byte first
    bool m_shmAvailable = false;
    bool m_xfixesAvailable = false;
    bool m_compositeAvailable = false;
    bool m_redirected = false; // m_window is redirected by this connection
    uint32_t m_atomNetWmState = 0;
    uint32_t m_atomNetWmStateHidden = 0;
    uint32_t m_atomWmState = 0;

    int m_shmId = -1;
    void *m_shmAddr = nullptr;
    uint32_t m_shmSeg = 0;
    size_t m_shmSize = 0;
    bool m_segmentLent = false; // handed out by frameBuffer(): it must stay where it is

    std::vector<uint8_t> m_partBuffer;

    uint32_t m_cursorSerial = 0;
    QImage m_cursorImage;
};

} // namespace Platform
