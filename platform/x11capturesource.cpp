/*
 * Copies the pixels of one X11 window, or of a rectangle of the screen, into a caller's buffer as
 * rows of 32-bit pixels without padding. Opening a window connects if needed, checks its pixel
 * format and redirects it; the size, position and visibility queries then use the stored window id
 * until it is closed. Window and screen grabs meet in one routine that chooses between a shared
 * memory segment and a plain image reply, then brings the bytes into one order. The segment
 * belongs to the source, may be lent to the caller as a frame buffer, and is released before the
 * connection ends.
 */
#include "x11capturesource.h"

#include "wyxlog.h"

#include <xcb/composite.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace Platform {

namespace {

constexpr uint32_t kIconicState = 3; // ICCCM WM_STATE value of a minimised window

// Replies from xcb are allocated with malloc and belong to the caller, so they need free() and not
// delete.
template <typename T>
struct FreeDeleter
{
    void operator()(T *p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter<T>>;

// The 0 passed for only_if_exists makes the server create the atom when no client has used the
// name yet. A failed request gives 0, which is no valid atom, so users of the result have to test
// for it before comparing.
uint32_t internAtom(xcb_connection_t *conn, const char *name)
{
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(conn, 0, uint16_t(std::strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(conn, cookie, nullptr));
    return reply ? reply->atom : 0;
}

// The pointer leads into the setup data owned by the connection: it must not be freed and ends
// with xcb_disconnect().
xcb_screen_t *screenOf(xcb_connection_t *conn, uint32_t root)
{
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn)); it.rem;
         xcb_screen_next(&it)) {
        if (it.data->root == root)
            return it.data;
    }
    return nullptr;
}

// The setup lists visuals under each depth, so both levels are walked until the id matches.
const xcb_visualtype_t *findVisual(const xcb_screen_t *screen, uint32_t visual)
{
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem;
         xcb_depth_next(&d)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem;
             xcb_visualtype_next(&v)) {
            if (v.data->visual_id == visual)
                return v.data;
        }
    }
    return nullptr;
}

// Depth and storage size differ: a window of depth 24 is usually stored in 32 bits per pixel, and
// only the setup's format list tells which. An unlisted depth gives 0, which fails the caller's
// comparison with 32.
int bitsPerPixel(xcb_connection_t *conn, uint8_t depth)
{
    const xcb_setup_t *setup = xcb_get_setup(conn);
    for (xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup); it.rem;
         xcb_format_next(&it)) {
        if (it.data->depth == depth)
            return it.data->bits_per_pixel;
    }
    return 0;
}

// Errors of requests whose reply nobody waited for end up in the event queue; nothing here
// selects events, so without this the queue would only grow.
void drainEvents(xcb_connection_t *conn)
{
    // Polling does not block; the loop ends as soon as nothing more is queued.
    while (xcb_generic_event_t *event = xcb_poll_for_event(conn))
        std::free(event);
}

// Reverses each pixel in place, so the bytes 00 11 22 33 become 33 22 11 00. The count is in
// pixels, not bytes.
void swapPixels(uint8_t *pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        uint8_t *p = pixels + i * 4;
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
}

// The version the server speaks, as {major, minor}; {0, 0} when it does not answer.
std::pair<uint32_t, uint32_t> compositeVersion(xcb_connection_t *conn)
{
    Reply<xcb_composite_query_version_reply_t> reply(
        xcb_composite_query_version_reply(conn, xcb_composite_query_version(conn, 0, 4), nullptr));
    return reply ? std::make_pair(reply->major_version, reply->minor_version) : std::make_pair(0u, 0u);
}

// Redirects or lets go of the window; a redirect is checked and answers its X error code (0: done).
uint8_t compositeRedirect(xcb_connection_t *conn, uint32_t window, bool redirect)
{
    if (!redirect) {
        // Sent unchecked, so it costs no round trip; a later error arrives as an event.
        xcb_composite_unredirect_window(conn, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        return 0;
    }
    // The check waits for the server, so the result is known on return. X error codes start at 1,
    // which leaves 0 free to mean success.
    xcb_generic_error_t *error =
        xcb_request_check(conn, xcb_composite_redirect_window_checked(conn, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC));
    const uint8_t code = error ? error->error_code : 0;
    std::free(error);
    return code;
}

} // namespace

std::unique_ptr<WindowCaptureSource> createWindowCaptureSource()
{
    return std::make_unique<X11CaptureSource>();
}

X11CaptureSource::X11CaptureSource(bool allowSharedMemory)
    : m_allowSharedMemory(allowSharedMemory)
{
}

X11CaptureSource::~X11CaptureSource()
{
    // Must come before the disconnect, because detaching the segment and undoing the redirect are
    // requests on this connection.
    close();
    if (m_conn)
        xcb_disconnect(m_conn);
}

bool X11CaptureSource::connectDisplay()
{
    // An existing connection is kept even when it has broken: the answer is then false and no new
    // connection is attempted.
    if (m_conn)
        return !xcb_connection_has_error(m_conn);
    int screenIndex = 0;
    m_conn = xcb_connect(nullptr, &screenIndex);
    // xcb_connect() returns an object even when it fails, so the error has to be asked for, and
    // the failed object still has to be disconnected. Clearing m_conn lets the next call try
    // again.
    if (xcb_connection_has_error(m_conn)) {
        LOG_ERROR(QStringLiteral("X11 capture:cannot connect,display=%1")
                      .arg(QString::fromLocal8Bit(qgetenv("DISPLAY"))));
        xcb_disconnect(m_conn);
        m_conn = nullptr;
        return false;
    }
    // The preferred screen comes back as an index, while the setup offers only an iterator, hence
    // the stepping.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_conn));
    for (int i = 0; i < screenIndex && it.rem; ++i)
        xcb_screen_next(&it);
    m_root = it.rem ? it.data->root : 0;
    m_screenSize = it.rem ? QSize(it.data->width_in_pixels, it.data->height_in_pixels) : QSize();

    m_atomNetWmState = internAtom(m_conn, "_NET_WM_STATE");
    m_atomNetWmStateHidden = internAtom(m_conn, "_NET_WM_STATE_HIDDEN");
    m_atomWmState = internAtom(m_conn, "WM_STATE");

    // Extension data is cached by the connection and must not be freed.
    const xcb_query_extension_reply_t *shm = xcb_get_extension_data(m_conn, &xcb_shm_id);
    if (m_allowSharedMemory && shm && shm->present) {
        Reply<xcb_shm_query_version_reply_t> version(
            xcb_shm_query_version_reply(m_conn, xcb_shm_query_version(m_conn), nullptr));
        // Only says that the extension answers. Whether the server can reach this machine's memory
        // shows at the first attach in ensureSegment(), which may turn the flag off again.
        m_shmAvailable = bool(version);
    }
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(m_conn, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        // XFixes answers nothing before the client has told its version.
        Reply<xcb_xfixes_query_version_reply_t> version(xcb_xfixes_query_version_reply(
            m_conn, xcb_xfixes_query_version(m_conn, 4, 0), nullptr));
        m_xfixesAvailable = bool(version);
    }
    const xcb_query_extension_reply_t *composite = xcb_get_extension_data(m_conn, &xcb_composite_id);
    if (composite && composite->present) {
        // Redirection needs 0.2 at least.
        const std::pair<uint32_t, uint32_t> version = compositeVersion(m_conn);
        m_compositeAvailable = version.first > 0 || version.second >= 2;
    }
    LOG_INFO(QStringLiteral("X11 capture:connected,shm=%1,xfixes=%2,composite=%3")
                 .arg(m_shmAvailable)
                 .arg(m_xfixesAvailable)
                 .arg(m_compositeAvailable));
    return m_root != 0;
}

// Only 32-bit pixels with 8-bit red, green and blue are handed on; anything else would need a
// conversion the callers do not expect.
bool X11CaptureSource::pixelFormatUsable(uint32_t drawable)
{
    // Both requests go out before either reply is awaited, which saves a round trip.
    const xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(m_conn, drawable);
    const xcb_get_window_attributes_cookie_t attributesCookie =
        xcb_get_window_attributes(m_conn, drawable);
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_conn, geometryCookie, nullptr));
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_conn, attributesCookie, nullptr));
    if (!geometry || !attributes)
        return false;
    const xcb_screen_t *screen = screenOf(m_conn, geometry->root);
    const xcb_visualtype_t *visual = screen ? findVisual(screen, attributes->visual) : nullptr;
    // The masks describe the pixel as a number, 0xRRGGBB in the low 24 bits, whatever the byte
    // order. For example, a 16-bit visual fails on its bits per pixel, and one with red and blue
    // exchanged fails on its masks.
    if (!visual || bitsPerPixel(m_conn, geometry->depth) != 32 || visual->red_mask != 0xff0000
        || visual->green_mask != 0xff00 || visual->blue_mask != 0xff) {
        LOG_ERROR(QStringLiteral("X11 capture:pixel format not supported,depth=%1")
                      .arg(geometry->depth));
        return false;
    }
    // The masks do not cover byte order, so it is noted here for grabDrawable(). After its swap a
    // pixel lies in memory as blue, green, red and the unused or alpha byte on either kind of
    // server.
    m_swapBytes = xcb_get_setup(m_conn)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    return true;
}

bool X11CaptureSource::open(WId window)
{
    // Opening the same window again changes nothing, so a lent frame buffer stays valid.
    if (m_window && m_window == uint32_t(window))
        return true;
    // The previous window is given up before the new one is tested; a failed open therefore leaves
    // no window open.
    close();
    if (!window || !connectDisplay())
        return false;
    if (!pixelFormatUsable(uint32_t(window)))
        return false;
    // Stored only after the format check, so a nonzero m_window implies a connection and a usable
    // pixel format. The other methods rely on that and do not connect themselves.
    m_window = uint32_t(window);
    if (m_compositeAvailable) {
        // Refused only when another client redirected this very window by hand; the grabs then
        // read the screen as before.
        const uint8_t error = compositeRedirect(m_conn, m_window, true);
        // A refusal does not fail the open. The flag records whether close() has a redirect to
        // undo.
        m_redirected = error == 0;
        if (error)
            LOG_WARNING(QStringLiteral("X11 capture:window not redirected,error=%1").arg(error));
    }
    return true;
}

void X11CaptureSource::close()
{
    // Also ends the loan of a buffer from frameBuffer(): the pointer is invalid after this.
    releaseSegment();
    if (m_redirected && m_conn) {
        // The window may be gone already; the error that brings is drained with the others.
        compositeRedirect(m_conn, m_window, false);
        // Requests are buffered on the client side; without the flush the window could stay
        // redirected until something else is sent. The connection itself is kept for the next
        // open().
        xcb_flush(m_conn);
    }
    m_redirected = false;
    m_window = 0;
}

QSize X11CaptureSource::clientSize()
{
    if (!m_window)
        return QSize();
    // Asked anew at each call, since the window can be resized at any time. X reports the size
    // without the border.
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, m_window), nullptr));
    return geometry ? QSize(geometry->width, geometry->height) : QSize();
}

bool X11CaptureSource::isViewable()
{
    if (!m_window)
        return false;
    // This is where queued errors are thrown away, so the queue stays short as long as visibility
    // is asked for regularly.
    drainEvents(m_conn);
    // Three questions in one round trip.
    const xcb_get_window_attributes_cookie_t attributesCookie =
        xcb_get_window_attributes(m_conn, m_window);
    // The length counts 32-bit units, so 1024 means up to 1024 atoms or 4096 bytes.
    const xcb_get_property_cookie_t netStateCookie =
        xcb_get_property(m_conn, 0, m_window, m_atomNetWmState, XCB_ATOM_ATOM, 0, 1024);
    const xcb_get_property_cookie_t wmStateCookie =
        xcb_get_property(m_conn, 0, m_window, m_atomWmState, m_atomWmState, 0, 2);
    // All three replies are fetched before the first test can return, so none is left waiting in
    // the connection.
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_conn, attributesCookie, nullptr));
    Reply<xcb_get_property_reply_t> netState(
        xcb_get_property_reply(m_conn, netStateCookie, nullptr));
    Reply<xcb_get_property_reply_t> wmState(xcb_get_property_reply(m_conn, wmStateCookie, nullptr));

    // A window that is gone gives no attributes and counts as not viewable.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    // A missing property comes back with format 0 and is skipped, so a window without these hints
    // still counts as viewable. The atom is tested as well, because 0 would mean that interning it
    // failed.
    if (netState && netState->format == 32 && m_atomNetWmStateHidden) {
        // The length is in bytes here: three atoms give 12, hence a count of 3.
        const int count = xcb_get_property_value_length(netState.get()) / 4;
        const auto *atoms = static_cast<const uint32_t *>(xcb_get_property_value(netState.get()));
        for (int i = 0; i < count; ++i) {
            if (atoms[i] == m_atomNetWmStateHidden)
                return false;
        }
    }
    // The first word holds the state; at least four bytes must be there before it is read.
    if (wmState && wmState->format == 32 && xcb_get_property_value_length(wmState.get()) >= 4) {
        const auto *state = static_cast<const uint32_t *>(xcb_get_property_value(wmState.get()));
        if (state[0] == kIconicState)
            return false;
    }
    return true;
}

QPoint X11CaptureSource::clientOrigin()
{
    if (!m_window)
        return QPoint();
    // Translates the window's own corner (0,0) into root coordinates, which is right even when a
    // window manager has put the window inside a frame. The result can be negative for a window
    // pushed off the left or top edge.
    Reply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
        m_conn, xcb_translate_coordinates(m_conn, m_window, m_root, 0, 0), nullptr));
    return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
}

// The buffer must hold width * height * 4 bytes. The whole rectangle is tried first; the clipped
// grab costs further round trips and runs only after a refusal.
bool X11CaptureSource::grab(uint8_t *pixels, const QSize &size)
{
    if (!m_window || !pixels || size.isEmpty())
        return false;
    if (grabDrawable(m_window, 0, 0, size.width(), size.height(), pixels))
        return true;
    return grabVisiblePart(pixels, size);
}

// The server refuses a rectangle that is not wholly on the screen; a window pushed partly off
// it still gives the part that is on it, black elsewhere, instead of no picture at all.
bool X11CaptureSource::grabVisiblePart(uint8_t *pixels, const QSize &size)
{
    const QSize client = clientSize();
    const xcb_screen_t *screen = screenOf(m_conn, m_root);
    // Clipping cures only an overlap with the screen edge. When the window has become smaller than
    // the requested size, the part outside it could not be read either.
    if (!screen || client.width() < size.width() || client.height() < size.height())
        return false;
    const QPoint origin = clientOrigin();
    // An 800x600 window at (-100,50) on a 1920x1080 screen gives the visible rectangle (0,50)
    // 700x600. Moved back by the origin it becomes (100,0) 700x600 within the window.
    const QRect visible = QRect(origin, size)
        & QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    // Nothing on the screen leaves nothing to read; a fully visible rectangle means the first grab
    // failed for another reason, and asking again would not help.
    if (visible.isEmpty() || visible.size() == size)
        return false;
    const QRect part = visible.translated(-origin);
    // The part has shorter rows than the target, so it needs a buffer of its own before being
    // placed.
    m_partBuffer.resize(size_t(part.width()) * size_t(part.height()) * 4);
    if (!grabDrawable(m_window, part.x(), part.y(), part.width(), part.height(),
                      m_partBuffer.data()))
        return false;
    const size_t stride = size_t(size.width()) * 4;
    const size_t partStride = size_t(part.width()) * 4;
    std::memset(pixels, 0, stride * size_t(size.height()));
    // In the 800-wide example each row copies 2800 bytes to an offset of 400 within a target row
    // of 3200.
    for (int row = 0; row < part.height(); ++row)
        std::memcpy(pixels + size_t(part.y() + row) * stride + size_t(part.x()) * 4,
                    m_partBuffer.data() + size_t(row) * partStride, partStride);
    return true;
}

bool X11CaptureSource::grabScreen(uint8_t *pixels, const QRect &rect)
{
    if (!pixels || rect.isEmpty() || !connectDisplay())
        return false;
    // With no window open, nothing has checked a format or set m_swapBytes yet, so the root window
    // is checked here.
    if (!m_window && !pixelFormatUsable(m_root))
        return false;
    return grabDrawable(m_root, rect.x(), rect.y(), rect.width(), rect.height(), pixels);
}

bool X11CaptureSource::grabDrawable(uint32_t drawable, int x, int y, int width, int height,
                                    uint8_t *pixels)
{
    // The protocol carries 16-bit coordinates and sizes.
    if (width > 0xffff || height > 0xffff || x < -0x8000 || x > 0x7fff || y < -0x8000
        || y > 0x7fff)
        return false;
    // A lent segment is never replaced; what does not fit in it comes in the reply.
    const bool fits = !m_segmentLent || size_t(width) * size_t(height) * 4 <= m_shmSize;
    // Starts as false because neither branch may have run successfully by the end.
    bool ok = false;
    if (m_shmAvailable && fits)
        ok = grabShared(drawable, x, y, width, height, pixels);
    // The flag is read a second time on purpose: ensureSegment() may have cleared it during the
    // shared attempt, and the same call then goes on with a plain image. A grab the server itself
    // refused leaves the flag set and is not repeated.
    if (!m_shmAvailable || !fits)
        ok = grabPlain(drawable, x, y, width, height, pixels);
    if (ok && m_swapBytes)
        swapPixels(pixels, size_t(width) * size_t(height));
    return ok;
}

bool X11CaptureSource::grabShared(uint32_t drawable, int x, int y, int width, int height,
                                  uint8_t *pixels)
{
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // Cannot replace a lent segment, since grabDrawable() has already made sure that the size
    // fits.
    if (!ensureSegment(bytes))
        return false;
    xcb_generic_error_t *error = nullptr;
    // The reply carries only a header; the pixels are in the segment, from offset 0, once it has
    // arrived. The casts lose nothing because grabDrawable() has checked the ranges.
    Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        m_conn,
        xcb_shm_get_image(m_conn, drawable, int16_t(x), int16_t(y), uint16_t(width),
                          uint16_t(height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_shmSeg, 0),
        &error));
    std::free(error);
    // A smaller size would leave part of the segment holding old pixels.
    if (!reply || reply->size < bytes)
        return false;
    // Grabs into the lent segment are already where they belong.
    if (pixels != m_shmAddr)
        std::memcpy(pixels, m_shmAddr, bytes);
    return true;
}

// Lends the segment itself, so that a grab into it needs no copy. The pointer stays valid until
// close(); the caller must not free it. Null tells the caller to use a buffer of its own.
uint8_t *X11CaptureSource::frameBuffer(const QSize &size)
{
    if (!m_window || size.isEmpty() || !m_shmAvailable)
        return nullptr;
    if (!m_segmentLent && !ensureSegment(size_t(size.width()) * size_t(size.height()) * 4))
        return nullptr;
    // A segment already lent is not enlarged. If 640x480 was lent (1,228,800 bytes), a request for
    // 800x600 (1,920,000 bytes) gets null.
    if (m_shmSize < size_t(size.width()) * size_t(size.height()) * 4)
        return nullptr;
    m_segmentLent = true;
    return static_cast<uint8_t *>(m_shmAddr);
}

bool X11CaptureSource::grabPlain(uint32_t drawable, int x, int y, int width, int height,
                                 uint8_t *pixels)
{
    const size_t bytes = size_t(width) * size_t(height) * 4;
    xcb_generic_error_t *error = nullptr;
    Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        m_conn,
        xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(x), int16_t(y),
                      uint16_t(width), uint16_t(height), ~0u),
        &error));
    std::free(error);
    // The length is compared before copying, because the copy reads exactly the expected number of
    // bytes from the reply.
    if (!reply || size_t(xcb_get_image_data_length(reply.get())) < bytes)
        return false;
    std::memcpy(pixels, xcb_get_image_data(reply.get()), bytes);
    return true;
}

// The segment only grows: after an 800x600 grab a 640x480 one reuses it, while 1024x768 replaces
// it. Replacing moves the address, which is why a lent segment must not get past the first test.
bool X11CaptureSource::ensureSegment(size_t bytes)
{
    if (m_shmAddr && m_shmSize >= bytes)
        return true;
    releaseSegment();
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    // shmat() reports failure as the address -1, not as null.
    void *addr = id >= 0 ? shmat(id, nullptr, 0) : reinterpret_cast<void *>(-1);
    if (addr == reinterpret_cast<void *>(-1)) {
        if (id >= 0)
            shmctl(id, IPC_RMID, nullptr);
        LOG_WARNING(QStringLiteral("X11 capture:shared memory refused,bytes=%1,using plain images")
                        .arg(bytes));
        // No code but connectDisplay() sets this flag, and only while connecting, so later grabs
        // use plain images without trying again.
        m_shmAvailable = false;
        return false;
    }
    const uint32_t seg = xcb_generate_id(m_conn);
    // The checked form waits until the server has attached or refused; only then may the segment
    // be marked for removal below. The last argument leaves it writable, as the server has to
    // store pixels in it.
    xcb_generic_error_t *error =
        xcb_request_check(m_conn, xcb_shm_attach_checked(m_conn, seg, uint32_t(id), 0));
    // Once both sides are attached (or the server refused) the segment need not outlive us.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(addr);
        LOG_WARNING(
            QStringLiteral("X11 capture:server cannot attach shared memory,using plain images"));
        m_shmAvailable = false;
        return false;
    }
    // The members are filled in only after both sides have attached, so a non-null m_shmAddr means
    // that the id, address and size all belong together.
    m_shmId = id;
    m_shmAddr = addr;
    m_shmSeg = seg;
    m_shmSize = bytes;
    return true;
}

void X11CaptureSource::releaseSegment()
{
    if (!m_shmAddr)
        return;
    if (m_conn) {
        // The server drops its mapping as well; since the segment is already marked for removal,
        // the memory is freed with the last detach.
        xcb_shm_detach(m_conn, m_shmSeg);
        xcb_flush(m_conn);
    }
    shmdt(m_shmAddr);
    m_shmAddr = nullptr;
    m_segmentLent = false;
    m_shmId = -1;
    m_shmSeg = 0;
    m_shmSize = 0;
}

bool X11CaptureSource::cursor(CaptureCursor *out)
{
    // Works without an open window, as the cursor belongs to the display.
    if (!out || !connectDisplay() || !m_xfixesAvailable)
        return false;
    Reply<xcb_xfixes_get_cursor_image_reply_t> reply(xcb_xfixes_get_cursor_image_reply(
        m_conn, xcb_xfixes_get_cursor_image(m_conn), nullptr));
    if (!reply)
        return false;
    const int width = reply->width;
    const int height = reply->height;
    // The serial changes with the cursor's image, so a pointer that merely moves skips the
    // conversion and only its position is updated.
    if (reply->cursor_serial != m_cursorSerial || m_cursorImage.size() != QSize(width, height)) {
        // The server's image is premultiplied ARGB in native 32-bit words, as Qt's format.
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        const int count = xcb_xfixes_get_cursor_image_cursor_image_length(reply.get());
        const uint32_t *data = xcb_xfixes_get_cursor_image_cursor_image(reply.get());
        // The reply must hold a word for each pixel, or the row copies would read past its end.
        if (image.isNull() || count < width * height)
            return false;
        for (int row = 0; row < height; ++row)
            std::memcpy(image.scanLine(row), data + size_t(row) * size_t(width),
                        size_t(width) * 4);
        // A changed cursor replaces the cached image and does not draw into it, so images handed
        // out earlier keep their content.
        m_cursorImage = image;
        m_cursorSerial = reply->cursor_serial;
    }
    out->showing = width > 0 && height > 0;
    out->position = QPoint(reply->x, reply->y);
    out->hotSpot = QPoint(reply->xhot, reply->yhot);
    out->image = m_cursorImage;
    return true;
}

} // namespace Platform
