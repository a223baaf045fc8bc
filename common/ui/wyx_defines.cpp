/*
 * Orders sort keys made of QVariant pairs and lets a QVariant that holds a plain list be read as
 * such a key. fromVariant depends on the converter that registerMetaTypes installs, so it calls
 * that first.
 */
#include "wyx_defines.h"

#include <QMetaType>

namespace WYX_DEFINES {

bool variantLess(const QVariant &left, const QVariant &right)
{
    // The ordering the roster models are written for; Qt keeps it only as deprecated API.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return left < right;
    QT_WARNING_POP
}

bool SortData::operator<(const SortData &other) const
{
    const int common = qMin(size(), other.size());
    for (int i = 0; i < common; ++i) {
        const QPair<QVariant, QVariant> &a = at(i);
        const QPair<QVariant, QVariant> &b = other.at(i);
        if (variantLess(a.first, b.first))
            return true;
        // Not less but different settles the order, so the second values count only when the first
        // ones are equal: (1, 5) sorts before (1, 7).
        if (a.first != b.first)
            return false;
        if (variantLess(a.second, b.second))
            return true;
        if (a.second != b.second)
            return false;
    }
    return size() < other.size();
}

SortData SortData::fromVariant(const QVariant &value)
{
    registerMetaTypes();
    if (value.canConvert<SortData>())
        return value.value<SortData>();
    return SortData();
}

namespace {

// A list of pairs ([first, second]) or of single values becomes a key.
SortData sortDataFromList(const QVariantList &list)
{
    SortData data;
    for (const QVariant &item : list) {
        const QVariantList pair = item.toList();
        // toList also converts a QStringList, so the type check keeps one with two strings as a
        // single value instead of splitting it into a pair.
        if (item.userType() == QMetaType::QVariantList && pair.size() == 2)
            data.append(qMakePair(pair.at(0), pair.at(1)));
        else
            data.append(qMakePair(item, QVariant()));
    }
    return data;
}

} // namespace

void registerMetaTypes()
{
    // The initialiser of a local static runs once even when threads race to it; Qt refuses a
    // second converter for the same two types.
    static const bool registered = [] {
        qRegisterMetaType<SortData>("WYX_DEFINES::SortData");
        qRegisterMetaType<WYXFilter::Data>("WYXFilter::Data");
        QMetaType::registerConverter<QVariantList, SortData>(&sortDataFromList);
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace WYX_DEFINES

namespace {
void registerAtStart() { WYX_DEFINES::registerMetaTypes(); }
} // namespace
Q_CONSTRUCTOR_FUNCTION(registerAtStart)
