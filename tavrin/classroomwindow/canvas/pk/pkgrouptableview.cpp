/*
 * Stacks the view on the sort filter and the filter on the model, passes user data down to the
 * model, and sorts again whenever the model reports a change.
 */
#include "pkgrouptableview.h"

#include "pkgrouptablemodel.h"
#include "pkgrouptablesortfilter.h"

#include <QHeaderView>

namespace KX {

PKGroupTableView::PKGroupTableView(QWidget *parent)
    : QTableView(parent), model_(new PKGroupTableModel(this)), proxy_(new PKGroupTableSortFilter(this))
{
    setObjectName(QStringLiteral("PKGroupTableView"));
    setFixedSize(130, 230);
    proxy_->setSourceModel(model_);
    setModel(proxy_);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The columns must exist before they are sized by index, so this follows setModel; the model
    // reports two columns even when empty.
    setColumnWidth(0, 80);
    setColumnWidth(1, 30);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setShowGrid(false);
    verticalHeader()->setDefaultSectionSize(20);
    const auto resort = [this] { proxy_->sort(1, Qt::DescendingOrder); };
    // Connected after setSourceModel, so the proxy has already handled the same signal when the
    // sort runs.
    connect(model_, &QAbstractItemModel::modelReset, this, resort);
    connect(model_, &QAbstractItemModel::dataChanged, this, resort);
}

void PKGroupTableView::setUsers(const QVector<PKUserInfo> &users) { model_->setUsers(users); }

void PKGroupTableView::updateUser(const PKUserInfo &info) { model_->updateUser(info); }

} // namespace KX
