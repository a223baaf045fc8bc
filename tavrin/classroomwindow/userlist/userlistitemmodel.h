#pragma once

#include "izoneframe.h"
#include "puser.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>

namespace KX {

// The in-room users a teacher operates on: students and assistants, one row each, nine columns.
// Every change rebuilds the shown rows and resets the model. GUI thread only.
class UserListItemModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum HeaderRole { OperableRole = Qt::UserRole + 200, GroupFilteredRole = Qt::UserRole + 202 };
    enum Column { GroupColumn, NickColumn, StageColumn, AuthColumn, MicColumn, SpeakColumn, LikesColumn, ChatColumn,
                  MoveOutColumn, ColumnCount };

    explicit UserListItemModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The display role carries the row's uid; the painter looks the record up here, so a
    // handle kept across a reset finds nothing instead of a freed record.
    bool rowRecord(const QModelIndex &index, MultiSdk::UserInfo *info) const;
    bool recordOf(uint uid, MultiSdk::UserInfo *info) const;

    bool isItemClickable(const QModelIndex &index) const;
    void OnItemClicked(const QModelIndex &index);

    void setSearchText(const QString &text);
    void setGroupFilter(const QStringList &groups);
    void setOperable(bool operable);
    void clearUsers();

    QStringList groupFilter() const { return group_filter_; }
    QString searchText() const { return search_text_; }
    bool isOperable() const { return operable_; }
    bool isGroupFiltered() const { return group_filtered_; }
    const QList<MultiSdk::UserInfo> &users() const { return users_; }
    const QList<MultiSdk::UserInfo> &shownUsers() const { return shown_users_; }

public slots:
    void OnUserAdd(MultiSdk::UserInfo user_info);
    void OnUserLeave(MultiSdk::UserInfo user_info);
    void OnUserMicStateChange(uint uid, bool set);
    void OnUserStageStateChange(uint uid, bool set);
    void OnUserBigHeadStateChange(uint uid, bool set);
    void OnUserChatStateChange(uint uid, bool set);
    void OnUserKickStateChange(uint uid, bool set);
    void OnUserAuthStateChange(uint uid, bool set);
    void onUserDataChanged(uint32_t uid, PUser::ChangeTypes type, QVariant value);

signals:
    void sigAdminClickSpeak();
    void sigItemErrorOper(QString errMsg);

private:
    void updateUserState(uint uid, uint bit, bool set);
    void updateFilteredUsers();
    const MultiSdk::UserInfo *shownRow(const QModelIndex &index) const;

    QStringList headers_;
    QList<MultiSdk::UserInfo> users_;
    QList<MultiSdk::UserInfo> shown_users_;
    QString search_text_;
    QStringList group_filter_;
    bool group_filtered_ = false;
    bool operable_ = false;
};

} // namespace KX
