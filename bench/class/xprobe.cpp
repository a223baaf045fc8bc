#include "xprobe.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace ClassBench {

namespace {

// The XTEST extension's FakeInput request, written out: Debian's libxcb has no package of its
// own for the extension's bindings, and the request is small and fixed.
xcb_extension_t g_xtest = {"XTEST", 0};
constexpr uint8_t kFakeInput = 2;

struct FakeInputRequest
{
    uint8_t majorOpcode;
    uint8_t minorOpcode;
    uint16_t length;
    uint8_t type;
    uint8_t detail;
    uint8_t pad0[2];
    uint32_t time;
    uint32_t root;
    uint8_t pad1[8];
    int16_t rootX;
    int16_t rootY;
    uint8_t pad2[7];
    uint8_t deviceId;
};
static_assert(sizeof(FakeInputRequest) == 36, "FakeInput is nine words");

void fakeInput(xcb_connection_t *c, uint8_t type, uint8_t detail, uint32_t root, int16_t x, int16_t y)
{
    static const xcb_protocol_request_t request = {2, &g_xtest, kFakeInput, 1};
    FakeInputRequest out{};
    out.type = type;
    out.detail = detail;
    out.root = root;
    out.rootX = x;
    out.rootY = y;
    iovec parts[4];
    parts[2].iov_base = &out;
    parts[2].iov_len = sizeof(out);
    parts[3].iov_base = nullptr;
    parts[3].iov_len = 0;
    xcb_send_request(c, 0, parts + 2, &request);
}

} // namespace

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
    if (xcb_connection_has_error(m_c))
        return false;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(m_c, &g_xtest);
    return xtest && xtest->present;
}

void XProbe::moveTo(const QPoint &p)
{
    fakeInput(m_c, XCB_MOTION_NOTIFY, 0, m_root, qint16(p.x()), qint16(p.y()));
    xcb_flush(m_c);
}

void XProbe::button(bool press)
{
    fakeInput(m_c, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_NONE, 0, 0);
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
