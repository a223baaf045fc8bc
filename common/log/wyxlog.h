#pragma once

#include <QString>
#include <QTime>
#include <QDebug>

namespace WYX {

enum PLOG_LEVEL {
    LOG_LEVEL_DEBUG = 0,
    LOG_LEVEL_INFO = 1,
    LOG_LEVEL_WARNING = 2,
    LOG_LEVEL_CRITICAL = 3,
    LOG_LEVEL_FATAL = 4,
};

// Field mask bits; the parts appear in the line in a fixed order, not in bit order.
enum LogField {
    LOG_FIELD_FILE = 0x01,
    LOG_FIELD_TIME = 0x02,
    LOG_FIELD_THREAD = 0x04,
    LOG_FIELD_LINE = 0x08,
    LOG_FIELD_FUNCTION = 0x10,
    LOG_FIELD_LEVEL = 0x20,
};

using LogSinkFn = void (*)(int level, const char *line);

void wyx_log_out(const QString &content, const QString &function, const QString &file,
                 const QString &line, PLOG_LEVEL level);

void setLogMinLevel(int level);
void setLogFieldMask(int mask);
void setLogBrackets(const QString &open, const QString &close);
void setLogSink(LogSinkFn sink);
void setLogEcho(bool echo);

int logMinLevel();
int logFieldMask();

// The text with line breaks and other control characters written as escapes ("\n", "\x1b"),
// so that nothing logged can start a line of its own or move the terminal.
QString escapeControls(const QString &text);

// An address as a log line may carry it: scheme, host, port and path. The query, the fragment
// and the user part can hold tokens and signatures and are left out.
QString urlForLog(const QString &url);

// The short function name that the "FUN:" part carries.
QString shortFunctionName(const QString &function);

// Qt's debug text of a value without quotes; the stream leaves one blank behind it.
template <typename T>
QString debugString(const T &value)
{
    QString text;
    QDebug(&text).noquote() << value;
    return text;
}

// Logs "Enter" on construction and "Leave,<n>ms" on destruction.
class AutoTimer
{
public:
    AutoTimer(const QString &function, const QString &file, const QString &line);
    ~AutoTimer();
    AutoTimer(const AutoTimer &) = delete;
    AutoTimer &operator=(const AutoTimer &) = delete;

private:
    QString m_function;
    QString m_file;
    QString m_line;
    QTime m_start;
};

} // namespace WYX

#define WYX_LOG(level, content) \
    WYX::wyx_log_out((content), QString::fromUtf8(Q_FUNC_INFO), QStringLiteral(__FILE__), \
                     QString::number(__LINE__), (level))
#define LOG_DEBUG(content) WYX_LOG(WYX::LOG_LEVEL_DEBUG, content)
#define LOG_INFO(content) WYX_LOG(WYX::LOG_LEVEL_INFO, content)
#define LOG_WARNING(content) WYX_LOG(WYX::LOG_LEVEL_WARNING, content)
#define LOG_ERROR(content) WYX_LOG(WYX::LOG_LEVEL_CRITICAL, content)
#define LOG_FATAL(content) WYX_LOG(WYX::LOG_LEVEL_FATAL, content)
#define WYX_AUTO_TIMER() \
    WYX::AutoTimer wyx_auto_timer_(QString::fromUtf8(Q_FUNC_INFO), QStringLiteral(__FILE__), \
                                   QString::number(__LINE__))
