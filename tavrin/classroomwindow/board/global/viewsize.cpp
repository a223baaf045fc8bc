/*
 * Keeps the canvas size in two file-level integers and converts coordinates by one
 * multiply-then-divide helper, with the stored size as the multiplier on the way to pixels and as
 * the divisor on the way to logical units.
 */
#include "viewsize.h"

#include "wyxlog.h"

namespace KX {

namespace {
int g_width = 0;
int g_height = 0;

// 64-bit products: a logical 19200 times a 4K width does not fit in 32 bits comfortably.
int scale(int value, int multiplier, int divisor)
{
    return divisor == 0 ? value : int(qint64(value) * multiplier / divisor);
}
double scale(double value, double multiplier, double divisor)
{
    return divisor == 0 ? value : value * multiplier / divisor;
}
} // namespace

void SetLocalViewSize(int width, int height)
{
    LOG_INFO(QStringLiteral("width=%1").arg(width) + QLatin1Char(',') + QStringLiteral("height=%1").arg(height));
    g_width = width;
    g_height = height;
}

QSize GetLocalViewSize() { return QSize(g_width, g_height); }

// Here the width is the multiplier, so a zero width needs its own check or positions would
// collapse to 0. At width 960, logical 30 gives 28800 / 19200, truncated to 1.
int ToLocalX(int x) { return g_width == 0 ? x : scale(x, g_width, kLogicalWidth); }
double ToLocalX(double x) { return g_width == 0 ? x : scale(x, double(g_width), double(kLogicalWidth)); }
int ToLogicalX(int x) { return scale(x, kLogicalWidth, g_width); }
double ToLogicalX(double x) { return scale(x, double(kLogicalWidth), double(g_width)); }
int ToLocalY(int y) { return g_height == 0 ? y : scale(y, g_height, kLogicalHeight); }
double ToLocalY(double y) { return g_height == 0 ? y : scale(y, double(g_height), double(kLogicalHeight)); }
int ToLogicalY(int y) { return scale(y, kLogicalHeight, g_height); }
double ToLogicalY(double y) { return scale(y, double(kLogicalHeight), double(g_height)); }

} // namespace KX
