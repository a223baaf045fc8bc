#pragma once

#include "pkuserinfo.h"

#include <QTableView>

namespace KX {

class PKGroupTableModel;
class PKGroupTableSortFilter;

// The drop-down table of one contest team under its team button.
class PKGroupTableView : public QTableView
{
    Q_OBJECT
public:
    explicit PKGroupTableView(QWidget *parent = nullptr);

    void setUsers(const QVector<PKUserInfo> &users);
    void updateUser(const PKUserInfo &info);

    PKGroupTableModel *groupModel() const { return model_; }
    PKGroupTableSortFilter *proxy() const { return proxy_; }

private:
    PKGroupTableModel *model_;
    PKGroupTableSortFilter *proxy_;
};

} // namespace KX
