#pragma once

#include <QModelIndex>
#include <QWidget>

#include <map>
#include <string>

class QListView;
class QStandardItemModel;

namespace KX {

// The room's groups: id -> name (UTF-8).
using ChatGroupMap = std::map<unsigned, std::string>;

// A fresh copy of the room's group list.
ChatGroupMap GetRoomGroups();

// The pop-up list of all groups that the group filter opens for teachers and assistants.
class ChatGroupDisplayView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPositionRole = Qt::UserRole + 500;
    static constexpr int kGroupIdRole = Qt::UserRole + 501;

    explicit ChatGroupDisplayView(QWidget *parent = nullptr);

    void setGroups(const ChatGroupMap &groups);
    QListView *listView() const { return m_listView; }

signals:
    void sigClickGroup(int index, uint32_t grpId, QString grpName);
    void sigHide();

public slots:
    void onItemCliked(const QModelIndex &index);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QListView *m_listView = nullptr;
    QStandardItemModel *m_model = nullptr;
};

} // namespace KX
