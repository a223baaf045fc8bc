#pragma once

namespace KX {

// Whether a classroom window is open, and of which kind, for the parts of the program that sit
// below the classroom (server errors, the cloud-disk page). The classroom window installs the
// probe; before that no classroom is open. GUI thread only.
namespace ClassroomPresence {
enum State { None = 0, Live, Replay };
void setProbe(State (*probe)());
State current();
} // namespace ClassroomPresence

} // namespace KX
