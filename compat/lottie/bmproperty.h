/*
 * Reads static or keyframed JSON values and evaluates them at a frame. construct() normalises the
 * keyframe styles into entries with a start, an end and an easing; update() finds the segment
 * around a frame, eases the time progress and stores the blended result, which value() returns
 * until the next update. Type-specific reading and blending sit in BMValueTraits, so supporting
 * another type means adding a specialisation with fromJson() and interpolate(). Keyframes are used
 * in file order without sorting, so their times must ascend.
 */
#ifndef BMPROPERTY_H
#define BMPROPERTY_H

#include "bmeasing.h"
#include "bmshapedata.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointF>
#include <QVector4D>
#include <QVector>

#include <type_traits>
#include <vector>

// How each kind of animated value is read from JSON and blended between keyframes.
template<typename T>
struct BMValueTraits;

template<>
struct BMValueTraits<qreal>
{
    static qreal fromJson(const QJsonValue &value, const qreal &fallback)
    {
        // Single numbers may come wrapped in an array; an empty array gives the fallback.
        if (value.isArray())
            return value.toArray().at(0).toDouble(fallback);
        return value.toDouble(fallback);
    }
    // Not clamped: a progress outside 0..1 extrapolates beyond the two values.
    static qreal interpolate(qreal from, qreal to, qreal progress) { return from + (to - from) * progress; }
};

template<>
struct BMValueTraits<QPointF>
{
    static QPointF fromJson(const QJsonValue &value, const QPointF &fallback)
    {
        // A lone number applies to both axes, so 50 becomes (50, 50).
        if (value.isDouble())
            return QPointF(value.toDouble(), value.toDouble());
        const QJsonArray array = value.toArray();
        if (array.size() < 2)
            return fallback;
        // Components after the second, such as a depth, are ignored.
        return QPointF(array.at(0).toDouble(), array.at(1).toDouble());
    }
    static QPointF interpolate(const QPointF &from, const QPointF &to, qreal progress)
    {
        return from + (to - from) * progress;
    }
};

// Colours are four components in 0..1 (red, green, blue, alpha).
template<>
struct BMValueTraits<QVector4D>
{
    static QVector4D fromJson(const QJsonValue &value, const QVector4D &fallback)
    {
        const QJsonArray array = value.toArray();
        if (array.size() < 3)
            return fallback;
        QVector4D colour(float(array.at(0).toDouble()), float(array.at(1).toDouble()),
                         float(array.at(2).toDouble()), float(array.at(3).toDouble(1.0)));
        // Some writers store 0..255 components.
        if (colour.x() > 1.0f || colour.y() > 1.0f || colour.z() > 1.0f) {
            colour.setX(colour.x() / 255.0f);
            colour.setY(colour.y() / 255.0f);
            colour.setZ(colour.z() / 255.0f);
            // Alpha is scaled only when it exceeds 1 itself. For (255, 128, 0) without alpha the
            // result is about (1, 0.5, 0, 1); dividing the default alpha too would make the colour
            // almost transparent.
            if (colour.w() > 1.0f)
                colour.setW(colour.w() / 255.0f);
        }
        return colour;
    }
    static QVector4D interpolate(const QVector4D &from, const QVector4D &to, qreal progress)
    {
        return from + (to - from) * float(progress);
    }
};

// Flat number lists, such as gradient stops.
template<>
struct BMValueTraits<QVector<qreal>>
{
    static QVector<qreal> fromJson(const QJsonValue &value, const QVector<qreal> &fallback)
    {
        if (!value.isArray())
            return fallback;
        QVector<qreal> list;
        const QJsonArray array = value.toArray();
        list.reserve(array.size());
        for (const QJsonValue &item : array)
            list.append(item.toDouble());
        return list;
    }
    static QVector<qreal> interpolate(const QVector<qreal> &from, const QVector<qreal> &to, qreal progress)
    {
        // Lists of different length have no matching elements to blend, so the first holds until
        // progress reaches 1 and then the second takes over.
        if (from.size() != to.size())
            return progress < 1.0 ? from : to;
        QVector<qreal> result(from.size());
        for (int i = 0; i < from.size(); ++i)
            result[i] = from[i] + (to[i] - from[i]) * progress;
        return result;
    }
};

template<>
struct BMValueTraits<BMShapeData>
{
    // The fallback goes unused: the result comes from BMShapeData::fromJson() whatever the input.
    static BMShapeData fromJson(const QJsonValue &value, const BMShapeData &) { return BMShapeData::fromJson(value); }
    static BMShapeData interpolate(const BMShapeData &from, const BMShapeData &to, qreal progress)
    {
        return BMShapeData::interpolate(from, to, progress);
    }
};

// A value that is either static ({"a": 0, "k": value}) or keyframed ({"a": 1, "k": [...]}).
// Keyframes may be linear, Bezier-eased or hold; positions may follow a spatial curve.
template<typename T>
class BMProperty
{
public:
    BMProperty() = default;
    explicit BMProperty(const T &initial) : m_value(initial) {}

    // Replaces earlier keyframes. A definition that is not an object leaves the current value in
    // place, which is how defaults given to the constructor survive missing entries.
    void construct(const QJsonValue &definition)
    {
        m_keyframes.clear();
        if (!definition.isObject())
            return;
        const QJsonObject object = definition.toObject();
        const QJsonValue k = object.value(QLatin1String("k"));
        // Keyframes are also recognised by their form, a first element that is an object with a
        // time, so a missing "a" flag does not turn an animation into a static value.
        const bool keyframed = object.value(QLatin1String("a")).toInt() == 1
                || (k.isArray() && k.toArray().at(0).isObject()
                    && k.toArray().at(0).toObject().contains(QLatin1String("t")));
        if (!keyframed) {
            m_value = BMValueTraits<T>::fromJson(k, m_value);
            return;
        }
        const QJsonArray frames = k.toArray();
        for (const QJsonValue &item : frames) {
            const QJsonObject frame = item.toObject();
            Keyframe keyframe;
            keyframe.time = frame.value(QLatin1String("t")).toDouble();
            keyframe.hasStart = frame.contains(QLatin1String("s"));
            // A closing keyframe may carry only a time; it then continues from the previous end
            // value. The end defaults to the start, so a keyframe without a successor stays
            // constant.
            if (keyframe.hasStart)
                keyframe.start = BMValueTraits<T>::fromJson(frame.value(QLatin1String("s")), m_value);
            else if (!m_keyframes.empty())
                keyframe.start = m_keyframes.back().end;
            keyframe.end = keyframe.start;
            keyframe.hasEnd = frame.contains(QLatin1String("e"));
            if (keyframe.hasEnd)
                keyframe.end = BMValueTraits<T>::fromJson(frame.value(QLatin1String("e")), m_value);
            keyframe.hold = frame.value(QLatin1String("h")).toInt() == 1;
            if (frame.contains(QLatin1String("o")) && frame.contains(QLatin1String("i")))
                keyframe.easing = BMEasing(tangent(frame.value(QLatin1String("o"))),
                                           tangent(frame.value(QLatin1String("i"))));
            // Read for every value type, but only points use them. Missing tangents become zero,
            // which blend() takes as a straight line.
            keyframe.spatialOut = BMValueTraits<QPointF>::fromJson(frame.value(QLatin1String("to")), QPointF());
            keyframe.spatialIn = BMValueTraits<QPointF>::fromJson(frame.value(QLatin1String("ti")), QPointF());
            m_keyframes.push_back(keyframe);
        }
        // Newer files leave the end value to the next keyframe's start.
        for (size_t i = 0; i + 1 < m_keyframes.size(); ++i) {
            if (!m_keyframes[i].hasEnd && m_keyframes[i + 1].hasStart)
                m_keyframes[i].end = m_keyframes[i + 1].start;
        }
        // Gives value() a usable result before the first update().
        if (!m_keyframes.empty())
            m_value = m_keyframes.front().start;
    }

    bool isAnimated() const { return !m_keyframes.empty(); }
    const T &value() const { return m_value; }
    // Drops the keyframes as well, otherwise the next update() would overwrite the value.
    void setValue(const T &value)
    {
        m_keyframes.clear();
        m_value = value;
    }

    // Evaluates the value at the frame; returns whether it can change over time.
    bool update(qreal frame)
    {
        if (m_keyframes.empty())
            return false;
        const Keyframe &first = m_keyframes.front();
        const Keyframe &last = m_keyframes.back();
        // Frames up to the first keyframe show its start. A single keyframe ends here too, so the
        // code below can count on at least two.
        if (frame <= first.time || m_keyframes.size() == 1) {
            m_value = first.start;
        } else if (frame >= last.time) {
            // A last keyframe without its own start takes the end of the one before it.
            m_value = last.hasStart ? last.start : m_keyframes[m_keyframes.size() - 2].end;
        } else {
            size_t index = 0;
            // Stops at the last keyframe whose time is not after the frame. As the frame lies
            // before the last time here, index + 1 stays valid below.
            while (index + 1 < m_keyframes.size() && m_keyframes[index + 1].time <= frame)
                ++index;
            const Keyframe &from = m_keyframes[index];
            const qreal span = m_keyframes[index + 1].time - from.time;
            // A hold keyframe keeps its start for the whole segment and jumps at the next one.
            if (from.hold || span <= 0.0) {
                m_value = from.start;
            } else {
                const qreal progress = from.easing.valueForProgress((frame - from.time) / span);
                m_value = blend(from, progress);
            }
        }
        return true;
    }

private:
    struct Keyframe
    {
        qreal time = 0.0;
        T start{};
        T end{};
        // Tells a value read from the file from a filled-in one, which the end value pass and the
        // last-keyframe case depend on.
        bool hasStart = false;
        bool hasEnd = false;
        bool hold = false;
        BMEasing easing;
        QPointF spatialOut;
        QPointF spatialIn;
    };

    // Each coordinate may be a number or an array; of an array only the first entry is used, so
    // one curve eases all components.
    static QPointF tangent(const QJsonValue &value)
    {
        const QJsonObject object = value.toObject();
        return QPointF(BMValueTraits<qreal>::fromJson(object.value(QLatin1String("x")), 0.0),
                       BMValueTraits<qreal>::fromJson(object.value(QLatin1String("y")), 0.0));
    }

    static T blend(const Keyframe &from, qreal progress)
    {
        // Resolved at compile time, since the point arithmetic below would not compile for other
        // value types.
        if constexpr (std::is_same_v<T, QPointF>) {
            if (!from.spatialOut.isNull() || !from.spatialIn.isNull()) {
                // Motion along the cubic path from start to end.
                const QPointF p0 = from.start;
                // Tangents are offsets from their own end point. From (0, 0) to (100, 0) with both
                // tangents (0, 50), progress 0.5 gives (50, 37.5) instead of (50, 0).
                const QPointF p1 = from.start + from.spatialOut;
                const QPointF p2 = from.end + from.spatialIn;
                const QPointF p3 = from.end;
                const qreal t = progress;
                const qreal u = 1.0 - t;
                return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
            }
        }
        return BMValueTraits<T>::interpolate(from.start, from.end, progress);
    }

    // Empty for a static value, in which case update() changes nothing.
    std::vector<Keyframe> m_keyframes;
    T m_value{};
};

#endif // BMPROPERTY_H
