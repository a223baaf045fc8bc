/*
 * Passes enter and leave events on as a hover state, and paints through QWidget or through
 * paint(), depending on m_styleSheetPainted.
 */
#include "puwidget.h"

PUWidget::PUWidget(QWidget *parent, Qt::WindowFlags f) : QWidget(parent, f)
{
    setWidget(this);
}

void PUWidget::enterEvent(QEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void PUWidget::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void PUWidget::paintEvent(QPaintEvent *event)
{
    if (m_styleSheetPainted)
        QWidget::paintEvent(event);
    else
        paint();
}
