#pragma once

#include "pustatuscolor.h"

#include <QBrush>
#include <QRect>

// A start and an end colour set: solid where they agree, else a left-to-right gradient.
class PUStatusBrush
{
public:
    PUStatusBrush() = default;
    PUStatusBrush(const PUStatusColor &start, const PUStatusColor &end);

    PUStatusColor &start() { return m_start; }
    PUStatusColor &end() { return m_end; }
    const PUStatusColor &start() const { return m_start; }
    const PUStatusColor &end() const { return m_end; }
    void setStart(const PUStatusColor &c) { m_start = c; }
    void setEnd(const PUStatusColor &c) { m_end = c; }

    QBrush brush(int state, const QRect &rect) const;

    // The accent gradient; disabled is a light tint or a dark grey.
    static PUStatusBrush primaryGradient(bool lightDisabled);

private:
    PUStatusColor m_start;
    PUStatusColor m_end;
};
