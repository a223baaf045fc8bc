#pragma once

namespace KX {

// Whether a tablet pen is in proximity of the screen, as the application object hears it: the
// board then takes its input from the tablet events alone. GUI thread only.
namespace TabletProximity {
bool entered();
void setEntered(bool entered);
} // namespace TabletProximity

} // namespace KX
