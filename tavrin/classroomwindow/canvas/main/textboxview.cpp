/*
 * Loads the text box's QML page and re-emits its size and colour choices as C++ signals.
 */
#include "textboxview.h"

namespace KX {

TextBoxView::TextBoxView(QWidget *anchor, QWidget *parent)
    : BoxView(QStringLiteral("Box/TextBoxView.qml"), anchor, parent)
{
    forwardSignal(SIGNAL(sizeChosen(int)), SIGNAL(sizeChosen(int)));
    forwardSignal(SIGNAL(colorChosen(QColor)), SIGNAL(colorChosen(QColor)));
}

} // namespace KX
