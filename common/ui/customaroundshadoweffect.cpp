/*
 * Draws a widget with a blurred, tinted copy of its outline behind it. The setters store the shape
 * values and ask for a repaint, and those that change the extent also refresh the bounding
 * rectangle. draw() then enlarges the source pixmap, blurs its alpha, colours the result and puts
 * the source on top.
 */
#include "customaroundshadoweffect.h"

#include <QImage>
#include <QPainter>

// Qt's own blur of the drop-shadow effect, exported by the widgets module.
QT_BEGIN_NAMESPACE
extern Q_WIDGETS_EXPORT void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius,
                                          bool quality, bool alphaOnly, int transposed = 0);
QT_END_NAMESPACE

namespace KX {

CustomAroundShadowEffect::CustomAroundShadowEffect(QObject *parent) : QGraphicsEffect(parent) {}

void CustomAroundShadowEffect::setDistance(double distance)
{
    m_distance = distance;
    updateBoundingRect();
}

void CustomAroundShadowEffect::setBlurRadius(double radius)
{
    m_blurRadius = radius;
    updateBoundingRect();
}

void CustomAroundShadowEffect::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void CustomAroundShadowEffect::setOffset(int x, int y)
{
    m_offsetX = x;
    m_offsetY = y;
    update();
}

QRectF CustomAroundShadowEffect::boundingRectFor(const QRectF &rect) const
{
    // With the defaults 4 and 10 the area grows by 14 px on each side, which draw() gets back as
    // transparent padding for the blur to spread into.
    const qreal grow = m_distance + m_blurRadius;
    return rect.united(rect.adjusted(-grow, -grow, grow, grow));
}

void CustomAroundShadowEffect::draw(QPainter *painter)
{
    if (m_distance + m_blurRadius <= 0) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset, PadToEffectiveBoundingRect);
    if (source.isNull())
        return;

    const QTransform restore = painter->worldTransform();
    // The pixmap and its offset are in device coordinates, so a remaining world transform would be
    // applied twice.
    painter->setWorldTransform(QTransform());

    const int d = qRound(m_distance);
    const QSize size = source.size() + QSize(2 * d, 2 * d);
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawPixmap(m_offsetX - d, m_offsetY - d,
                     source.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }

    QImage blurred(size, QImage::Format_ARGB32_Premultiplied);
    blurred.fill(Qt::transparent);
    {
        QPainter p(&blurred);
        qt_blurImage(&p, shadow, m_blurRadius, false, true);
    }
    shadow = blurred;
    {
        QPainter p(&shadow);
        // SourceIn keeps the blurred alpha and replaces the colour: alpha 80 over a blurred alpha
        // of 128 gives about 40.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(shadow.rect(), m_color);
    }

    painter->drawImage(offset, shadow);
    painter->drawPixmap(offset, source);
    painter->setWorldTransform(restore);
}

} // namespace KX
