#pragma once

#include "boxview.h"

namespace KX {

// The pen's line width and colour.
class PenBoxView : public BoxView
{
    Q_OBJECT
public:
    PenBoxView(QWidget *anchor, QWidget *parent);

signals:
    void widthChosen(int width);
    void colorChosen(QColor color);
};

} // namespace KX
