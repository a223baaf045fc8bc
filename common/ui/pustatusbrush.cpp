/*
 * Builds the fill for a state from two colour sets.
 */
#include "pustatusbrush.h"

#include <QLinearGradient>

PUStatusBrush::PUStatusBrush(const PUStatusColor &start, const PUStatusColor &end)
    : m_start(start), m_end(end)
{
}

QBrush PUStatusBrush::brush(int state, const QRect &rect) const
{
    const QColor c1 = m_start.color(state);
    const QColor c2 = m_end.color(state);
    // Equal ends need no gradient; a fully transparent pair gives NoBrush, so nothing is filled.
    if (c1 == c2)
        return c1.alpha() > 0 ? QBrush(c1) : QBrush(Qt::NoBrush);
    // The gradient runs in the painter's coordinates, so rect has to be the area that is then
    // painted.
    QLinearGradient gradient(rect.topLeft(), rect.topRight());
    gradient.setColorAt(0, c1);
    gradient.setColorAt(1, c2);
    return QBrush(gradient);
}

PUStatusBrush PUStatusBrush::primaryGradient(bool lightDisabled)
{
    // Both ends get the same disabled text, so state 3 comes out solid.
    const QString disabled = lightDisabled ? QStringLiteral("#81DAD6") : QStringLiteral("#333333");
    return PUStatusBrush(PUStatusColor(QStringLiteral("#34BFCE"), QStringLiteral("#48C5D2"),
                                       QStringLiteral("#2EABB9"), disabled),
                         PUStatusColor(QStringLiteral("#22DB88"), QStringLiteral("#38DE94"),
                                       QStringLiteral("#1EC47B"), disabled));
}
