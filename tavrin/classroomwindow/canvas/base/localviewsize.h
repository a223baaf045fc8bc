#pragma once

#include <QSize>

namespace KX {

// The size of the local canvas that the logical 19200 x 10800 room coordinates map onto. GUI
// thread only.
void SetLocalViewSize(int width, int height);
QSize GetLocalViewSize();
// Logical to local pixels; unchanged while the local size is still zero.
double ToLocalX(double x);
double ToLocalY(double y);

} // namespace KX
