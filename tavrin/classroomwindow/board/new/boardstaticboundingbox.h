/*
 * Declares a box that only marks its target: it has no handles, so the handle hooks are empty.
 */
#pragma once

#include "boardboundingbox.h"

#include <QPainterPathStroker>

namespace KX {

// A frame without handles, for text and media objects.
class BoardStaticBoundingBox : public BoardBoundingBox
{
    Q_OBJECT
public:
    explicit BoardStaticBoundingBox(BoardStandardObject *target);

    QPainterPath shape() const override;
    QRectF frameRect() const override;
    // Empty by design of this box, whose edge comes from shape and frameRect instead.
    QPainterPath framePath() const override { return QPainterPath(); }
    void layoutHandles(QVector<QRectF> &) override {}
    void setHandleCursor(int) override {}
    void moveHandle(int, const QPointF &) override {}

private:
    QPainterPathStroker m_stroker;
};

} // namespace KX
