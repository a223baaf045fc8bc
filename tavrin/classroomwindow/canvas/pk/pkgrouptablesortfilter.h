#pragma once

#include <QSortFilterProxyModel>

namespace KX {

// Hides the members who are not in the room; sorted on column 1 descending it lists the
// members by likes, most first, equal likes in their package's order.
class PKGroupTableSortFilter : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit PKGroupTableSortFilter(QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

} // namespace KX
