/*
 * Drives clicks, state() and painting from one flag, m_pressed, which stands for both a mouse
 * press and a selection. A left press sets it; the release clears it and emits sigClicked if the
 * position is still over the item. Hover is only reported by signals.
 */
#include "puclickewidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionButton>

PUClickeWidget::PUClickeWidget(QWidget *parent, Qt::WindowFlags f) : PUWidget(parent, f)
{
    static const int registered = qRegisterMetaType<PUClickeWidget::ID>("PUClickeWidget::ID");
    Q_UNUSED(registered)
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheetPainted(true);
}

void PUClickeWidget::setSelected(bool selected)
{
    if (m_pressed == selected)
        return;
    m_pressed = selected;
    update();
}

// The flag shows as 2 only while the item is enabled; a disabled one gets the base state even when
// selected.
int PUClickeWidget::state()
{
    if (isEnabled() && m_pressed)
        return 2;
    return PUBaseDialog::state();
}

void PUClickeWidget::mousePressEvent(QMouseEvent *event)
{
    // Any other button clears the flag, so a right press drops a selection and its release reports
    // no click.
    const bool left = event->button() == Qt::LeftButton;
    if (m_pressed != left) {
        m_pressed = left;
        update();
    }
    // QWidget's handler ignores the event, so accept() has to come after it to keep the press from
    // reaching the parent.
    QWidget::mousePressEvent(event);
    event->accept();
}

void PUClickeWidget::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_pressed)
        return;
    m_pressed = false;
    update();
    const QPoint p = event->pos();
    if (p.x() >= 0 && p.x() <= width() && p.y() >= 0 && p.y() <= height()) {
        // A receiver may delete the item at once.
        const QPointer<PUClickeWidget> self(this);
        emit sigClicked(m_id);
        if (!self)
            return;
    }
    // A receiver may have selected the item again; the release ends that too.
    if (m_pressed) {
        m_pressed = false;
        update();
    }
}

void PUClickeWidget::enterEvent(QEvent *event)
{
    PUWidget::enterEvent(event);
    event->accept();
    emit sigHoverEnter(m_id);
}

void PUClickeWidget::leaveEvent(QEvent *event)
{
    PUWidget::leaveEvent(event);
    event->accept();
    emit sigHoverLeave(m_id);
}

void PUClickeWidget::paintEvent(QPaintEvent *event)
{
    if (!isStyleSheetPainted()) {
        PUWidget::paintEvent(event);
        return;
    }
    QStyleOptionButton option;
    option.initFrom(this);
    if (m_pressed)
        option.state = QStyle::State_Sunken;
    QPainter painter(this);
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
}
