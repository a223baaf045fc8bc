/*
 * Builds a stroke's path from separate straight pieces, each starting with its own move.
 */
#include "boardplainwritingunit.h"

namespace KX {

void BoardPlainWritingUnit::addSegment(const QPointF &from, const QPointF &to, bool update)
{
    if (update)
        prepareGeometryChange();
    m_path.moveTo(from);
    m_path.lineTo(to);
    pathChanged();
    if (update)
        this->update();
}

} // namespace KX
