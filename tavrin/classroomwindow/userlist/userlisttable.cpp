/*
 * Shows the user rows and passes permitted clicks on to the model, which carries out the
 * operation. A click must get past the timer, the operable flag and the model's own clickability
 * test. Hover work is split with the delegate, which holds the hover index: the table sets the
 * cursor shape, clears that index once the pointer is off the cells and repaints the cell left
 * behind.
 */
#include "userlisttable.h"

#include "userlistitemdelegate.h"
#include "userlistitemmodel.h"
#include "wyxlog.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace KX {

UserListTable::UserListTable(QWidget *parent) : QTableView(parent), delegate_(new UserListItemDelegate(this))
{
    timer_clicking_.setInterval(500);
    timer_clicking_.setSingleShot(true);
    setObjectName(QStringLiteral("UserListViewTable"));
    setItemDelegate(delegate_);
    verticalHeader()->setDefaultSectionSize(42);
    verticalHeader()->hide();
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QTableView::clicked, this, &UserListTable::OnItemClicked);
    connect(delegate_, &UserListItemDelegate::mouseLeaveIndex, this, &UserListTable::onMouseLeaveIndex);
}

void UserListTable::setUserModel(UserListItemModel *model)
{
    model_ = model;
    setModel(model);
    delegate_->setModel(model);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Has to follow the blanket Stretch, which would overwrite it, and setModel, since the header
    // has no sections before that.
    horizontalHeader()->setSectionResizeMode(UserListItemModel::NickColumn, QHeaderView::ResizeToContents);
}

void UserListTable::setOperable(bool operable)
{
    operable_ = operable;
    setMouseTracking(operable);
}

void UserListTable::OnItemClicked(QModelIndex index)
{
    LOG_INFO(QStringLiteral("timer_clicking_.isActive()=%1")
                 .arg(timer_clicking_.isActive() ? QStringLiteral("true") : QStringLiteral("false")));
    // A click 300 ms after an issued operation is dropped without restarting the timer, so one at
    // 600 ms passes. Clicks on cells that are not clickable never start it.
    if (timer_clicking_.isActive() || !operable_ || !model_)
        return;
    if (!model_->isItemClickable(index))
        return;
    timer_clicking_.start();
    model_->OnItemClicked(index);
}

void UserListTable::onMouseLeaveIndex(QModelIndex index, QModelIndex old)
{
    if (index.isValid())
        viewport()->update(visualRect(index));
    if (old.isValid())
        viewport()->update(visualRect(old));
}

void UserListTable::mouseMoveEvent(QMouseEvent *event)
{
    // Even with tracking off, Qt delivers move events while a button is held, so the flag is
    // tested here too.
    if (!operable_) {
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) {
        if (viewport()->cursor().shape() != Qt::ArrowCursor)
            viewport()->setCursor(Qt::ArrowCursor);
        // Copied before the reset, because the old cell is still needed for its repaint.
        const QModelIndex old = delegate_->hoverIndex();
        delegate_->setHoverIndex(QModelIndex());
        if (old.isValid())
            viewport()->update(visualRect(old));
    } else {
        const Qt::CursorShape shape = model_ && model_->isItemClickable(index) ? Qt::PointingHandCursor : Qt::ArrowCursor;
        if (viewport()->cursor().shape() != shape)
            viewport()->setCursor(shape);
    }
    QTableView::mouseMoveEvent(event);
}

void UserListTable::leaveEvent(QEvent *event)
{
    const QModelIndex old = delegate_->hoverIndex();
    if (old.isValid()) {
        delegate_->setHoverIndex(QModelIndex());
        viewport()->update(visualRect(old));
    }
    QTableView::leaveEvent(event);
}

} // namespace KX
