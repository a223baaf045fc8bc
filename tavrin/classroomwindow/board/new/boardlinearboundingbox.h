#pragma once

#include "boardboundingbox.h"

#include <QLineF>
#include <QPainterPathStroker>

namespace KX {

class IBoardLineShape;

// Box of lines and arrows: one handle on each end point.
class BoardLinearBoundingBox : public BoardBoundingBox
{
    Q_OBJECT
public:
    // The target implements IBoardLineShape.
    explicit BoardLinearBoundingBox(BoardStandardObject *target);

    // The line as the current drag leaves it; the line object reads it while it is resized.
    QLineF line() const { return m_line; }

    QPainterPath shape() const override { return m_hitPath; }
    QRectF frameRect() const override { return m_outlinePath.boundingRect(); }
    QPainterPath framePath() const override { return m_outlinePath; }
    void layoutHandles(QVector<QRectF> &handles) override;
    void setHandleCursor(int handle) override;
    void moveHandle(int handle, const QPointF &pos) override;
    void rebuild() override;
    void followTarget() override;

private:
    void takeTargetLine();
    void rebuildPaths();

    QPainterPath m_outlinePath;
    QPainterPath m_hitPath;
    QPainterPathStroker m_outlineStroker;
    QPainterPathStroker m_hitStroker;
    QLineF m_line;
    IBoardLineShape *m_shape;
};

} // namespace KX
