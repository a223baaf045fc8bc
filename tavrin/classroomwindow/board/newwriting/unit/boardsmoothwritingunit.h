#pragma once

#include "boardabstractwritingunit.h"

namespace KX {

// A stroke drawn as a curve through the midpoints of its segments: mouse strokes.
class BoardSmoothWritingUnit : public BoardAbstractWritingUnit
{
    Q_OBJECT
public:
    using BoardAbstractWritingUnit::BoardAbstractWritingUnit;

    QPainterPath path() const override { return m_path; }
    void addSegment(const QPointF &from, const QPointF &to, bool update) override;

    // Already in board coordinates.
    void setPath(const QPainterPath &path);
    // Scene points of a whole stroke; fewer than two change nothing.
    void setPoints(const QList<QPointF> &points);

private:
    QPainterPath m_path;
};

} // namespace KX
