#pragma once

#include <QEvent>
#include <QLineF>
#include <QPointF>

namespace KX {

// One step of digital-pen input, posted from a pen device's thread to the GUI thread.
// Immutable: receivers pass on derived copies.
class PenEvent : public QEvent
{
public:
    enum Kind { Up = 1, Down = 2, WritingMove = 3, HoverMove = 4 };
    static constexpr QEvent::Type PenEventType = QEvent::Type(QEvent::User + 1);

    PenEvent(int kind, const QPointF &from, const QPointF &to);
    PenEvent(int kind, const QPointF &from, const QPointF &to, unsigned flag, double pressure);
    PenEvent(const PenEvent &other) = default;
    ~PenEvent() override;

    int kind() const { return m_kind; }
    QLineF line() const { return m_line; }
    qreal length() const { return m_line.length(); }
    QPointF from() const { return m_from; }
    QPointF to() const { return m_to; }
    unsigned flag() const { return m_flag; }
    double pressure() const { return m_pressure; }

    bool isUp() const { return m_kind == Up; }
    bool isDown() const { return m_kind == Down; }
    bool isWriting() const { return m_kind == WritingMove; }
    bool isHovering() const { return m_kind == HoverMove; }
    bool isMove() const { return isWriting() || isHovering(); }

    // Up and down always count; a move only when it goes somewhere.
    bool hasEffect() const;

    PenEvent translated(double dx, double dy) const;
    // Either converter null: an unchanged copy.
    PenEvent mapped(double (*fx)(double), double (*fy)(double)) const;

private:
    QLineF m_line;
    QPointF m_from;
    QPointF m_to;
    int m_kind = 0;
    unsigned m_flag = 0;
    double m_pressure = 0;
};

} // namespace KX
