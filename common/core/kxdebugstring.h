#pragma once

#include <QDebug>
#include <QString>

namespace KX {

// What QDebug prints for a value, without quotes around texts, for log lines. Like the
// message handler's text, it drops the one blank the stream leaves behind the last value.
template <typename T>
QString toDebugString(const T &value)
{
    QString text;
    QDebug(&text).noquote() << value;
    if (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace KX
