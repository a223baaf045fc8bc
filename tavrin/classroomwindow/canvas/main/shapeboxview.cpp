/*
 * Loads the shape box's QML page and re-emits its four kinds of choice as C++ signals.
 */
#include "shapeboxview.h"

namespace KX {

ShapeBoxView::ShapeBoxView(QWidget *anchor, QWidget *parent)
    : BoxView(QStringLiteral("Box/ShapeBoxView.qml"), anchor, parent)
{
    forwardSignal(SIGNAL(shapeChosen(int)), SIGNAL(shapeChosen(int)));
    forwardSignal(SIGNAL(widthChosen(int)), SIGNAL(widthChosen(int)));
    forwardSignal(SIGNAL(styleChosen(int)), SIGNAL(styleChosen(int)));
    forwardSignal(SIGNAL(colorChosen(QColor)), SIGNAL(colorChosen(QColor)));
    // Qt lets the receiving signal take fewer arguments, so chosen() drops the value; listeners
    // needing it must use the specific signal.
    connect(this, &ShapeBoxView::shapeChosen, this, &ShapeBoxView::chosen);
    connect(this, &ShapeBoxView::widthChosen, this, &ShapeBoxView::chosen);
    connect(this, &ShapeBoxView::styleChosen, this, &ShapeBoxView::chosen);
    connect(this, &ShapeBoxView::colorChosen, this, &ShapeBoxView::chosen);
}

} // namespace KX
