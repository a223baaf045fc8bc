#pragma once

#include <QSize>
#include <QString>

#include <sys/types.h>

// An Xvfb of a benchmark's own on a free display, found through -displayfd; ended with this object.
class BenchXvfb
{
public:
    ~BenchXvfb();
    BenchXvfb() = default;
    BenchXvfb(const BenchXvfb &) = delete;
    BenchXvfb &operator=(const BenchXvfb &) = delete;

    // False when Xvfb did not name its display within waitMs.
    bool start(const QSize &screen, int waitMs = 20000);
    QString display() const { return m_display; }

private:
    pid_t m_pid = -1;
    QString m_display;
};
