#pragma once

#include "boxview.h"

namespace KX {

// The text size and colour.
class TextBoxView : public BoxView
{
    Q_OBJECT
public:
    TextBoxView(QWidget *anchor, QWidget *parent);

signals:
    void sizeChosen(int size);
    void colorChosen(QColor color);
};

} // namespace KX
