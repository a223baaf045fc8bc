/*
 * Emits sigClicked from the doClicked() override and paints the stored style for whatever state
 * the event handler reports.
 */
#include "puclickedwidget.h"

#include "wyxlog.h"

#include <QPainter>

PUClickedWidget::PUClickedWidget(QWidget *parent, Qt::WindowFlags f)
    : QWidget(parent, f), PUEventHandler(this)
{
    // The static initialiser registers the type once, at the first construction; the registered
    // name lets queued connections carry the ID.
    static const int registered = qRegisterMetaType<PUClickedWidget::ID>("PUClickedWidget::ID");
    Q_UNUSED(registered)
    setClickable(true);
    setHoverable(true);
}

void PUClickedWidget::setStatusStyle(const PUStatusStyle &style)
{
    m_style = style;
    update();
}

void PUClickedWidget::doClicked()
{
    LOG_INFO(QStringLiteral("m_id.id=%1").arg(m_id.id));
    emit sigClicked(m_id);
}

void PUClickedWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    m_style.paint(&painter, state());
}
