/*
 * Converts positions between room and local units through a size held in two file-level variables.
 * They are read at each call, so a new size affects later conversions but no position already
 * converted.
 */
#include "viewsize.h"

#include "wyxlog.h"

#include <QStringList>

namespace KX {

namespace {
int g_width = 0;
int g_height = 0;
constexpr int kLogicalWidth = 19200;
constexpr int kLogicalHeight = 10800;
} // namespace

void SetLocalViewSize(int width, int height)
{
    LOG_INFO(QStringList({QString("width=%1").arg(width), QString("height=%1").arg(height)}).join(","));
    g_width = width;
    g_height = height;
}

QSize GetLocalViewSize() { return QSize(g_width, g_height); }

// The int forms multiply first (in 64 bits, so large positions do not overflow) and truncate.
int ToLocalX(int x) { return g_width == 0 ? x : int(qint64(x) * g_width / kLogicalWidth); }
// Keeps the fraction: at width 1000, x 100 gives about 5.21, where the int form gives 5.
double ToLocalX(double x) { return g_width == 0 ? x : x * g_width / kLogicalWidth; }
int ToLocalY(int y) { return g_height == 0 ? y : int(qint64(y) * g_height / kLogicalHeight); }
double ToLocalY(double y) { return g_height == 0 ? y : y * g_height / kLogicalHeight; }
// The zero check also guards the division. Truncation makes int round trips lossy: at width 1000,
// 100 becomes 5 locally and 96 on the way back.
int ToLogicalX(int x) { return g_width == 0 ? x : int(qint64(x) * kLogicalWidth / g_width); }
double ToLogicalX(double x) { return g_width == 0 ? x : x * kLogicalWidth / g_width; }
int ToLogicalY(int y) { return g_height == 0 ? y : int(qint64(y) * kLogicalHeight / g_height); }
double ToLogicalY(double y) { return g_height == 0 ? y : y * kLogicalHeight / g_height; }

} // namespace KX
