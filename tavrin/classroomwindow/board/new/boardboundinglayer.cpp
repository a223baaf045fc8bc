/*
 * Keeps one selection indicator for the layer; replacing it repoints the guarded pointer at once,
 * while the old indicator lives on until the event loop deletes it.
 */
#include "boardboundinglayer.h"

#include "boardselectionindicator.h"

namespace KX {

BoardBoundingLayer::BoardBoundingLayer(QGraphicsScene *scene) : BoardLayer(true, scene) {}

BoardSelectionIndicator *BoardBoundingLayer::selectionIndicator() const { return m_indicator.data(); }

BoardSelectionIndicator *BoardBoundingLayer::createSelectionIndicator(int mode)
{
    if (m_indicator)
        m_indicator->deleteLater();
    m_indicator = new BoardSelectionIndicator(mode, this);
    return m_indicator.data();
}

} // namespace KX
