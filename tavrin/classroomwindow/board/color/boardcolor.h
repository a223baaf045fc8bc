#pragma once

#include <QColor>
#include <QString>

namespace KX {

// Palette code by which board colours travel: 0 black (also the fallback) to 8 pink.
typedef int BoardColor;

// The code of a palette colour (alpha counts); 0 with a log line for any other colour.
BoardColor castFromColor(const QColor &color);
// The palette colour of a code; codes outside the palette give black.
QColor castToColor(BoardColor code);

// Pen width codes 1..4 for the widths 2, 4, 8 and 14; anything else gives 0.
int castToPenWidth(int code);
int castFromPenWidth(int width);

// One signed byte b stands for the width b * 0.08.
double castToExactWidth(qint8 code);
// The caller keeps the low 8 bits.
int castFromExactWidth(double width);

QString colorToLogString(const QColor &color);

} // namespace KX
