/*
 * Declares the widget that joins the room's user events to the table and its model. The public
 * slots are the entry points for room signals, the search text and the group filter, while the
 * private helpers do the initial load and apply the local user's role.
 */
#pragma once

#include "izoneframe.h"
#include "wyx_defines.h"

#include <QList>
#include <QSharedPointer>
#include <QVariant>
#include <QWidget>

namespace KX {

class FilterGroupListWidget;
class UserListHeaderView;
class UserListItemModel;
class UserListTable;

// The in-room user table with its model, fed from the room's user events, restricted by the
// local user's role, with the group filter behind the group column's header.
class UserListView : public QWidget
{
    Q_OBJECT
public:
    explicit UserListView(QWidget *parent = nullptr);

    // True only if the course is a group course and the local user is an observer; the slots test
    // it before touching the model.
    bool isObserverInGroupCourse() const;
    UserListTable *table() const { return table_; }
    UserListHeaderView *header() const { return header_; }
    UserListItemModel *model() const { return model_; }
    // Null until the first filter click. Don't keep the pointer, as the next click replaces the
    // popup.
    FilterGroupListWidget *filterPopup() const { return filter_popup_.data(); }

public slots:
    void OnUserAdd(MultiSdk::UserInfo user_info);
    void OnLocalUserAdded(MultiSdk::UserInfo user_info);
    void OnUserLeave(MultiSdk::UserInfo user_info);
    void OnUserMicStateChange(uint uid, bool set);
    void OnUserStageStateChange(uint uid, bool set);
    void OnUserBigHeadStateChange(uint uid, bool set);
    void OnUserChatStateChange(uint uid, bool set);
    void OnUserKickStateChange(uint uid, bool set);
    void OnUserAuthStateChange(uint uid, bool set);
    void OnSearchTextChanged(QString text);
    void onFilterClicked(int section);
    void onFilterGroupSelectFinished(QVariant value, QList<WYXFilter::Data> values);

private:
    void loadRoomUsers();
    void updateLocalRole();
    bool localRecord(MultiSdk::UserInfo *info) const;

    // These three are set once in the constructor and belong to their Qt parents, so they are not
    // deleted here.
    UserListTable *table_ = nullptr;
    UserListHeaderView *header_ = nullptr;
    UserListItemModel *model_ = nullptr;
    QSharedPointer<FilterGroupListWidget> filter_popup_;
};

} // namespace KX
