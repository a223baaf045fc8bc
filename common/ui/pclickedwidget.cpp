/*
 * Remembers whether the latest press was the left button and, if so, emits sigCliked on the next
 * release.
 */
#include "pclickedwidget.h"

#include <QMouseEvent>

PClickedWidget::PClickedWidget(QWidget *parent, Qt::WindowFlags f) : QWidget(parent, f)
{
    // Lets a QWidget subclass paint a style sheet background.
    setAttribute(Qt::WA_StyledBackground);
}

void PClickedWidget::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void PClickedWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed)
        emit sigCliked(m_id, m_uuid);
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
}
