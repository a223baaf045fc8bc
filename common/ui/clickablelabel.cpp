/*
 * Emits clicked() when the left button is released, then passes every release on to QLabel.
 */
#include "clickablelabel.h"

#include <QMouseEvent>

namespace KX {

ClickableLabel::ClickableLabel(QWidget *parent) : QLabel(parent) {}

void ClickableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

} // namespace KX
