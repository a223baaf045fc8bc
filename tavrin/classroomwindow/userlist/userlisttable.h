#pragma once

#include <QModelIndex>
#include <QPointer>
#include <QTableView>
#include <QTimer>

namespace KX {

class UserListItemDelegate;
class UserListItemModel;

// The in-room user table: guards clicks for 500 ms after an issued operation and marks the
// clickable cell under the pointer while the list is operable.
class UserListTable : public QTableView
{
    Q_OBJECT
public:
    explicit UserListTable(QWidget *parent = nullptr);

    void setUserModel(UserListItemModel *model);
    void setOperable(bool operable);
    bool isOperable() const { return operable_; }
    UserListItemDelegate *itemDelegateOfList() const { return delegate_; }
    QTimer &clickTimer() { return timer_clicking_; }

public slots:
    void OnItemClicked(QModelIndex index);
    void onMouseLeaveIndex(QModelIndex index, QModelIndex old);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool operable_ = false;
    QTimer timer_clicking_;
    QPointer<UserListItemModel> model_;
    UserListItemDelegate *delegate_ = nullptr;
};

} // namespace KX
