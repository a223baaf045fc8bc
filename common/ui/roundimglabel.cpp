/*
 * Shows a picture clipped to a rounded shape, scaling it away from the caller's thread.
 * setImageFile() draws at once when the pixmap cache has the scaled picture; otherwise a pool task
 * delivers it to onScalingTaskFinished(), which caches it. m_cacheKey names the picture wanted now
 * and ties the steps together.
 */
#include "roundimglabel.h"

#include "imagescalingtask.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QThreadPool>

namespace KX {

RoundImgLabel::RoundImgLabel(QWidget *parent) : ClickableLabel(parent)
{
    setObjectName(QStringLiteral("RoundImgLabel"));
}

void RoundImgLabel::setImageFile(const QString &path)
{
    if (path.isEmpty())
        return;
    // Twice the widget's size, so that the picture stays sharp on high-density screens.
    const QSize scaled = size() * 2;
    m_cacheKey = ImageScalingTask::cacheKey(path, scaled);
    QPixmap cached;
    if (QPixmapCache::find(m_cacheKey, &cached)) {
        drawPicture(cached);
        return;
    }
    auto *task = new ImageScalingTask(path, scaled);
    // Queued, so that the slot runs in the label's own thread, where widgets and the pixmap cache
    // may be used.
    connect(task, &ImageScalingTask::taskFinished, this, &RoundImgLabel::onScalingTaskFinished,
            Qt::QueuedConnection);
    QThreadPool::globalInstance()->start(task);
}

// Takes effect at the next drawPicture(); unlike setBorder(), it does not redraw.
void RoundImgLabel::setRadius(int rx, int ry)
{
    m_radiusX = rx;
    m_radiusY = ry;
}

void RoundImgLabel::setBorder(const QColor &color, int width)
{
    m_borderColor = color;
    m_borderWidth = width;
    QPixmap cached;
    // The unclipped source is taken from the cache again; if it has been dropped there, the new
    // border waits for the next drawing.
    if (!m_cacheKey.isEmpty() && QPixmapCache::find(m_cacheKey, &cached))
        drawPicture(cached);
}

void RoundImgLabel::onScalingTaskFinished(QPixmap pixmap, QString key)
{
    QPixmap cached;
    if (!QPixmapCache::find(key, &cached))
        QPixmapCache::insert(key, pixmap);
    // A result for an earlier file or size arrives late: it is kept for others, not shown.
    if (key != m_cacheKey)
        return;
    drawPicture(pixmap);
}

void RoundImgLabel::drawPicture(const QPixmap &source)
{
    const QSize scaled = size() * 2;
    QPixmap target(scaled);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // Doubled like the target: a radius of 8 is 16 here and looks like 8 again once the label
    // shrinks the picture.
    const qreal rx = 2.0 * qMax(0, m_radiusX);
    const qreal ry = 2.0 * qMax(0, m_radiusY);
    QPainterPath clip;
    if (m_radiusX <= 0 || m_radiusY <= 0)
        clip.addEllipse(0, 0, 2 * width(), 2 * height());
    else
        clip.addRoundedRect(target.rect(), rx, ry);
    painter.setClipPath(clip);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(target.rect(), rx, ry);
    painter.drawPixmap(target.rect(), source);

    if (m_borderWidth > 0) {
        painter.setPen(QPen(m_borderColor, m_borderWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawRoundedRect(QRect(QPoint(0, 0), scaled), rx, ry);
    }
    painter.end();

    // Makes the label shrink the double-size picture to its own size.
    setScaledContents(true);
    setPixmap(target);
}

} // namespace KX
