#pragma once

#include <QSize>

namespace KX {

// The local canvas size that positions travelling through the room are converted with: the room
// carries x in 0..19200 across the canvas and y in 10800 per canvas height.
void SetLocalViewSize(int width, int height);
QSize GetLocalViewSize();

// Each returns its argument unchanged while the size it needs is 0.
int ToLocalX(int x);
double ToLocalX(double x);
int ToLocalY(int y);
double ToLocalY(double y);
int ToLogicalX(int x);
double ToLogicalX(double x);
int ToLogicalY(int y);
double ToLogicalY(double y);

} // namespace KX
