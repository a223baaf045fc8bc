/*
 * Filters and orders the rows of PKGroupTableModel through its custom roles, so the displayed
 * texts play no part in either.
 */
#include "pkgrouptablesortfilter.h"

#include "pkgrouptablemodel.h"

namespace KX {

PKGroupTableSortFilter::PKGroupTableSortFilter(QObject *parent) : QSortFilterProxyModel(parent)
{
    setFilterKeyColumn(0);
}

bool PKGroupTableSortFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!sourceModel())
        return true;
    return sourceModel()->index(sourceRow, 0, sourceParent).data(PKGroupTableModel::kInRoomRole).toBool();
}

bool PKGroupTableSortFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // With 5 likes each in rows 1 and 3, row 3 counts as less because 3 > 1, and the descending
    // sort puts row 1 first.
    const int l = left.data(PKGroupTableModel::kLikesRole).toInt();
    const int r = right.data(PKGroupTableModel::kLikesRole).toInt();
    if (l != r)
        return l < r;
    // Reversed, so that the descending sort keeps the earlier row first.
    return left.data(PKGroupTableModel::kOrderRole).toInt() > right.data(PKGroupTableModel::kOrderRole).toInt();
}

} // namespace KX
