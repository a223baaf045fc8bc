/*
 * Answers frame and hit-test queries of a polyline's box from two stored paths, so a query builds
 * nothing and the answers are only as current as those paths. The frame and its rectangle come
 * from one path, the clickable shape from the other.
 */
#pragma once

#include "boardboundingbox.h"

#include <QPainterPathStroker>

namespace KX {

class IBoardPolylineShape;

// Box of polylines: one handle on each point.
class BoardPolylineBoundingBox : public BoardBoundingBox
{
    Q_OBJECT
public:
    // The target implements IBoardPolylineShape.
    explicit BoardPolylineBoundingBox(BoardStandardObject *target);

    QPainterPath shape() const override { return m_hitPath; }
    // Derived from the outline path alone; the hit path may cover a different area.
    QRectF frameRect() const override { return m_outlinePath.boundingRect(); }
    QPainterPath framePath() const override { return m_outlinePath; }
    void layoutHandles(QVector<QRectF> &handles) override;
    void setHandleCursor(int handle) override;
    void moveHandle(int handle, const QPointF &pos) override;
    void rebuild() override;
    void followTarget() override;

private:
    void rebuildPaths();

    QPainterPath m_outlinePath;
    QPainterPath m_hitPath;
    QPainterPathStroker m_outlineStroker;
    QPainterPathStroker m_hitStroker;
    IBoardPolylineShape *m_shape;
};

} // namespace KX
