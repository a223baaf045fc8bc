/*
 * Orders ranking rows by count and settles ties by uid, both read through the source model's
 * roles.
 */
#include "praiserankingsortproxy.h"

#include "praiserankingtablemodel.h"

namespace KX {

PraiseRankingSortProxy::PraiseRankingSortProxy(QObject *parent) : QSortFilterProxyModel(parent) {}

bool PraiseRankingSortProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (!sourceModel())
        return true;
    const uint leftCount = left.data(PraiseRankingTableModel::CountRole).toUInt();
    const uint rightCount = right.data(PraiseRankingTableModel::CountRole).toUInt();
    if (leftCount != rightCount)
        return leftCount < rightCount;
    // Reversed for equal counts: uid 7 is less than uid 3, so a descending sort lists 3 first.
    return left.data(PraiseRankingTableModel::UidRole).toUInt() > right.data(PraiseRankingTableModel::UidRole).toUInt();
}

} // namespace KX
