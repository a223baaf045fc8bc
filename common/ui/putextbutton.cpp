/*
 * Passes construction on to PUClickedWidget and overrides its painting with nothing.
 */
#include "putextbutton.h"

PUTextButton::PUTextButton(QWidget *parent, Qt::WindowFlags f) : PUClickedWidget(parent, f) {}

void PUTextButton::paintEvent(QPaintEvent *event) { Q_UNUSED(event) }
