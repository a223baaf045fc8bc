/*
 * Defines the logging categories, each enabled from warning level upwards by default.
 */
#include "lottielogging.h"

Q_LOGGING_CATEGORY(lcLottieRender, "qt.lottieqt.bodymovin.render", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLottieRenderThread, "qt.lottieqt.bodymovin.render.thread", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLottieParser, "lottie.parser", QtWarningMsg)
