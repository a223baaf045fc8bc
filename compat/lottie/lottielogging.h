#ifndef LOTTIELOGGING_H
#define LOTTIELOGGING_H

#include <QLoggingCategory>

// Debug output of the frame painting and of the frame preparing thread; off unless enabled
// through Qt's logging rules. Warnings stay on.
Q_DECLARE_LOGGING_CATEGORY(lcLottieRender)
Q_DECLARE_LOGGING_CATEGORY(lcLottieRenderThread)
Q_DECLARE_LOGGING_CATEGORY(lcLottieParser)

#endif // LOTTIELOGGING_H
