#pragma once

namespace KX {

// The gadgets; the numbers are also the tool types of the server's destroy request.
enum class GadgetsId : int {
    Timer = 1,
    Race = 2,
    Dice = 5,
};

inline unsigned int qHash(GadgetsId id, unsigned int seed = 0) { return unsigned(int(id)) ^ seed; }

// Times every gadget view reads when it is built, set from the course's tool state and the
// timer's last start. GUI thread only.
struct GadgetsTimes
{
    static int raceTotalTime;    // seconds of the race's answering window
    static int racePrepareTime;  // seconds of the countdown before a race
    static int timerDefaultTime; // seconds a fresh timer shows its owner
};

} // namespace KX
