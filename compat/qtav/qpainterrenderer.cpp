/*
 * Keeps the latest frame under a mutex, so that one thread can store it while another paints from
 * a copy that shares its pixels, without holding the lock during the drawing.
 */
#include "qpainterrenderer.h"

#include <QPainter>

namespace QtAV {

QPainterRenderer::QPainterRenderer() = default;

QPainterRenderer::~QPainterRenderer() { detachFromPlayer(); }

QImage QPainterRenderer::currentImage() const
{
    QMutexLocker lock(&m_mutex);
    return m_image;
}

bool QPainterRenderer::receiveFrame(const VideoFrame &frame) { return prepareFrame(frame); }

bool QPainterRenderer::prepareFrame(const VideoFrame &frame)
{
    QMutexLocker lock(&m_mutex);
    m_image = frame.toImage();
    return frame.isValid();
}

void QPainterRenderer::drawFrame(QPainter *painter, const QRectF &target) const
{
    painter->fillRect(target, Qt::black);
    const QImage image = currentImage();
    if (image.isNull() || target.isEmpty())
        return;
    QSizeF fitted = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatio);
    QRectF place(QPointF(0, 0), fitted);
    // A 1920 x 1080 picture in an 800 x 600 target becomes 800 x 450, with 75 black rows above and
    // below.
    place.moveCenter(target.center());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(place, image);
}

} // namespace QtAV
