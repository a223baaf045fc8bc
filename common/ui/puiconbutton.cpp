/*
 * Paints the icon into the full widget rectangle, over what the base class has drawn, in the
 * variant for the current state.
 */
#include "puiconbutton.h"

#include <QPainter>

PUIconButton::PUIconButton(QWidget *parent, Qt::WindowFlags f) : PUClickedWidget(parent, f) {}

void PUIconButton::setIconPath(const QString &path)
{
    m_icon.setPath(path);
    update();
}

void PUIconButton::paintEvent(QPaintEvent *event)
{
    PUClickedWidget::paintEvent(event);
    QPainter painter(this);
    m_icon.paint(&painter, QRectF(0, 0, width(), height()), state());
}
