#pragma once

#include "boardlayerobject.h"
#include "iboardmouseeventhandler.h"

#include <QSet>

class QGraphicsRectItem;

namespace KX {

// The rubber band of the two selection tools: type 1 selects the objects it covers, type 2 dims
// the selectable ones and removes them on release.
class BoardSelectionIndicator : public BoardLayerObject, public IBoardMouseEventHandler
{
    Q_OBJECT
public:
    enum Type { ObjectSelection = 1, StrokeSelection = 2 };

    BoardSelectionIndicator(int type, BoardLayer *layer);

    int type() const { return m_type; }
    QGraphicsRectItem *rectItem() const { return m_rectItem; }
    QSet<BoardLayerObject *> marked() const { return m_marked; }

    void onMouseMove(QGraphicsSceneMouseEvent *event) override;
    void onMousePress(QGraphicsSceneMouseEvent *event) override;
    void onMouseRelease(QGraphicsSceneMouseEvent *event) override;

    QRectF rect() const override;
    void paint(QPainter *) override {}
    using BoardObject::paint;

private:
    void updateArea(QGraphicsSceneMouseEvent *event);

    int m_type;
    QGraphicsRectItem *m_rectItem;
    QSet<BoardLayerObject *> m_marked;
};

} // namespace KX
