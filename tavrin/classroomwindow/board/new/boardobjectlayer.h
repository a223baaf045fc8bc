#pragma once

#include "boardlayer.h"
#include "iboardmouseeventhandler.h"

namespace KX {

class BoardTextObject;

// The scaled layer of the standard objects (text, shapes, stickers, pictures).
class BoardObjectLayer : public BoardLayer, public IBoardMouseEventHandler
{
    Q_OBJECT
public:
    explicit BoardObjectLayer(QGraphicsScene *scene);

    bool removeWriting(qint64 uniqueId, bool silent, bool isGroup) override;

    void onMouseMove(QGraphicsSceneMouseEvent *event) override;
    void onMousePress(QGraphicsSceneMouseEvent *event) override;
    // Objects moved or changed by the mouse are sent again.
    void onMouseRelease(QGraphicsSceneMouseEvent *event) override;

    // No standard object keeps a hover state.
    void clearHover();
    // The first text, in child order, under that scene point.
    BoardTextObject *textObjectAt(const QPointF &scenePoint) const;
};

} // namespace KX
