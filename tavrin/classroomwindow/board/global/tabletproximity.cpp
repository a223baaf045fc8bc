/*
 * Keeps one process-wide flag, false at start, that setEntered overwrites and entered reports.
 */
#include "tabletproximity.h"

namespace KX {
namespace TabletProximity {
namespace {
bool g_entered = false;
}

bool entered() { return g_entered; }

void setEntered(bool entered) { g_entered = entered; }

} // namespace TabletProximity
} // namespace KX
