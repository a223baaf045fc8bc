/*
 * Answers state queries through an installed function pointer, or with None while it is null.
 */
#include "classroompresence.h"

namespace KX {
namespace ClassroomPresence {
namespace {
State (*g_probe)() = nullptr;
}

void setProbe(State (*probe)()) { g_probe = probe; }

State current() { return g_probe ? g_probe() : None; }

} // namespace ClassroomPresence
} // namespace KX
