#pragma once

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVariant>

namespace WYX_DEFINES {

// Data roles that the filtered table view and its proxy read from the source model.
enum TableItemRole {
    FilterValueRole = Qt::UserRole + 1,  // QVariant compared with ==
    FilterTextRole = Qt::UserRole + 2,   // shown in the filter pop-up
    PrimarySortRole = Qt::UserRole + 3,  // SortData
    SecondarySortRole = Qt::UserRole + 4 // SortData, when the primary keys are equal
};

// Horizontal header data roles of the same model.
enum TableHeaderRole {
    HeaderFilterIconRole = Qt::UserRole + 1,
    HeaderFilterIconHoverRole = Qt::UserRole + 2,
    HeaderFilterableRole = Qt::UserRole + 4,
    HeaderFilteredRole = Qt::UserRole + 5,
    HeaderFilteredIconRole = Qt::UserRole + 6,
    HeaderFilteredIconHoverRole = Qt::UserRole + 7
};

// QVariant's own ordering.
bool variantLess(const QVariant &left, const QVariant &right);

// A sort key: pairs compared one after the other, each by its first value and then its second;
// a key that is a prefix of another sorts first.
class SortData : public QList<QPair<QVariant, QVariant>>
{
public:
    using QList<QPair<QVariant, QVariant>>::QList;

    bool operator<(const SortData &other) const;

    // The key a model returned: a SortData, or a list converted to one; anything else is empty.
    static SortData fromVariant(const QVariant &value);
};

void registerMetaTypes();

} // namespace WYX_DEFINES

namespace WYXFilter {

// One entry of a column's value list in the filter pop-up.
struct Data
{
    QVariant value;
    QString text;
    bool checked = false;
};

} // namespace WYXFilter

Q_DECLARE_METATYPE(WYX_DEFINES::SortData)
Q_DECLARE_METATYPE(WYXFilter::Data)
