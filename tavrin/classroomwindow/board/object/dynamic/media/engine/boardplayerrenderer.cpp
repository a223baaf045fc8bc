/*
 * Fits the video surface into its window without distorting the picture; with no valid aspect size
 * it fills the window.
 */
#include "boardplayerrenderer.h"

#include "graphicsitemrenderer.h"

#include <QGraphicsObject>

namespace KX {

BoardPlayerRenderer::BoardPlayerRenderer(QGraphicsObject *parent)
    : QObject(parent), m_renderer(new QtAV::GraphicsItemRenderer(parent))
{
}

void BoardPlayerRenderer::resize(const QSizeF &size)
{
    if (!m_renderer)
        return;
    QSizeF target = size;
    // A 1920 x 1080 aspect in a 400 x 300 window gives 400 x 225, placed at y = 37.5.
    if (m_aspectSize.isValid() && !m_aspectSize.isEmpty())
        target = QSizeF(m_aspectSize).scaled(size, Qt::KeepAspectRatio);
    // Centred in the window, so bars are shared out on both sides.
    m_renderer->setPos((size.width() - target.width()) / 2, (size.height() - target.height()) / 2);
    m_renderer->resizeRenderer(target.toSize());
}

void BoardPlayerRenderer::setZValue(double z)
{
    if (m_renderer)
        m_renderer->setZValue(z);
}

} // namespace KX
