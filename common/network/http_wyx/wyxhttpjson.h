#pragma once

#include "wyxlog.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

// Reading rules shared by every WYXHttp record: a reader never fails, and a value of the wrong
// JSON type gives the field type's default instead of being coerced.
namespace WYXHttp {
namespace Json {

// The key's value, or a null value with the lookup's DEBUG line naming the key and the keys.
QJsonValue value(const QJsonObject &obj, const QString &key);

// Texts come only from JSON strings; a number is not turned into text.
QString toText(const QJsonValue &v);
// Ids, codes, counts and states: only a JSON number with a whole value inside 32 bits.
int toInt32(const QJsonValue &v, int defaultValue = 0);
// Times and durations: a number rounded to the nearest integer, a decimal text, or a bool.
qint64 toInt64(const QJsonValue &v);
double toDouble(const QJsonValue &v);
QList<int> toInt32List(const QJsonValue &v);
QStringList toTextList(const QJsonValue &v);

// Each element read by T::fromJson; an element that is not an object reads as {}.
template <typename T>
QList<T> toRecordList(const QJsonValue &v)
{
    QList<T> list;
    const QJsonArray arr = v.toArray();
    for (const QJsonValue &element : arr)
        list.append(T::fromJson(element.toObject()));
    return list;
}

template <typename T>
QList<T> toRecordList(const QJsonArray &arr)
{
    return toRecordList<T>(QJsonValue(arr));
}

// Key lookups with the missing-key line, converted by the field's type.
inline QString text(const QJsonObject &obj, const QString &key) { return toText(value(obj, key)); }
inline int int32(const QJsonObject &obj, const QString &key) { return toInt32(value(obj, key)); }
inline qint64 int64(const QJsonObject &obj, const QString &key) { return toInt64(value(obj, key)); }
inline double real(const QJsonObject &obj, const QString &key) { return toDouble(value(obj, key)); }

// One "name=value" part of a record's log text, the value as WYX::debugString writes it.
template <typename T>
QString logPart(const char *name, const T &value);

// The debug stream form of a record: automatic spacing off, then its log text. Spacing stays
// off, so the text's own trailing blank is the only one behind it.
template <typename T>
QDebug writeLogString(QDebug dbg, const T &record)
{
    dbg.nospace() << record.toLogString();
    return dbg;
}

} // namespace Json
} // namespace WYXHttp

template <typename T>
QString WYXHttp::Json::logPart(const char *name, const T &value)
{
    return QLatin1String(name) + QLatin1Char('=') + WYX::debugString(value);
}
