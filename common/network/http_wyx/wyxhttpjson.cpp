/*
 * Converts single JSON values to field types under one rule: unusable input yields a default,
 * never an error. Key lookup is kept apart from conversion, so list elements and keyed fields
 * share the same converters.
 */
#include "wyxhttpjson.h"

#include "pjsonutils.h"

#include <cmath>
#include <limits>

namespace WYXHttp {
namespace Json {

QJsonValue value(const QJsonObject &obj, const QString &key)
{
    return PJsonUtils::getJsonValue(obj, key, true);
}

QString toText(const QJsonValue &v)
{
    return v.isString() ? v.toString() : QString();
}

int toInt32(const QJsonValue &v, int defaultValue)
{
    if (!v.isDouble())
        return defaultValue;
    const double d = v.toDouble();
    // 3.0 passes as 3, but 3.5 gives the default.
    if (!std::isfinite(d) || std::trunc(d) != d)
        return defaultValue;
    // The range test must precede the cast, because converting an out-of-range double to int is
    // undefined.
    if (d < double(std::numeric_limits<int>::min()) || d > double(std::numeric_limits<int>::max()))
        return defaultValue;
    return int(d);
}

qint64 toInt64(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Rounding outside the 64-bit range is undefined: saturate instead, so that the largest
        // time written out as a number reads back as itself.
        if (!std::isfinite(d))
            return 0;
        // As a double, the largest qint64 rounds up to 2^63, hence >= rather than >.
        if (d >= 9223372036854775808.0)
            return std::numeric_limits<qint64>::max();
        if (d <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qRound64(d);
    }
    case QJsonValue::String: {
        bool ok = false;
        const qint64 n = v.toString().toLongLong(&ok, 10);
        // The whole text must parse: "12.5" and out-of-range text give 0, without saturating.
        return ok ? n : 0;
    }
    case QJsonValue::Bool:
        return v.toBool() ? 1 : 0;
    default:
        return 0;
    }
}

double toDouble(const QJsonValue &v)
{
    return v.isDouble() ? v.toDouble() : 0.0;
}

// Unusable elements keep their place: [1,"2",3] gives 1, 0, 3.
QList<int> toInt32List(const QJsonValue &v)
{
    QList<int> list;
    const QJsonArray arr = v.toArray();
    for (const QJsonValue &element : arr)
        list.append(toInt32(element));
    return list;
}

QStringList toTextList(const QJsonValue &v)
{
    QStringList list;
    const QJsonArray arr = v.toArray();
    for (const QJsonValue &element : arr)
        list.append(toText(element));
    return list;
}

} // namespace Json
} // namespace WYXHttp
