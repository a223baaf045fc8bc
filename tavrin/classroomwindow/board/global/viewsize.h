#pragma once

#include <QSize>

// The canvas's size in pixels and the conversions between pixels and the logical space in which
// positions travel between participants: 19200 units across the canvas, 10800 per canvas height.
// GUI thread only.
namespace KX {

constexpr int kLogicalWidth = 19200;
constexpr int kLogicalHeight = 10800;

// Logs the new size and keeps it until the next call; both values are 0 before the first.
void SetLocalViewSize(int width, int height);
QSize GetLocalViewSize();

// While the relevant size is 0 each returns its argument unchanged. The int forms multiply
// first and truncate toward zero.
int ToLocalX(int x);
double ToLocalX(double x);
int ToLogicalX(int x);
double ToLogicalX(double x);
int ToLocalY(int y);
double ToLocalY(double y);
int ToLogicalY(int y);
double ToLogicalY(double y);

} // namespace KX
