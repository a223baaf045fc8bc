#pragma once

#include "boardboundingbox.h"

#include <QPainterPathStroker>

namespace KX {

// Box of pictures, stickers, box shapes and the player window: 4 corner handles that keep the
// aspect ratio, or 8 with side handles that change it.
class BoardRectangularBoundingBox : public BoardBoundingBox
{
    Q_OBJECT
public:
    BoardRectangularBoundingBox(int handleCount, BoardStandardObject *target);

    QRectF innerRect() const;
    QRectF outlineRect() const { return m_outline; }
    double aspectRatio() const { return m_aspectRatio; }
    double minimumSize() const { return m_minimumSize; }
    void setMinimumSize(double size) { m_minimumSize = size; }

    QPainterPath shape() const override;
    QRectF frameRect() const override { return m_outline; }
    QPainterPath framePath() const override;
    void layoutHandles(QVector<QRectF> &handles) override;
    void setHandleCursor(int handle) override;
    void moveHandle(int handle, const QPointF &pos) override;
    void followTarget() override;

private:
    void takeTargetRect();

    QRectF m_outline;
    double m_aspectRatio = 1.0;
    double m_minimumSize = 50;
    QPainterPathStroker m_stroker;
};

} // namespace KX
