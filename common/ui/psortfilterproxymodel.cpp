/*
 * Filters rows by lists of accepted values per source column and sorts them by keys read from the
 * source cells. m_filters is the shared state: doFilter and clear change it, filterAcceptsRow
 * tests rows against it and columnValues uses it to mark the checked entries. The filtered flag of
 * each column lives in the source model's header, where a header view can read it.
 */
#include "psortfilterproxymodel.h"

#include "wyxlog.h"

#include <map>

using namespace WYX_DEFINES;

PSortFilterProxyModel::PSortFilterProxyModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    registerMetaTypes();
}

PSortFilterProxyModel::~PSortFilterProxyModel() = default;

void PSortFilterProxyModel::doFilter(int section, const QList<QVariant> &values, bool needUpdate)
{
    LOG_INFO(QStringList({QStringLiteral("section=%1").arg(section),
                          QStringLiteral("filterDatas.count()=%1").arg(values.count()),
                          QStringLiteral("needUpdate=%1").arg(needUpdate)})
                 .join(QLatin1Char(',')));
    // Replaces the column's earlier list. Without needUpdate only this store changes, so several
    // columns can be set before the last call refreshes the rows.
    m_filters.insert(section, values);
    if (needUpdate) {
        updateFiltered(section, !values.isEmpty());
        invalidateFilter();
    }
}

void PSortFilterProxyModel::updateFiltered(int section, bool filtered)
{
    LOG_INFO(QStringList({QStringLiteral("section=%1").arg(section),
                          QStringLiteral("filtered=%1").arg(filtered)})
                 .join(QLatin1Char(',')));
    if (QAbstractItemModel *source = sourceModel())
        source->setHeaderData(section, Qt::Horizontal, filtered, HeaderFilteredRole);
}

void PSortFilterProxyModel::clear()
{
    WYX_AUTO_TIMER();
    // The keys are copied first because the map is emptied before the headers are told.
    const QList<int> columns = m_filters.keys();
    m_filters.clear();
    for (int column : columns)
        updateFiltered(column, false);
}

void PSortFilterProxyModel::setSourceModel(QAbstractItemModel *model)
{
    WYX_AUTO_TIMER();
    // This has to run before the base call: updateFiltered writes to the current source, so
    // afterwards the old model would keep its filtered flags.
    clear();
    QSortFilterProxyModel::setSourceModel(model);
}

QList<WYXFilter::Data> PSortFilterProxyModel::columnValues(int column) const
{
    QList<WYXFilter::Data> result;
    const QAbstractItemModel *source = sourceModel();
    if (!source || column < 0 || column >= source->columnCount())
        return result;

    // The map treats two values as one when neither is less than the other, so variantLess decides
    // what counts as distinct as well as the order.
    struct Less
    {
        bool operator()(const QVariant &a, const QVariant &b) const { return variantLess(a, b); }
    };
    std::map<QVariant, QString, Less> values;
    // Reads the top-level source rows, not the proxy's, so values whose rows are filtered out are
    // still listed.
    const int rows = source->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex cell = source->index(row, column);
        // emplace keeps the text of the first row with the value.
        values.emplace(cell.data(FilterValueRole), cell.data(FilterTextRole).toString());
    }

    // A column without a filter yields an empty list here, which leaves all its entries unchecked.
    const QList<QVariant> filter = m_filters.value(column);
    for (const auto &entry : values) {
        WYXFilter::Data data;
        data.value = entry.first;
        data.text = entry.second;
        data.checked = filter.contains(entry.first);
        result.append(data);
    }
    return result;
}

bool PSortFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const QAbstractItemModel *source = sourceModel();
    // A row must pass each non-empty column filter: with lists on columns 1 and 3, a match in
    // column 1 alone is rejected.
    for (auto it = m_filters.constBegin(); it != m_filters.constEnd(); ++it) {
        if (it.value().isEmpty())
            continue;
        const QVariant value = source->index(sourceRow, it.key(), sourceParent)
                                   .data(FilterValueRole);
        if (!it.value().contains(value))
            return false;
    }
    // The ordinary text filter; a key column outside the model lets every row through.
    return QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
}

bool PSortFilterProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    SortData leftKey = SortData::fromVariant(left.data(PrimarySortRole));
    SortData rightKey = SortData::fromVariant(right.data(PrimarySortRole));
    // The secondary key is read only on a tie, so keys (5, 2) and (5, 7) sort by 2 and 7.
    if (leftKey == rightKey) {
        leftKey = SortData::fromVariant(left.data(SecondarySortRole));
        rightKey = SortData::fromVariant(right.data(SecondarySortRole));
    }
    return leftKey < rightKey;
}
