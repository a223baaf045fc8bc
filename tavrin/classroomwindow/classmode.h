#pragma once

namespace KX {

// Whether a classroom window holds a live class or plays a recorded one; fixed when the window
// is made.
enum ClassMode : int {
    ClassMode_Live = 0,
    ClassMode_Replay = 1,
};

} // namespace KX
