#pragma once

// The media file recorder library: recordings of a window with microphone and speaker sound.

// Receives the library's log lines: level 0 debug, 1 info, 2 warning, 3 error.
// Called from the library's own threads.
typedef void (*MR_LogCallBack)(int level, const wchar_t *text);

// Sets the callback for every later log line of the library; null switches logging off.
void MR_SetLogCallBack(MR_LogCallBack callback);

#include "screengrabberdata.h"
