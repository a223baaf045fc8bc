#include "putextbutton.h"

PUTextButton::PUTextButton(QWidget *parent, Qt::WindowFlags f) : PUClickedWidget(parent, f)
{
    Q_UNUSED(m_reserved)
}

void PUTextButton::paintEvent(QPaintEvent *event) { Q_UNUSED(event) }
