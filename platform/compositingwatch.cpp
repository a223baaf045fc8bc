#include "compositingwatch.h"

#include "wyxlog.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <cstdlib>

namespace Platform {

struct CompositingWatch::Connection
{
    xcb_connection_t *conn = nullptr;
    xcb_atom_t selection = XCB_ATOM_NONE;
    uint8_t fixesEvent = 0;
};

namespace {

// "on"/"off" (or 1/0, yes/no); anything else leaves the choice to the server.
int forcedState()
{
    const QByteArray value = qgetenv("TAVRIN_COMPOSITING").trimmed().toLower();
    if (value == "on" || value == "1" || value == "yes")
        return 1;
    if (value == "off" || value == "0" || value == "no")
        return 0;
    return -1;
}

} // namespace

CompositingWatch::CompositingWatch(QObject *parent) : QObject(parent)
{
    const int forced = forcedState();
    if (forced >= 0) {
        m_composited = forced == 1;
        LOG_INFO(QStringLiteral("compositing:forced=%1").arg(m_composited));
        return;
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;

    int screen = 0;
    xcb_connection_t *conn = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(conn)) {
        xcb_disconnect(conn);
        LOG_WARNING(QStringLiteral("compositing:no_display"));
        return;
    }
    m_x = new Connection;
    m_x->conn = conn;

    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, uint16_t(name.size()), name.constData()), nullptr);
    if (atom) {
        m_x->selection = atom->atom;
        std::free(atom);
    }

    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    const xcb_window_t root = it.rem ? it.data->root : XCB_WINDOW_NONE;

    // Notices need XFixes; without it the first answer stands.
    const xcb_query_extension_reply_t *fixes = xcb_get_extension_data(conn, &xcb_xfixes_id);
    bool watching = false;
    if (fixes && fixes->present && root != XCB_WINDOW_NONE && m_x->selection != XCB_ATOM_NONE) {
        xcb_xfixes_query_version_reply_t *version = xcb_xfixes_query_version_reply(
            conn, xcb_xfixes_query_version(conn, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), nullptr);
        if (version) {
            std::free(version);
            m_x->fixesEvent = fixes->first_event;
            xcb_xfixes_select_selection_input(conn, root, m_x->selection,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                                                  | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                                                  | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
            xcb_flush(conn);
            watching = true;
        }
    }
    // Asked after the notices are on, so a change in between is not missed.
    askOwner();
    if (watching) {
        m_notifier = new QSocketNotifier(xcb_get_file_descriptor(conn), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &CompositingWatch::readEvents);
        readEvents();
    }
    LOG_INFO(QStringLiteral("compositing:composited=%1,following=%2").arg(m_composited).arg(watching));
}

CompositingWatch::~CompositingWatch()
{
    delete m_notifier;
    if (m_x) {
        xcb_disconnect(m_x->conn);
        delete m_x;
    }
}

bool CompositingWatch::askOwner()
{
    if (!m_x || m_x->selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(m_x->conn, xcb_get_selection_owner(m_x->conn, m_x->selection), nullptr);
    if (!owner)
        return false;
    const bool composited = owner->owner != XCB_WINDOW_NONE;
    std::free(owner);
    set(composited);
    return true;
}

void CompositingWatch::readEvents()
{
    if (!m_x)
        return;
    for (;;) {
        bool changed = false;
        // Events that came in while a reply was awaited are queued already: the socket no longer
        // tells of them, so the queue is read out too.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_x->conn)) {
            if ((event->response_type & 0x7f) == m_x->fixesEvent + XCB_XFIXES_SELECTION_NOTIFY)
                changed = true;
            std::free(event);
        }
        if (xcb_connection_has_error(m_x->conn)) {
            // The display went away: keep the last answer, stop listening.
            LOG_WARNING(QStringLiteral("compositing:connection_lost"));
            if (m_notifier)
                m_notifier->setEnabled(false);
            return;
        }
        // The owner is asked again rather than read from the notice: several notices may have
        // come at once, and only the last state matters.
        if (!changed)
            return;
        askOwner();
    }
}

void CompositingWatch::set(bool composited)
{
    if (composited == m_composited)
        return;
    m_composited = composited;
    LOG_INFO(QStringLiteral("compositing:composited=%1").arg(composited));
    emit compositedChanged(composited);
}

} // namespace Platform
