#pragma once

#include "boardlayer.h"

#include <QPointer>

namespace KX {

class BoardSelectionIndicator;

// The scaled layer above everything: bounding boxes, the mouse and the selection indicator.
class BoardBoundingLayer : public BoardLayer
{
    Q_OBJECT
public:
    explicit BoardBoundingLayer(QGraphicsScene *scene);

    // Retires the current indicator (deleted later) and makes a new one of that mode.
    BoardSelectionIndicator *createSelectionIndicator(int mode);
    BoardSelectionIndicator *selectionIndicator() const;

private:
    QPointer<BoardSelectionIndicator> m_indicator;
};

} // namespace KX
