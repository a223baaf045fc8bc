/*
 * Frames the target with a thin band along its rectangle, which is read afresh on each query, so
 * no geometry is kept here.
 */
#include "boardstaticboundingbox.h"

#include "boardstandardobject.h"

namespace KX {

BoardStaticBoundingBox::BoardStaticBoundingBox(BoardStandardObject *target) : BoardBoundingBox(0, target)
{
    m_stroker.setWidth(2);
    m_stroker.setCapStyle(Qt::SquareCap);
    m_stroker.setJoinStyle(Qt::MiterJoin);
    setFlag(ItemClipsToShape);
    setFlag(ItemClipsChildrenToShape);
}

QRectF BoardStaticBoundingBox::frameRect() const { return target() ? target()->rect() : QRectF(); }

QPainterPath BoardStaticBoundingBox::shape() const
{
    QPainterPath outline;
    outline.addRect(frameRect());
    // The 2 wide stroke reaches 1 to each side of the edge.
    return m_stroker.createStroke(outline);
}

} // namespace KX
