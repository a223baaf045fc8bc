/*
 * Answers which window lies under a screen point and returns its rectangle in root coordinates.
 * The search takes the root's children from the top of the stack down, skips the frame of the
 * excluded window, and then descends through the children at that point. Each step is a separate
 * question to the server, so windows may vanish in between; a missing reply skips a candidate,
 * ends the descent or gives an empty rectangle.
 */
#include "x11windowfinder.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace Platform {
namespace {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Lets the compiler deduce the reply type at each call. A null reply is fine, since unique_ptr
// does not call the deleter for it.
template <typename T> Reply<T> reply(T *r) { return Reply<T>(r, &std::free); }

} // namespace

X11WindowFinder::~X11WindowFinder()
{
    if (m_conn)
        xcb_disconnect(m_conn);
}

bool X11WindowFinder::connectDisplay()
{
    if (m_conn)
        return !xcb_connection_has_error(m_conn);
    int screenIndex = 0;
    m_conn = xcb_connect(nullptr, &screenIndex);
    if (xcb_connection_has_error(m_conn)) {
        // Even a failed connection object has to be disconnected; the null pointer then allows a
        // new try on the next call.
        xcb_disconnect(m_conn);
        m_conn = nullptr;
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_conn));
    for (int i = 0; i < screenIndex && it.rem; ++i)
        xcb_screen_next(&it);
    m_root = it.rem ? it.data->root : 0;
    return m_root != 0;
}

// Climbs from parent to parent: for a client inside a frame inside the root, the result is the
// frame. Returns 0 when a window has disappeared or the climb takes more than 64 steps.
uint32_t X11WindowFinder::topLevelOf(uint32_t window)
{
    // A window manager puts top-level windows into frames: the child of the root is the frame.
    for (int depth = 0; window && depth < 64; ++depth) {
        auto tree = reply(xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, window), nullptr));
        if (!tree)
            return 0;
        if (tree->parent == m_root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
    return 0;
}

bool X11WindowFinder::viewable(uint32_t window)
{
    auto attributes =
        reply(xcb_get_window_attributes_reply(m_conn, xcb_get_window_attributes(m_conn, window), nullptr));
    // Input-only windows receive events but show nothing, so they must not hide the window below
    // them.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
        && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
}

QRect X11WindowFinder::windowRectAt(const QPoint &pos, WId skip)
{
    if (!connectDisplay())
        return QRect();
    // The root's children are frames, so the excluded window has to be turned into its frame
    // before comparing. No window has the id 0, which therefore excludes nothing.
    const uint32_t skipped = skip ? topLevelOf(uint32_t(skip)) : 0;
    auto tree = reply(xcb_query_tree_reply(m_conn, xcb_query_tree(m_conn, m_root), nullptr));
    if (!tree)
        return QRect();
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    uint32_t found = 0;
    // The children come bottom to top.
    for (int i = count - 1; i >= 0 && !found; --i) {
        const uint32_t child = children[i];
        if (child == skipped || !viewable(child))
            continue;
        auto geometry = reply(xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, child), nullptr));
        if (!geometry)
            continue;
        // X gives the position of the border's outer corner but a size without the border. At x
        // 100 with width 300 and border 2, the window covers 304 pixels, from 100 to 403.
        const int border = geometry->border_width;
        const QRect outer(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
        if (outer.contains(pos))
            found = child;
    }
    if (!found)
        return QRect();
    // Down the tree: the viewable child at the point, until none is left (or the same returns).
    for (int depth = 0; depth < 64; ++depth) {
        // Besides converting the point, the reply names the child of the window that contains it,
        // so no child list has to be searched.
        auto at = reply(xcb_translate_coordinates_reply(
            m_conn, xcb_translate_coordinates(m_conn, m_root, found, int16_t(pos.x()), int16_t(pos.y())), nullptr));
        if (!at || at->child == XCB_WINDOW_NONE || at->child == found || !viewable(at->child))
            break;
        found = at->child;
    }
    // The geometry is relative to the parent, so only its size is used; the position comes from
    // translating the window's own corner. The border is left out of the result.
    auto geometry = reply(xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, found), nullptr));
    auto origin = reply(
        xcb_translate_coordinates_reply(m_conn, xcb_translate_coordinates(m_conn, found, m_root, 0, 0), nullptr));
    if (!geometry || !origin)
        return QRect();
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

} // namespace Platform
