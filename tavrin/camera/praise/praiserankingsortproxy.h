#pragma once

#include <QSortFilterProxyModel>

namespace KX {

// Count first; among equal counts the smaller uid ranks higher (the view sorts descending).
class PraiseRankingSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit PraiseRankingSortProxy(QObject *parent = nullptr);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

} // namespace KX
