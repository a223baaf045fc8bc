/*
 * Gives a line-shaped object a box that follows the line itself instead of a rectangle. The box
 * holds its own copy of the line: takeTargetLine() refreshes it from the object, while a handle
 * drag edits the copy and moves the object to match. Both ways end in rebuildPaths(), which renews
 * the drawn outline and the hit area.
 */
#include "boardlinearboundingbox.h"

#include "boardstandardobject.h"

#include <QCursor>
#include "iboardlineshape.h"

namespace KX {

BoardLinearBoundingBox::BoardLinearBoundingBox(BoardStandardObject *target)
    : BoardBoundingBox(2, target), m_shape(dynamic_cast<IBoardLineShape *>(target))
{
    setFlag(ItemClipsToShape);
    setFlag(ItemClipsChildrenToShape);
    const qreal width = m_shape ? m_shape->outlineWidth() : 20;
    m_outlineStroker.setWidth(width);
    // The hit area reaches one unit further than the outline on each side, for example 22 against
    // 20.
    m_hitStroker.setWidth(width + 2);
    takeTargetLine();
}

void BoardLinearBoundingBox::takeTargetLine()
{
    if (m_shape)
        m_line = m_shape->line();
    rebuildPaths();
}

void BoardLinearBoundingBox::rebuildPaths()
{
    // Must come before the paths change, because the box's geometry is read from them.
    prepareGeometryChange();
    QPainterPath path(m_line.p1());
    path.lineTo(m_line.p2());
    m_outlinePath = m_outlineStroker.createStroke(path);
    m_hitPath = m_hitStroker.createStroke(path);
}

void BoardLinearBoundingBox::layoutHandles(QVector<QRectF> &handles)
{
    if (handles.size() < 2)
        return;
    handles[0].moveCenter(m_line.p1());
    handles[1].moveCenter(m_line.p2());
}

void BoardLinearBoundingBox::setHandleCursor(int) { setCursor(Qt::SizeAllCursor); }

void BoardLinearBoundingBox::moveHandle(int handle, const QPointF &pos)
{
    if (handle == 0)
        m_line.setP1(pos);
    else if (handle == 1)
        m_line.setP2(pos);
    else
        return;
    // Keep the line's bounding rectangle at the object's origin.
    const QPointF t(qMin(m_line.x1(), m_line.x2()), qMin(m_line.y1(), m_line.y2()));
    if (BoardStandardObject *object = target())
        object->moveBy(t.x(), t.y());
    // Dragging p1 to (-10, 5) with p2 at (100, 50) gives t = (-10, 5): the object moves by t and
    // the line becomes (0, 0) to (110, 45), so it stays in place on the board.
    m_line.translate(-t);
    rebuildPaths();
}

void BoardLinearBoundingBox::rebuild()
{
    takeTargetLine();
    BoardBoundingBox::rebuild();
}

void BoardLinearBoundingBox::followTarget()
{
    takeTargetLine();
    BoardBoundingBox::followTarget();
}

} // namespace KX
