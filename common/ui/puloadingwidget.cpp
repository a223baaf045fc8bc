/*
 * Animates three bars with a timer that runs while the widget is shown. Each tick shifts the
 * positions and requests a repaint, and painting converts positions to rectangles scaled to the
 * widget's size.
 */
#include "puloadingwidget.h"

#include "puengine.h"

#include <QPainter>
#include <QTimerEvent>

PULoadingWidget::PULoadingWidget(QWidget *parent)
    : QWidget(parent), m_color(PUEngine::getThemeColor(QStringLiteral("#03B5AD")))
{
    // Gives 133, 116 and 100: different starting points with equal speed keep the bars out of
    // step.
    m_positions[0] = 100 + int(m_overshoot * 0.66);
    m_positions[1] = 100 + int(m_overshoot * 0.33);
    m_positions[2] = 100;
}

void PULoadingWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The id test prevents a second timer if the widget is shown again without a hide.
    if (m_timerId == 0)
        m_timerId = startTimer(40, Qt::CoarseTimer);
}

void PULoadingWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void PULoadingWidget::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId && m_timerId != 0) {
        step();
        return;
    }
    QWidget::timerEvent(event);
}

void PULoadingWidget::step()
{
    for (int k = 0; k < 3; ++k) {
        m_positions[k] += m_directions[k] * 12;
        // Positions run from 0 to 150 and turn at the ends: 144 + 12 is cut to 150 and the
        // direction flips.
        if (m_positions[k] > m_overshoot + 100) {
            m_positions[k] = m_overshoot + 100;
            m_directions[k] = -1;
        } else if (m_positions[k] < 0) {
            m_positions[k] = 0;
            m_directions[k] = 1;
        }
    }
    update();
}

qreal PULoadingWidget::barRadius() const { return width() * 36.0 / 310.0 * 0.5; }

QRect PULoadingWidget::barRect(int bar) const
{
    const qreal bw = width() * 36.0 / 310.0;
    const qreal bh = height() * 83.0 / 228.0;
    // Values above 100 are drawn as 100, so a bar rests at the bottom before rising. At height 228
    // the bar is 83 high and position 50 gives y = 72.
    const int y = (height() - int(bh)) * qMin(m_positions[bar], 100) / 100;
    int x = 0;
    if (bar == 1)
        x = int(width() / 2 - barRadius());
    else if (bar == 2)
        x = int(width() - bw);
    return QRect(x, y, int(bw), int(bh));
}

void PULoadingWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                          );
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    const qreal radius = barRadius();
    for (int k = 0; k < 3; ++k)
        painter.drawRoundedRect(barRect(k), radius, radius, Qt::AbsoluteSize);
}
