#pragma once

#include "wyx_defines.h"

#include <QHash>
#include <QSortFilterProxyModel>

// Proxy of the filtered table view: per-column value filters (role 257 of the source cells)
// on top of the ordinary text filter, and sorting by the source model's sort keys.
class PSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit PSortFilterProxyModel(QObject *parent = nullptr);
    ~PSortFilterProxyModel() override;

    // Sets the accepted values of source column section; an empty list filters nothing. With
    // needUpdate the header learns the column's state and the rows are filtered again.
    void doFilter(int section, const QList<QVariant> &values, bool needUpdate);
    // Writes the column's filtered state into the source model's header (role 261).
    void updateFiltered(int section, bool filtered);
    // Drops every filter and tells the header; does not filter again by itself.
    void clear();
    void setSourceModel(QAbstractItemModel *sourceModel) override;

    // The distinct values of a source column in value order, checked when in its filter.
    QList<WYXFilter::Data> columnValues(int column) const;
    QList<QVariant> filterValues(int column) const { return m_filters.value(column); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    QHash<int, QList<QVariant>> m_filters;
};
