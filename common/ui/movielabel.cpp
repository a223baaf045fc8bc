/*
 * Starts the label's QMovie on show, unless auto-start is off, and stops it on hide; without a
 * movie nothing happens.
 */
#include "movielabel.h"

#include <QMovie>

namespace KX {

MovieLabel::MovieLabel(QWidget *parent) : QLabel(parent) {}

void MovieLabel::start()
{
    if (QMovie *m = movie())
        m->start();
}

void MovieLabel::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    if (m_autoStart)
        start();
}

void MovieLabel::hideEvent(QHideEvent *event)
{
    QLabel::hideEvent(event);
    if (QMovie *m = movie())
        m->stop();
}

} // namespace KX
