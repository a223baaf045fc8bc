#pragma once

#include "wyxlog.h"

#include <QByteArray>
#include <QString>

#include <mutex>

namespace WYX {

// At most this many bytes of one piece of outside input stand in a log line.
constexpr int kLogPayloadBytes = 256;

// Outside input (a room message, a stored value, a reply) as a log line may carry it: whole when
// it is short, otherwise its first kLogPayloadBytes bytes followed by "...(len=N,md5=...)" with
// its full length and digest, so that a flood of large junk cannot grow the log by its size.
QString payloadText(const QByteArray &bytes);
QString payloadText(const QString &text);

// Lets a few lines of one kind through each second and counts the others. pass() gives -1 for a
// line to hold back, else how many were held back since the last line let through.
class RepeatGate
{
public:
    explicit RepeatGate(int linesPerSecond = 10) : m_perSecond(linesPerSecond) {}
    int pass();

private:
    std::mutex m_mutex;
    const int m_perSecond;
    qint64 m_windowStart = -1;
    int m_inWindow = 0;
    int m_held = 0;
};

// The line of a gate's pass with the count of lines held back before it, when there were any.
QString withHeldBack(const QString &content, int held);

} // namespace WYX

// A log line that outside input can repeat at will (a junk message per room message): at most a
// few a second reach the log, each saying how many like it were held back. The content is only
// built for the lines let through.
#define WYX_LOG_LIMITED(level, content) \
    do { \
        static WYX::RepeatGate wyx_gate_; \
        if (static_cast<int>(level) >= WYX::logMinLevel()) { \
            const int wyx_held_ = wyx_gate_.pass(); \
            if (wyx_held_ >= 0) \
                WYX_LOG(level, WYX::withHeldBack((content), wyx_held_)); \
        } \
    } while (false)
#define LOG_WARNING_LIMITED(content) WYX_LOG_LIMITED(WYX::LOG_LEVEL_WARNING, content)
#define LOG_ERROR_LIMITED(content) WYX_LOG_LIMITED(WYX::LOG_LEVEL_CRITICAL, content)
