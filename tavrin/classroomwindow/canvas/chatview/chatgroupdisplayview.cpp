#include "chatgroupdisplayview.h"

#include "zoneframewrapper.h"

#include <QListView>
#include <QStandardItemModel>

namespace KX {

ChatGroupMap GetRoomGroups()
{
    ChatGroupMap groups;
    ZoneFrameWrapper::instance()->GetAllGroups(&groups);
    return groups;
}

ChatGroupDisplayView::ChatGroupDisplayView(QWidget *parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setFixedSize(250, 240);
    m_listView = new QListView(this);
    m_listView->setObjectName(QStringLiteral("ChatGroupDisplayListView"));
    m_listView->setGeometry(0, 0, 250, 240);
    m_model = new QStandardItemModel(m_listView);
    m_listView->setModel(m_model);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(m_listView, &QListView::clicked, this, &ChatGroupDisplayView::onItemCliked);
}

void ChatGroupDisplayView::setGroups(const ChatGroupMap &groups)
{
    m_model->clear();
    int position = 0;
    for (const auto &entry : groups) {
        auto *item = new QStandardItem(QString::fromStdString(entry.second));
        item->setData(position++, kPositionRole);
        item->setData(uint(entry.first), kGroupIdRole);
        m_model->appendRow(item);
    }
}

void ChatGroupDisplayView::onItemCliked(const QModelIndex &index)
{
    const int position = index.data(kPositionRole).toInt();
    const QString name = index.data(Qt::DisplayRole).toString();
    const uint32_t id = index.data(kGroupIdRole).toUInt();
    emit sigClickGroup(position, id, name);
    hide();
}

void ChatGroupDisplayView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    emit sigHide();
}

} // namespace KX
