#pragma once

// Feeds of the room stand-in for tests: this machine has no camera or microphone.

#include "izoneframe.h"

namespace zedur {

// A picture of the room object's camera: its local filter gets it, and so do the remote filters of
// the other participants in its room. -1 when the picture's sizes do not describe its planes.
int feed_local_camera(MultiSdk::IZoneFrame *frame, unsigned char pic_id, const MultiSdk::VideoFrame &picture);
// The level of the room object's microphone, as get_mic_level and the others' get_user_mic_level read it.
int set_local_mic_level(MultiSdk::IZoneFrame *frame, unsigned short level);
// Waits until every callback already due to the room object has run; false from its own callbacks.
bool drain_callbacks(MultiSdk::IZoneFrame *frame);

} // namespace zedur
