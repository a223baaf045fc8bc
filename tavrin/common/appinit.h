#pragma once

#include <QString>
#include <QStringList>

namespace KX {

// Starts the foundation services of the main program, in a fixed order.
void AppInit();
// Its first step: the string table loaded and made the platform layer's text lookup; gives the
// notices the load raised.
QStringList InitStringTable(const QString &path = QStringLiteral(":/Locales/zh-CN.txt"));
// Stops them again; used by the shut-down and by the update hand-over.
void AppCleanup();

// The application style sheet: the program's rules, the theme's, the widget kit's and the
// common ones, in that order. Set before the first widget, so no window is polished twice.
QString ApplicationStyleSheet();
// Finished handler of the start-up system-version task.
void OnSysVersionReady();

// Sink of the log call: any thread.
void LogSink(int level, const char *line);
// Log callback of the media recorder library: any thread.
void MediaRecordLogSink(int level, const wchar_t *text);

} // namespace KX
