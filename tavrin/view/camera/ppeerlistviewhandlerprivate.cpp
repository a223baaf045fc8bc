/*
 * Keeps a list's tiles in step with the users on stage. loadUsers fills the list once; afterwards
 * users arrive through the stage manager's signal and leave through the signals of their tiles.
 * The teacher's tile stays in place while it is empty, whereas the other tiles go to a cache when
 * their user leaves and are taken from there before a new one is created. Appending a user or
 * releasing a tile ends in doListChanged, which sets the visible window of a scrollable list.
 */
#include "ppeerlistviewhandlerprivate.h"

#include "ppeerlistviewhandler.h"
#include "ppeervideoview.h"
#include "ppeerview.h"
#include "pstagemanager.h"
#include "puser.h"
#include "pusermanager.h"
#include "wyxlog.h"

PPeerListViewHandlerPrivate::PPeerListViewHandlerPrivate(PPeerListViewHandler *handler) : m_handler(handler)
{
    connect(PStageManager::getInstance(), &PStageManager::sigUsersAdd, this, &PPeerListViewHandlerPrivate::onUsersAdd);
    connect(PUserManager::getInstance(), &PUserManager::sigUserDel, this, &PPeerListViewHandlerPrivate::onUserDel);
}

PPeerListViewHandlerPrivate::~PPeerListViewHandlerPrivate()
{
    // Works on a copy while the member lists are already empty, so a slot that runs during a
    // deletion finds no tile in them. Cached tiles have no parent, so this is the place where they
    // are deleted.
    QList<QPointer<PPeerView>> all = m_viewList + m_cacheList;
    all.prepend(m_teacherView);
    m_viewList.clear();
    m_cacheList.clear();
    for (const QPointer<PPeerView> &view : all) {
        if (!view)
            continue;
        view->setParent(nullptr);
        delete view.data();
    }
}

PPeerView *PPeerListViewHandlerPrivate::takeView()
{
    PPeerView *view = nullptr;
    // An entry whose tile was deleted elsewhere reads as null, so the search goes on to the next.
    // Signals are connected only at creation: a cached tile still has its connections, and a
    // second connect would run each slot twice.
    while (!view && !m_cacheList.isEmpty())
        view = m_cacheList.takeFirst();
    if (!view) {
        view = new PPeerView(nullptr);
        connect(view, &PPeerView::sigLeaved, this, &PPeerListViewHandlerPrivate::onUserLeave);
        connect(view, &PPeerView::sigBigViewCreated, this, &PPeerListViewHandlerPrivate::onBigViewCreated);
    }
    prepareView(view);
    view->hide();
    return view;
}

void PPeerListViewHandlerPrivate::prepareView(PPeerView *view)
{
    // The reset comes first, so that the list's own switches and colours have the last word on a
    // reused tile.
    view->reset();
    view->setOperatorEnable(m_operatorEnable);
    view->setBigEnabled(m_bigEnabled);
    view->setBackgroundColor(m_handler->backgroundColor());
    view->setHighlightColor(m_handler->highlightColor());
}

void PPeerListViewHandlerPrivate::insertView(PPeerView *view, int index)
{
    // Enters the layout small and all but invisible, so that it does not flash before the layout.
    view->resize(1, 1);
    view->setWindowOpacity(0.01);
    m_handler->appendWidget(view, index);
    view->setWindowOpacity(1.0);
    view->show();
}

void PPeerListViewHandlerPrivate::makeTeacherView()
{
    m_teacherView = takeView();
    m_teacherView->setFocusTeacher(true);
    insertView(m_teacherView, 0);
}

void PPeerListViewHandlerPrivate::loadUsers()
{
    // Only the first call loads. Users who arrived earlier were skipped by onUsersAdd and are
    // picked up here from the stage manager's lists.
    if (m_loaded)
        return;
    m_loaded = true;
    const PStageManager::UserList added = PStageManager::getInstance()->getAllAddUserList();
    m_teacherView = takeView();
    m_teacherView->setFocusTeacher(true);
    QSharedPointer<PUser> assistant;
    for (const QSharedPointer<PUser> &user : added) {
        if (!user)
            continue;
        if (user->isTeacher())
            m_teacherView->setUser(user);
        else if (user->isAssistant())
            assistant = user;
    }
    // Inserted even when no teacher was found, so that index 0 is taken and the assistant's index
    // 1 falls directly behind it.
    insertView(m_teacherView, 0);
    if (assistant)
        appendUser(assistant);
    const PStageManager::UserList students = PStageManager::getInstance()->getStageUserList();
    // With students present, appendUser refreshes the paging window; without them it has to be
    // done here.
    if (students.isEmpty()) {
        doListChanged();
        return;
    }
    for (const QSharedPointer<PUser> &user : students)
        appendUser(user);
}

void PPeerListViewHandlerPrivate::onUsersAdd(QList<QSharedPointer<PUser>> users)
{
    if (!m_loaded)
        return;
    for (const QSharedPointer<PUser> &user : users)
        appendUser(user);
}

void PPeerListViewHandlerPrivate::appendUser(QSharedPointer<PUser> user)
{
    if (!user) {
        LOG_INFO(QStringLiteral("user is null"));
        return;
    }
    // Keeps a user from getting two tiles. The teacher's tile is not in m_viewList, so a teacher
    // who is added again passes this check and refills the existing tile below.
    for (const QPointer<PPeerView> &view : qAsConst(m_viewList)) {
        if (view && view->getUser() && view->getUser()->getUid() == user->getUid()) {
            LOG_INFO(QStringLiteral("uid is exsit:pUser->getInfo().uid=%1").arg(user->getUid()));
            return;
        }
    }
    PPeerView *target = nullptr;
    if (user->isTeacher()) {
        if (m_teacherView)
            prepareView(m_teacherView);
        else
            makeTeacherView();
        target = m_teacherView;
    } else {
        target = takeView();
        m_viewList.append(target);
        // Index 1 is the place after the teacher's tile; -1 makes appendWidget add at the end.
        insertView(target, user->isAssistant() ? 1 : -1);
    }
    target->setUser(user);
    doListChanged();
}

void PPeerListViewHandlerPrivate::onUserLeave(uint32_t uid)
{
    LOG_DEBUG(QStringLiteral("id=%1").arg(uid));
    // The teacher's tile is emptied but stays in the layout, so it never goes to the cache.
    if (m_teacherView && m_teacherView->getUid() == uid) {
        onUserDel(uid, false);
        return;
    }
    for (int i = 0; i < m_viewList.size(); ++i) {
        // A copy, because removeAt drops the list's entry while the tile is still needed below.
        const QPointer<PPeerView> view = m_viewList.at(i);
        if (!view || view->getUid() != uid)
            continue;
        m_viewList.removeAt(i);
        view->hide();
        // Losing its parent also takes the tile out of the layout; from here on m_cacheList is
        // what keeps track of it.
        view->setParent(nullptr);
        view->setUser(nullptr);
        view->reset();
        m_cacheList.append(view);
        doListChanged();
        return;
    }
}

void PPeerListViewHandlerPrivate::onUserDel(uint uid, bool visiable)
{
    LOG_DEBUG(QStringLiteral("uid=%1,visiable=%2").arg(uid).arg(visiable));
    // Concerns the teacher's tile alone; the other tiles are released in onUserLeave when they
    // report sigLeaved. The second argument is only logged.
    if (m_teacherView && m_teacherView->getUid() == uid) {
        m_teacherView->setUser(nullptr);
        m_teacherView->reset();
    }
}

void PPeerListViewHandlerPrivate::onBigViewCreated(QPointer<PPeerVideoView> view, bool isLocal)
{
    m_handler->doBigViewCreated(view.data(), isLocal);
}

PPeerView *PPeerListViewHandlerPrivate::teacherView() const { return m_teacherView.data(); }

QList<PPeerView *> PPeerListViewHandlerPrivate::getObjList() const
{
    QList<PPeerView *> list;
    // An empty teacher's tile reports uid 0 and is left out, so it takes up no place in the paging
    // window.
    if (m_teacherView && m_teacherView->getUid() != 0)
        list.append(m_teacherView);
    for (const QPointer<PPeerView> &view : m_viewList)
        list.append(view.data());
    return list;
}

PPeerView *PPeerListViewHandlerPrivate::viewOf(uint32_t uid) const
{
    // Empty tiles report uid 0 as well, so a search for 0 would otherwise return one of them.
    if (uid == 0)
        return nullptr;
    if (m_teacherView && m_teacherView->getUid() == uid)
        return m_teacherView;
    for (const QPointer<PPeerView> &view : m_viewList) {
        if (view && view->getUid() == uid)
            return view;
    }
    return nullptr;
}

void PPeerListViewHandlerPrivate::doListChanged()
{
    if (!m_handler->isScrollable())
        return;
    const int max = m_handler->maxCount();
    const QList<PPeerView *> objList = getObjList();
    const int size = objList.size();
    // Number of tiles after the window; negative when the window reaches past the end. With 4
    // tiles, index 2 and max 3 it is -1, and the index moves back to 4 - 3 = 1. With 2 tiles,
    // index 1 and max 3 the index would become -1 and is raised to 0.
    const int dd = size - m_scollIndex - max;
    if (m_scollIndex > 0 && dd < 0)
        m_scollIndex = size - max;
    if (m_scollIndex < 0)
        m_scollIndex = 0;
    LOG_DEBUG(QStringLiteral("objList.size()=%1,m_scollIndex=%2,dd=%3,macCount=%4")
                  .arg(size)
                  .arg(m_scollIndex)
                  .arg(dd)
                  .arg(max));
    for (int i = 0; i < size; ++i) {
        PPeerView *view = objList.at(i);
        if (!view)
            continue;
        view->setVisible(i >= m_scollIndex && i < m_scollIndex + max);
    }
    m_handler->doScollChanged(m_scollIndex > 0, m_scollIndex + max < size);
}

void PPeerListViewHandlerPrivate::scrollNext()
{
    // Moves by one tile while something is left below: with max 3 and 5 tiles, index 1 goes to 2,
    // and there 3 + 2 < 5 fails.
    if (m_handler->maxCount() + m_scollIndex < getObjList().size()) {
        ++m_scollIndex;
        doListChanged();
    }
}

void PPeerListViewHandlerPrivate::scrollPre()
{
    if (m_scollIndex > 0) {
        --m_scollIndex;
        doListChanged();
    }
}

void PPeerListViewHandlerPrivate::setOperatorEnable(bool enable)
{
    if (enable == m_operatorEnable)
        return;
    m_operatorEnable = enable;
    // The sum of the lists is a new list, so prepending the teacher's tile leaves both members as
    // they are.
    QList<QPointer<PPeerView>> all = m_viewList + m_cacheList;
    all.prepend(m_teacherView);
    for (const QPointer<PPeerView> &view : all) {
        if (view)
            view->setOperatorEnable(enable);
    }
}

void PPeerListViewHandlerPrivate::setBigEnabled(bool enable)
{
    if (enable == m_bigEnabled)
        return;
    m_bigEnabled = enable;
    QList<QPointer<PPeerView>> all = m_viewList + m_cacheList;
    all.prepend(m_teacherView);
    for (const QPointer<PPeerView> &view : all) {
        if (view)
            view->setBigEnabled(enable);
    }
}
