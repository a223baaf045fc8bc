#pragma once

#include <QBrush>
#include <QColor>
#include <QRect>

class QPainter;

// The soft shadow around a frameless dialog, and the rounded content area inside it.
class PUShadow
{
public:
    static void drawShadow(QPainter *painter, const QRect &rect, int shadowWidth, int radius,
                           const QBrush &brush);
    static void drawShadow(QPainter *painter, const QRect &rect, int shadowWidth, int radius,
                           const QColor &color);
};
