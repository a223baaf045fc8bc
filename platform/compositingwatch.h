#pragma once

#include <QObject>

class QSocketNotifier;

namespace Platform {

// Whether a compositing manager runs on the desktop, and when that changes.
//
// On X11 a compositing manager owns the selection _NET_WM_CM_S<screen>; the watch asks for its
// owner once and then follows it through XFixes selection notices on a connection of its own, so
// a compositor that starts or stops later is seen at once, without polling.
//
// TAVRIN_COMPOSITING=on|off decides instead of the server (a user whose compositor does not
// claim the selection, or a test that wants one state). Without an X display and without that
// setting the desktop counts as composited: that is what offscreen rendering shows (pixels keep
// their alpha), so pictures painted there keep their translucent parts.
class CompositingWatch : public QObject
{
    Q_OBJECT
public:
    explicit CompositingWatch(QObject *parent = nullptr);
    ~CompositingWatch() override;

    bool isComposited() const { return m_composited; }
    // True when the answer comes from the X server and follows it.
    bool isFollowingServer() const { return m_notifier != nullptr; }

signals:
    void compositedChanged(bool composited);

private:
    void readEvents();
    bool askOwner();
    void set(bool composited);

    struct Connection;
    Connection *m_x = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    bool m_composited = true;
};

} // namespace Platform
