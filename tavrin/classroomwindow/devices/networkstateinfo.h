#pragma once

#include <QByteArray>

namespace KX {

// The room object's statistics text as the title bar uses it: loss in tenths of a percent and the
// round trip in milliseconds. A member that is missing, not a number or out of int's range is 0.
struct NetworkStateInfo
{
    int loss = 0;
    int rtt = 0;
};

// false when the text is not a JSON object.
bool ParseNetworkStateInfo(const QByteArray &text, NetworkStateInfo *out);

} // namespace KX
