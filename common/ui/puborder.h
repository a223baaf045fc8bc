#pragma once

#include <QColor>

// Outline of a state-painted widget.
struct PUBorder
{
    int radius = 0;  // 0 or less: a plain rectangle
    int width = 0;
    int style = 0;   // a Qt::PenStyle; 0 no pen
    QColor color = QColor(0, 0, 0, 0);
};
