/*
 * Paints the bar by hand in two layers, the full track and then the gradient fill, whose width
 * comes from fillWidth. The base class only supplies the value and the maximum.
 */
#include "pprogressbar.h"

#include "puengine.h"

#include <QLinearGradient>
#include <QPainter>

PProgressBar::PProgressBar(QWidget *parent) : QProgressBar(parent) {}

int PProgressBar::fillWidth() const
{
    // A maximum of 0 or below has no fill to speak of, and the fill never leaves the track.
    if (maximum() <= 0)
        return 0;
    // A 200 px bar at 30 of 100 fills 60 px. A negative value, such as Qt's initial -1, is bounded
    // to 0.
    const qreal fill = qreal(width()) * value() / maximum();
    return qBound(0, qRound(fill), width());
}

void PProgressBar::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const qreal radius = r.height() / 2;
    painter.setBrush(QColor(PUEngine::getThemeColor(QStringLiteral("#DAE2EC"))));
    painter.drawRoundedRect(r, radius, radius);

    const int fill = fillWidth();
    if (fill <= 0)
        return;
    // The gradient ends at the fill's corner, not the track's, so both colours show at every fill
    // width.
    const QPointF end(r.left() + fill, r.bottom());
    QLinearGradient gradient(r.topLeft(), end);
    gradient.setColorAt(0, QColor(PUEngine::getThemeColor(QStringLiteral("#34BFCE"))));
    gradient.setColorAt(1, QColor(PUEngine::getThemeColor(QStringLiteral("#22DB88"))));
    gradient.setSpread(QGradient::PadSpread);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(r.topLeft(), end), radius, radius);
}
