#pragma once

#include <QTime>

namespace KX {

// Answer times as the statistics show them: never below one second (a 400 ms answer still
// took time) and never above what "mm:ss" can show without hiding an hour.
QTime clampAnswerTime(const QTime &time);

// later - earlier, saturated: the server's clock values are outside input.
qint64 answerSpanMs(qint64 later, qint64 earlier);
qint64 answerSumMs(qint64 a, qint64 b);

// 00:00:00 plus ms; spans beyond a day or below zero end at the limits instead of wrapping.
QTime answerTimeFromMs(qint64 ms);

} // namespace KX
