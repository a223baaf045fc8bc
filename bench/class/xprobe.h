#pragma once

// What the class benchmark does on its X display from outside the program: an Xvfb of its own,
// pointer input through the XTest extension (as a real pointer reaches the program) and reads of
// what the screen shows, each on a connection of its own so that threads can share the display.
#include "benchxvfb.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <sys/types.h>

struct xcb_connection_t;

namespace ClassBench {

class XProbe
{
public:
    ~XProbe();
    bool connect(const QString &display);
    // XTest input at root coordinates; sent at once.
    void moveTo(const QPoint &p);
    void button(bool press);
    // What the screen shows there (RGB32), read from the server; null when the read failed.
    QImage grab(const QRect &area);
    // One round trip: the server has handled everything sent before.
    void sync();

private:
    xcb_connection_t *m_c = nullptr;
    unsigned m_root = 0;
};

// CLOCK_MONOTONIC, the clock the benchmark's processes share.
qint64 monotonicNs();

} // namespace ClassBench
