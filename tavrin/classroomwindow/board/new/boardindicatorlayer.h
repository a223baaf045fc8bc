#pragma once

#include "boardlayer.h"

namespace KX {

// An unscaled layer: the pen and writing indicators are placed in scene coordinates.
class BoardIndicatorLayer : public BoardLayer
{
    Q_OBJECT
public:
    explicit BoardIndicatorLayer(QGraphicsScene *scene) : BoardLayer(false, scene) {}
};

} // namespace KX
