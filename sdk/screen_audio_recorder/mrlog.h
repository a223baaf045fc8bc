#pragma once

#include <QString>

namespace MediaFileRecorder {

enum MrLogLevel { MR_LOG_DEBUG = 0, MR_LOG_INFO = 1, MR_LOG_WARNING = 2, MR_LOG_ERROR = 3 };

// Hands one line of the library to the callback set with MR_SetLogCallBack, if any.
void mrLog(int level, const QString &text);

} // namespace MediaFileRecorder
