#include "ppeerlistviewhandler.h"

#include "ppeerlistviewh.h"
#include "pusermanager.h"

PPeerListViewHandler::PPeerListViewHandler(PPeerListViewH *view) : QObject(view), m_view(view) {}

void PPeerListViewHandler::loadUsers()
{
    PUserManager *users = PUserManager::getInstance();
    for (const PUserManager::UserPtr &user : users->getUserList())
        m_view->addUser(user);
}
