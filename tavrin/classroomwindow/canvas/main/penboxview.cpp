/*
 * Loads the pen box's QML page and re-emits its width and colour choices as C++ signals.
 */
#include "penboxview.h"

namespace KX {

PenBoxView::PenBoxView(QWidget *anchor, QWidget *parent)
    : BoxView(QStringLiteral("Box/PenBoxView.qml"), anchor, parent)
{
    forwardSignal(SIGNAL(widthChosen(int)), SIGNAL(widthChosen(int)));
    forwardSignal(SIGNAL(colorChosen(QColor)), SIGNAL(colorChosen(QColor)));
}

} // namespace KX
