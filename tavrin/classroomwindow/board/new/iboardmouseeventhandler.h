#pragma once

class QGraphicsSceneMouseEvent;

namespace KX {

// Items that take the board's mouse input from the scene while a tool runs.
class IBoardMouseEventHandler
{
public:
    virtual ~IBoardMouseEventHandler() = default;
    virtual void onMouseMove(QGraphicsSceneMouseEvent *event) = 0;
    virtual void onMousePress(QGraphicsSceneMouseEvent *event) = 0;
    virtual void onMouseRelease(QGraphicsSceneMouseEvent *event) = 0;
};

} // namespace KX
