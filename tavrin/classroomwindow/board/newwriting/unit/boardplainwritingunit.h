#pragma once

#include "boardabstractwritingunit.h"

namespace KX {

// A stroke of straight segments: pen strokes and received strokes.
class BoardPlainWritingUnit : public BoardAbstractWritingUnit
{
    Q_OBJECT
public:
    using BoardAbstractWritingUnit::BoardAbstractWritingUnit;

    QPainterPath path() const override { return m_path; }
    void addSegment(const QPointF &from, const QPointF &to, bool update) override;

private:
    QPainterPath m_path;
};

} // namespace KX
