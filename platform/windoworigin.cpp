#include "windoworigin.h"

#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>

#include <xcb/xcb.h>

#include <cstdlib>

namespace Platform {
namespace {

// One connection of our own for the process, made on first use and kept: asking costs one round
// trip, and the toolkit's own connection is not ours to use.
QMutex g_lock;
xcb_connection_t *g_conn = nullptr;
uint32_t g_root = 0;
bool g_failed = false;

bool connectLocked()
{
    if (g_conn)
        return true;
    if (g_failed || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    int screenIndex = 0;
    xcb_connection_t *conn = xcb_connect(nullptr, &screenIndex);
    if (xcb_connection_has_error(conn)) {
        xcb_disconnect(conn);
        g_failed = true;
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screenIndex && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(conn);
        g_failed = true;
        return false;
    }
    g_root = it.data->root;
    g_conn = conn;
    return true;
}

bool translate(uint32_t window, int x, int y, QPoint *at)
{
    xcb_translate_coordinates_cookie_t cookie = xcb_translate_coordinates(g_conn, window, g_root, int16_t(x), int16_t(y));
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(g_conn, cookie, nullptr);
    if (!reply)
        return false;
    *at = QPoint(reply->dst_x, reply->dst_y);
    std::free(reply);
    return true;
}

// The window's ancestor that is a child of the root: the window manager's frame, or the window.
uint32_t topOf(uint32_t window)
{
    uint32_t current = window;
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(g_conn, xcb_query_tree(g_conn, current), nullptr);
        if (!tree)
            return 0;
        const uint32_t parent = tree->parent;
        std::free(tree);
        if (parent == g_root || parent == 0)
            return current;
        current = parent;
    }
    return current;
}

} // namespace

bool WindowOrigin::clientOrigin(WId window, QPoint *origin)
{
    if (!window || !origin)
        return false;
    QMutexLocker locker(&g_lock);
    if (!connectLocked())
        return false;
    return translate(uint32_t(window), 0, 0, origin);
}

QRect WindowOrigin::frameGeometry(WId window)
{
    if (!window)
        return QRect();
    QMutexLocker locker(&g_lock);
    if (!connectLocked())
        return QRect();
    const uint32_t top = topOf(uint32_t(window));
    if (!top)
        return QRect();
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(g_conn, xcb_get_geometry(g_conn, top), nullptr);
    if (!geometry)
        return QRect();
    // A child of the root gives its outer corner in root coordinates.
    const QRect frame(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                      geometry->height + 2 * geometry->border_width);
    std::free(geometry);
    return frame;
}

} // namespace Platform
