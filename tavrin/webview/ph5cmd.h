#pragma once

#include <QMetaType>

namespace WYX_DEFINES {

// The "cmd" number of a page message. The numbers below have a meaning for the web view itself;
// every other number belongs to the view's owner.
using H5Cmd = int;

enum H5CmdNumber : int {
    H5CmdNotObject = 0,
    H5CmdOpenWindow = 1,
    H5CmdCloseWindow = 2,
    H5CmdCount = 4,
    H5CmdSessionHeaders = 5,
    H5CmdPassthrough = 7,
};

// Lets H5Cmd travel in queued connections and signal spies under its own name.
void registerH5CmdMetaType();

} // namespace WYX_DEFINES
