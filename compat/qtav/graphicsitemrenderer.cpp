#include "graphicsitemrenderer.h"

#include <QPainter>

namespace QtAV {

GraphicsItemRenderer::GraphicsItemRenderer(QGraphicsItem *parent) : QGraphicsObject(parent) {}

GraphicsItemRenderer::~GraphicsItemRenderer() { detachFromPlayer(); }

void GraphicsItemRenderer::resizeRenderer(const QSize &size)
{
    if (size == m_size)
        return;
    prepareGeometryChange();
    m_size = size;
}

QRectF GraphicsItemRenderer::boundingRect() const { return QRectF(QPointF(0, 0), QSizeF(m_size)); }

void GraphicsItemRenderer::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    drawFrame(painter, boundingRect());
}

bool GraphicsItemRenderer::receiveFrame(const VideoFrame &frame)
{
    const bool ok = prepareFrame(frame);
    // Painting belongs to the GUI thread; a queued call is dropped if the item is gone.
    QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
    return ok;
}

} // namespace QtAV
