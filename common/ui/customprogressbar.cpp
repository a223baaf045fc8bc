/*
 * Paints a level as a line of equal blocks in one of four directions. segmentCount() derives how
 * many blocks fit from the widget size, filledCount() scales the value to that number, and
 * paintEvent() hands each block to the virtual drawSegment(). Of the setters only setValue() asks
 * for a repaint, so the range and look are best set before it.
 */
#include "customprogressbar.h"

#include "puengine.h"

#include <QPainter>

namespace KX {

namespace {
// Taken once, the first time a bar is made.
const QColor &defaultProgressColor()
{
    static const QColor color(PUEngine::getThemeColor(QStringLiteral("#FFFFFF")));
    return color;
}
const QColor &defaultEmptyColor()
{
    static const QColor color(PUEngine::getThemeColor(QStringLiteral("#D8D8D8")));
    return color;
}
} // namespace

CustomProgressBar::CustomProgressBar(QWidget *parent)
    : QFrame(parent), m_progressColor(defaultProgressColor()), m_emptyColor(defaultEmptyColor())
{
}

void CustomProgressBar::setRange(int min, int max)
{
    m_minimum = min;
    m_maximum = max;
}

void CustomProgressBar::setValue(int value)
{
    m_value = value;
    update();
}

int CustomProgressBar::segmentCount() const
{
    if (m_maximum - m_minimum <= 0 || m_segmentWidth <= 0)
        return 0;
    const int length = (m_direction == BottomToTop || m_direction == TopToBottom) ? height() : width();
    const int step = m_segmentWidth + m_segmentSpacing;
    if (step <= 0)
        return 0;
    // The last block needs no gap after it, hence the added spacing: with blocks of 6 and gaps of
    // 4, a length of 96 gives 100 / 10 = 10 blocks.
    return qMax(0, (length + m_segmentSpacing) / step);
}

// The division rounds down: with 10 blocks and a range of 0 to 100, 55 fills 5, 99 fills 9 and
// only 100 fills all 10.
int CustomProgressBar::filledCount() const
{
    const int n = segmentCount();
    if (n <= 0)
        return 0;
    // Measured from the minimum and kept inside the bar, so that a range ending at 0 or a value
    // out of range neither divides by zero nor overflows the bar.
    const qint64 filled = qint64(n) * (qint64(m_value) - m_minimum) / (qint64(m_maximum) - m_minimum);
    return int(qBound<qint64>(0, filled, n));
}

void CustomProgressBar::drawSegment(QPainter *painter, const QRect &rect, const QColor &color)
{
    painter->setPen(QPen(color, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(color);
    // The 1 px outline makes the painted block one pixel wider and higher than rect, so a gap of 4
    // looks like 3.
    painter->drawRect(rect);
}

void CustomProgressBar::paintEvent(QPaintEvent *event)
{
    const int n = segmentCount();
    if (n <= 0)
        return;
    const int f = filledCount();
    const int count = m_showEmpty ? n : f;
    const int step = m_segmentWidth + m_segmentSpacing;
    {
        // The block ends this painter before QFrame::paintEvent() opens its own, as a widget may
        // have only one active painter.
        QPainter painter(this);
        for (int i = 0; i < count; ++i) {
            const QColor &color = i < f ? m_progressColor : m_emptyColor;
            QRect rect;
            switch (m_direction) {
            case RightToLeft:
                // Counted from the far edge: at width 100 the first block starts at 94, the next
                // at 84.
                rect = QRect(width() - m_segmentWidth - i * step, 0, m_segmentWidth, height());
                break;
            case BottomToTop:
                rect = QRect(0, height() - m_segmentWidth - i * step, width(), m_segmentWidth);
                break;
            case TopToBottom:
                rect = QRect(0, i * step, width(), m_segmentWidth);
                break;
            // Takes left to right and also unknown values, which segmentCount() measures along the
            // width too. The start offset applies only here.
            default:
                rect = QRect(m_startOffset + i * step, 0, m_segmentWidth, height());
                break;
            }
            drawSegment(&painter, rect, color);
        }
    }
    QFrame::paintEvent(event);
}

} // namespace KX
