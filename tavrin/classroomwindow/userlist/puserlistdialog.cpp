#include "puserlistdialog.h"

#include "puser.h"
#include "pusermanager.h"

#include <QListWidget>
#include <QVBoxLayout>

PUserListDialog::PUserListDialog(QWidget *parent) : QFrame(parent), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("PUserListDialog"));
    resize(240, 360);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    PUserManager *users = PUserManager::getInstance();
    connect(users, &PUserManager::sigUserAdd, this, [this] { refresh(); });
    connect(users, &PUserManager::sigUserDel, this, [this] { refresh(); });
    refresh();
}

void PUserListDialog::setOperable(bool operable) { m_operable = operable; }

void PUserListDialog::clearRoomUsers() { m_list->clear(); }

void PUserListDialog::refresh()
{
    m_list->clear();
    for (const PUserManager::UserPtr &user : PUserManager::getInstance()->getUserList()) {
        if (!user)
            continue;
        auto *item = new QListWidgetItem(QString::fromStdString(user->getUserInfo().nick_name), m_list);
        item->setData(Qt::UserRole, user->getUid());
    }
}
