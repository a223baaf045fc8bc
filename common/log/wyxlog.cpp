/*
 * Builds one bracketed line per log call and hands it to a sink function, to Qt's debug output, or
 * to both. wyx_log_out first drops lines that are below the minimum level or have nowhere to go,
 * then adds the parts the field mask asks for, and last the content with its control characters
 * escaped. The settings are process-wide: the atomic ones may change while other threads log, the
 * two bracket strings may not. AutoTimer sends its two lines the same way.
 */
#include "wyxlog.h"

#include <QDateTime>
#include <QStringList>
#include <QThread>
#include <QUrl>

#include <atomic>

namespace WYX {
namespace {

// Written on the GUI thread during start-up, read by every call.
std::atomic<int> g_minLevel{LOG_LEVEL_INFO};
// 0x3F is the bits 0x01 to 0x20 together, so all six LogField parts are on by default.
std::atomic<int> g_fieldMask{0x3F};
std::atomic<LogSinkFn> g_sink{nullptr};
std::atomic<bool> g_echo{false};
QString g_open = QStringLiteral("[");
QString g_close = QStringLiteral("]");

QString levelName(int level)
{
    switch (level) {
    case LOG_LEVEL_DEBUG: return QStringLiteral("LOG_LEVEL_DEBUG");
    case LOG_LEVEL_INFO: return QStringLiteral("LOG_LEVEL_INFO");
    case LOG_LEVEL_WARNING: return QStringLiteral("LOG_LEVEL_WARNING");
    case LOG_LEVEL_CRITICAL: return QStringLiteral("LOG_LEVEL_CRITICAL");
    case LOG_LEVEL_FATAL: return QStringLiteral("LOG_LEVEL_FATAL");
    default: return QStringLiteral("unknow log level");
    }
}

// Compilers on this platform write paths with '/'; the last element is taken at either separator.
QString fileName(const QString &file)
{
    // lastIndexOf gives -1 for a missing separator, so qMax picks the later one present:
    // "src/log/a.cpp" becomes "a.cpp", and a bare name stays whole.
    const int cut = qMax(file.lastIndexOf(QLatin1Char('\\')), file.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? file : file.mid(cut + 1);
}

} // namespace

QString escapeControls(const QString &text)
{
    auto isControl = [](ushort c) {
        return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
    };
    // Looking for the first control character up front lets text without one return as it is, with
    // no new string built.
    int i = 0;
    while (i < text.size() && !isControl(text.at(i).unicode()))
        ++i;
    if (i == text.size())
        return text;
    QString out = text.left(i);
    out.reserve(text.size() + 16);
    for (; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        if (!isControl(c)) {
            out += text.at(i);
        } else if (c == '\n') {
            out += QLatin1String("\\n");
        } else if (c == '\r') {
            out += QLatin1String("\\r");
        } else if (c == '\t') {
            out += QLatin1String("\\t");
        } else if (c < 0x100) {
            out += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
        } else {
            out += QStringLiteral("\\u%1").arg(c, 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

QString urlForLog(const QString &url)
{
    return QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

QString shortFunctionName(const QString &function)
{
    // Cutting at the last '(' and then after the last "::" turns "void KX::Foo::bar(int)" into
    // "bar". Without a scope the last blank is the cut, so "int main()" gives "main".
    const int paren = function.lastIndexOf(QLatin1Char('('));
    const QString head = paren < 0 ? function : function.left(paren);
    QString name;
    const int scope = head.lastIndexOf(QLatin1String("::"));
    if (scope >= 0) {
        name = head.mid(scope + 2);
    } else {
        const int blank = head.lastIndexOf(QLatin1Char(' '));
        name = blank < 0 ? head : head.mid(blank + 1);
    }
    return name.isEmpty() ? function : name;
}

void wyx_log_out(const QString &content, const QString &function, const QString &file,
                 const QString &line, PLOG_LEVEL level)
{
    // The caller has already built the content, so a line dropped here still costs its formatting;
    // WYX_LOG_LIMITED tests the level earlier to avoid that.
    if (static_cast<int>(level) < g_minLevel.load(std::memory_order_relaxed))
        return;
    // Read once, so the null test and the later call see the same sink even if another thread
    // changes it in between.
    const LogSinkFn sink = g_sink.load();
    const bool echo = g_echo.load();
    if (!sink && !echo)
        return;

    const int mask = g_fieldMask.load(std::memory_order_relaxed);
    QStringList parts;
    auto add = [&parts](const QString &text) { parts << g_open + text + g_close; };
    if (mask & LOG_FIELD_TIME)
        add(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd hh:mm:ss:zzz")));
    if (mask & LOG_FIELD_FILE)
        add(QStringLiteral("F:") + fileName(file));
    if (mask & LOG_FIELD_LINE)
        add(QStringLiteral("LN:") + line);
    if (mask & LOG_FIELD_LEVEL)
        add(QStringLiteral("LV:") + levelName(level));
    if (mask & LOG_FIELD_FUNCTION)
        add(QStringLiteral("FUN:") + shortFunctionName(function));
    if (mask & LOG_FIELD_THREAD)
        add(QStringLiteral("TID:%1").arg(
            static_cast<qint64>(reinterpret_cast<quintptr>(QThread::currentThreadId()))));
    // Not governed by the mask: even with mask 0 the line carries its content.
    add(QStringLiteral("C:") + escapeControls(content));

    const QString text = parts.join(QStringLiteral("  "));
    if (sink) {
        const QByteArray utf8 = text.toUtf8();
        // The pointer is valid only during this call; a sink that keeps the line must copy it.
        sink(static_cast<int>(level), utf8.constData());
    }
    if (echo) {
        QMessageLogger(__FILE__, __LINE__, Q_FUNC_INFO).debug().noquote() << text;
    }
}

void setLogMinLevel(int level) { g_minLevel = level; }
void setLogFieldMask(int mask) { g_fieldMask = mask; }
// The brackets are plain strings read without a lock, so set them before other threads start to
// log.
void setLogBrackets(const QString &open, const QString &close)
{
    g_open = open;
    g_close = close;
}
void setLogSink(LogSinkFn sink) { g_sink = sink; }
void setLogEcho(bool echo) { g_echo = echo; }
int logMinLevel() { return g_minLevel; }
int logFieldMask() { return g_fieldMask; }

AutoTimer::AutoTimer(const QString &function, const QString &file, const QString &line)
    : m_function(function), m_file(file), m_line(line)
{
    // Logged before the start time is taken, so writing "Enter" does not count towards the
    // reported milliseconds.
    wyx_log_out(QStringLiteral("Enter"), m_function, m_file, m_line, LOG_LEVEL_INFO);
    m_start = QTime::currentTime();
}

AutoTimer::~AutoTimer()
{
    const int ms = m_start.msecsTo(QTime::currentTime());
    wyx_log_out(QStringLiteral("Leave,%1ms").arg(ms), m_function, m_file, m_line, LOG_LEVEL_INFO);
}

} // namespace WYX
