#pragma once

#include <QString>

namespace KX {

// Sends one chat line to everybody in the room under the group id; the text is cut to the
// command's 255 bytes of UTF-8. True when the room took it.
bool SendChatText(const QString &text, uint groupId);

// The local user's uid as the room object has it; 0 without a room object or a local user.
uint GetLocalUserId();

} // namespace KX
