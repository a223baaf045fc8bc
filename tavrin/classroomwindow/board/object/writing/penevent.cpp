/*
 * Carries one pen step as a segment with its kind, flag and pressure; moving or mapping it builds
 * a new event, so the stored line always matches its end points.
 */
#include "penevent.h"

namespace KX {

PenEvent::PenEvent(int kind, const QPointF &from, const QPointF &to) : PenEvent(kind, from, to, 0, 0) {}

PenEvent::PenEvent(int kind, const QPointF &from, const QPointF &to, unsigned flag, double pressure)
    : QEvent(PenEventType), m_line(from, to), m_from(from), m_to(to), m_kind(kind), m_flag(flag),
      m_pressure(pressure)
{
}

PenEvent::~PenEvent() = default;

bool PenEvent::hasEffect() const
{
    if (isUp() || isDown())
        return true;
    // QPointF compares with a tolerance, so a move of mere rounding error has no effect.
    return m_from != m_to;
}

PenEvent PenEvent::translated(double dx, double dy) const
{
    const QPointF offset(dx, dy);
    return PenEvent(m_kind, m_from + offset, m_to + offset, m_flag, m_pressure);
}

PenEvent PenEvent::mapped(double (*fx)(double), double (*fy)(double)) const
{
    // One missing function leaves both axes unmapped, not just its own.
    if (!fx || !fy)
        return *this;
    return PenEvent(m_kind, QPointF(fx(m_from.x()), fy(m_from.y())), QPointF(fx(m_to.x()), fy(m_to.y())), m_flag,
                    m_pressure);
}

} // namespace KX
