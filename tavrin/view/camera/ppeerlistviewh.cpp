#include "ppeerlistviewh.h"

#include "pcoursemanager.h"
#include "ppeerlistviewhandler.h"
#include "ppeervideoview.h"
#include "ppeervideoviewhandler.h"
#include "puser.h"
#include "pusermanager.h"

#include <QHBoxLayout>

namespace {
// A tile's size when the course does not give its small video size.
const QSize kDefaultTile(160, 90);
} // namespace

PPeerListViewH::PPeerListViewH(QWidget *parent) : PPeerListViewBase(parent)
{
    setObjectName(QStringLiteral("PPeerListViewH"));
    m_handler = new PPeerListViewHandler(this);
    QSize tile = PCourseManager::getInstance()->getCourseVideoSize(false);
    if (tile.width() <= 0 || tile.height() <= 0)
        tile = kDefaultTile;
    setFixedHeight(tile.height());
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    m_layout->addStretch();
    PUserManager *users = PUserManager::getInstance();
    connect(users, &PUserManager::sigUserAdd, this, &PPeerListViewH::addUser);
    connect(users, &PUserManager::sigUserDel, this, [this](uint uid, bool) { removeUser(uid); });
}

QList<PPeerVideoView *> PPeerListViewH::videoViews() const { return m_views; }

PPeerVideoView *PPeerListViewH::videoView(uint uid) const
{
    for (PPeerVideoView *view : m_views)
        if (view->handler()->uid() == uid)
            return view;
    return nullptr;
}

void PPeerListViewH::addUser(QSharedPointer<PUser> user)
{
    if (!user || user->isObserver() || videoView(user->getUid())
        || !PUserManager::getInstance()->isVisibleForLocal(user))
        return;
    auto *view = new PPeerVideoView(user, this);
    view->setFixedSize(height() * 16 / 9, height());
    m_views.append(view);
    // An enlarged tile lives on the canvas, which may delete it (a cleared canvas). The handler,
    // an older child, goes first when the strip itself is destroyed, and so does this connection.
    connect(view, &QObject::destroyed, m_handler, [this, view] { m_views.removeOne(view); });
    // Before the stretch, so that tiles line up from the left.
    m_layout->insertWidget(m_layout->count() - 1, view);
    view->show();
}

void PPeerListViewH::removeUser(uint uid)
{
    PPeerVideoView *view = videoView(uid);
    if (!view)
        return;
    m_views.removeOne(view);
    view->userLeft();
    view->deleteLater();
}
