#include "shapeboxview.h"

namespace KX {

ShapeBoxView::ShapeBoxView(QWidget *anchor, QWidget *parent)
    : BoxView(QStringLiteral("Box/ShapeBoxView.qml"), anchor, parent)
{
    forwardSignal(SIGNAL(shapeChosen(int)), SIGNAL(shapeChosen(int)));
    forwardSignal(SIGNAL(widthChosen(int)), SIGNAL(widthChosen(int)));
    forwardSignal(SIGNAL(styleChosen(int)), SIGNAL(styleChosen(int)));
    forwardSignal(SIGNAL(colorChosen(QColor)), SIGNAL(colorChosen(QColor)));
    for (const char *each : {SIGNAL(shapeChosen(int)), SIGNAL(widthChosen(int)), SIGNAL(styleChosen(int)),
                             SIGNAL(colorChosen(QColor))})
        connect(this, each, this, SIGNAL(chosen()));
}

} // namespace KX
