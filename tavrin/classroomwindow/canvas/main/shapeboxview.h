#pragma once

#include "boxview.h"

namespace KX {

// The shape, its line style, width and colour. Minimal: shapes and styles only.
class ShapeBoxView : public BoxView
{
    Q_OBJECT
public:
    ShapeBoxView(QWidget *anchor, QWidget *parent);

signals:
    void shapeChosen(int shape);
    void widthChosen(int width);
    void styleChosen(int style);
    void colorChosen(QColor color);
    // With any of the four above.
    void chosen();
};

} // namespace KX
