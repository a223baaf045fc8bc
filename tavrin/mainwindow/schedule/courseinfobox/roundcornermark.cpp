/*
 * Paints a filled shape behind the label's text, in a theme colour until setColor replaces it.
 */
#include "roundcornermark.h"

#include "puengine.h"

#include <QPainter>

namespace KX {

RoundCornerMark::RoundCornerMark(int xRadius, int yRadius, QWidget *parent)
    : ClickableLabel(parent), m_xRadius(xRadius), m_yRadius(yRadius),
      m_color(PUEngine::getThemeColor(QStringLiteral("#F14970")))
{
    setObjectName(QStringLiteral("RoundCornerMark"));
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
}

void RoundCornerMark::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void RoundCornerMark::paintEvent(QPaintEvent *event)
{
    {
        // The inner block ends this painter before the base paints: Qt allows one active painter
        // per widget. The base comes second so that the text lies on top of the fill.
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        // Radii 0 and 0 on a square label give a circle; 4 and 4 give corners of 4 pixels.
        if (m_xRadius < 1 || m_yRadius < 1)
            painter.drawEllipse(rect());
        else
            painter.drawRoundedRect(rect(), m_xRadius, m_yRadius, Qt::AbsoluteSize);
    }
    ClickableLabel::paintEvent(event);
}

} // namespace KX
