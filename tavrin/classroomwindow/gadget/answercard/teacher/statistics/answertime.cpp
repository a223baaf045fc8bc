/*
 * Does the time arithmetic of the statistics, with results that saturate at their limits instead
 * of wrapping.
 */
#include "answertime.h"

#include <limits>

namespace KX {

QTime clampAnswerTime(const QTime &time)
{
    // Times under one second, zero included, become 00:00:01; two hours become 01:39:59.
    static const QTime kMax(1, 39, 59);
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return QTime(0, 0, 1);
    if (time > kMax)
        return kMax;
    return time;
}

qint64 answerSpanMs(qint64 later, qint64 earlier)
{
    qint64 out = 0;
    // Subtraction overflows only when the signs differ, so the sign of later tells which limit was
    // passed.
    if (__builtin_sub_overflow(later, earlier, &out))
        return later < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return out;
}

qint64 answerSumMs(qint64 a, qint64 b)
{
    qint64 out = 0;
    if (__builtin_add_overflow(a, b, &out))
        return a < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return out;
}

QTime answerTimeFromMs(qint64 ms)
{
    // One millisecond short of a day, 86399999, which also fits the int cast below.
    static const qint64 kDayMs = 24LL * 3600 * 1000 - 1;
    if (ms < 0)
        ms = 0;
    if (ms > kDayMs)
        ms = kDayMs;
    return QTime(0, 0).addMSecs(int(ms));
}

} // namespace KX
