/*
 * Drives and reads an X display over a single xcb connection. connect() opens it and keeps the
 * first screen's root window, which pointer moves and grabs then address, so it must succeed
 * before the other calls. Input requests are flushed but not waited for; sync() and grab() block
 * on a reply, and the server handles one connection's requests in order.
 */
#include "xprobe.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <time.h>

#include <cstdlib>
#include <cstring>

namespace ClassBench {

qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

XProbe::~XProbe()
{
    if (m_c)
        xcb_disconnect(m_c);
}

bool XProbe::connect(const QString &display)
{
    m_c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    // xcb_connect returns an object even on failure, so the error state is tested rather than
    // null, and the destructor still has something to release.
    if (xcb_connection_has_error(m_c))
        return false;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(m_c, &xcb_test_id);
    return xtest && xtest->present;
}

void XProbe::moveTo(const QPoint &p)
{
    xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, qint16(p.x()), qint16(p.y()), 0);
    xcb_flush(m_c);
}

void XProbe::button(bool press)
{
    xcb_test_fake_input(m_c, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_c);
}

QImage XProbe::grab(const QRect &area)
{
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        m_c, xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, qint16(area.x()), qint16(area.y()),
                           quint16(area.width()), quint16(area.height()), ~0u),
        nullptr);
    if (!reply)
        return QImage();
    QImage image;
    const int length = xcb_get_image_data_length(reply);
    // RGB32 needs four bytes a pixel. A 100x50 area needs 20000 bytes, giving a stride of 400; a
    // 16-bit screen would send about half and yields the null image.
    if (length >= area.width() * area.height() * 4) {
        image = QImage(area.size(), QImage::Format_RGB32);
        const uint8_t *data = xcb_get_image_data(reply);
        const int stride = length / area.height();
        for (int y = 0; y < area.height(); ++y)
            std::memcpy(image.scanLine(y), data + y * stride, size_t(area.width()) * 4);
    }
    std::free(reply);
    return image;
}

void XProbe::sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

} // namespace ClassBench
