/*
 * Scales room coordinates by a stored canvas size: at a width of 960, x 9600 becomes 480. Before a
 * size is set, values pass through.
 */
#include "localviewsize.h"

namespace KX {
namespace {
QSize s_localViewSize(0, 0);
} // namespace

void SetLocalViewSize(int width, int height) { s_localViewSize = QSize(width, height); }

QSize GetLocalViewSize() { return s_localViewSize; }

double ToLocalX(double x)
{
    return s_localViewSize.width() == 0 ? x : x * s_localViewSize.width() / 19200.0;
}

double ToLocalY(double y)
{
    return s_localViewSize.height() == 0 ? y : y * s_localViewSize.height() / 10800.0;
}

} // namespace KX
