/*
 * Builds a curved stroke path, either segment by segment, from a finished path or from a list of
 * points.
 */
#include "boardsmoothwritingunit.h"

namespace KX {

void BoardSmoothWritingUnit::addSegment(const QPointF &from, const QPointF &to, bool update)
{
    if (from == to)
        return;
    if (update)
        prepareGeometryChange();
    if (m_path.isEmpty())
        m_path.moveTo(from);
    // The curve bends at from and ends halfway: (0,0)-(10,0) then (10,0)-(10,10) reaches (5,0),
    // then (10,5).
    m_path.quadTo(from, (from + to) * 0.5);
    pathChanged();
    if (update)
        this->update();
}

void BoardSmoothWritingUnit::setPath(const QPainterPath &path)
{
    prepareGeometryChange();
    m_path = path;
    pathChanged();
    reach(path.controlPointRect());
}

void BoardSmoothWritingUnit::setPoints(const QList<QPointF> &points)
{
    if (points.size() < 2)
        return;
    prepareGeometryChange();
    m_path = QPainterPath();
    pathChanged();
    for (int i = 1; i < points.size(); ++i)
        appendLine(points.at(i - 1), points.at(i), false);
    update();
}

} // namespace KX
