#pragma once

#include "izoneframe.h"
#include "pkuserinfo.h"

#include <QAbstractTableModel>
#include <QVector>

namespace KX {

// The members of one contest team: nickname and likes, with whether each is in the room now.
class PKGroupTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Sort roles of the proxy: the likes, then the row's place in its package.
    static constexpr int kLikesRole = Qt::UserRole + 2;
    static constexpr int kOrderRole = Qt::UserRole + 1;
    static constexpr int kInRoomRole = Qt::UserRole + 3;

    struct Row
    {
        PKUserInfo info;
        QString name;
        bool inRoom = false;
    };

    explicit PKGroupTableModel(QObject *parent = nullptr);

    void setUsers(const QVector<PKUserInfo> &users);
    void updateUser(const PKUserInfo &info);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

public slots:
    void onRemoteUserAdd(MultiSdk::UserInfo user);
    void onUserRemoved(MultiSdk::UserInfo user);

private:
    void announceNames();

    QVector<Row> rows_;
};

} // namespace KX
