/*
 * Gives a tool bar button its hand cursor and has layouts place it by its plain widget rectangle.
 */
#include "maintoolbarbutton.h"

namespace KX {

MainToolbarButton::MainToolbarButton(QWidget *parent) : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
}

} // namespace KX
