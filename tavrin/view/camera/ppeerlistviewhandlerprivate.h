#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>

#include <cstdint>

class PPeerListViewHandler;
class PPeerVideoView;
class PPeerView;
class PUser;

// The logic of a peer list: the teacher tile, the other users' tiles in order of arrival, the
// pool of released tiles and the paging window. GUI thread only.
class PPeerListViewHandlerPrivate : public QObject
{
    Q_OBJECT
public:
    explicit PPeerListViewHandlerPrivate(PPeerListViewHandler *handler);
    ~PPeerListViewHandlerPrivate() override;

    void loadUsers();
    void appendUser(QSharedPointer<PUser> user);
    void doListChanged();
    void setOperatorEnable(bool enable);
    void setBigEnabled(bool enable);
    void scrollNext();
    void scrollPre();

    // Read by tests and the list widgets.
    bool isLoaded() const { return m_loaded; }
    int scrollIndex() const { return m_scollIndex; }
    PPeerView *teacherView() const;
    QList<QPointer<PPeerView>> viewList() const { return m_viewList; }
    QList<QPointer<PPeerView>> cacheList() const { return m_cacheList; }
    QList<PPeerView *> getObjList() const;
    PPeerView *viewOf(uint32_t uid) const;

public slots:
    void onUsersAdd(QList<QSharedPointer<PUser>> users);
    void onUserLeave(uint32_t uid);
    void onUserDel(uint uid, bool visiable);
    void onBigViewCreated(QPointer<PPeerVideoView> view, bool isLocal);

private:
    PPeerView *takeView();
    void prepareView(PPeerView *view);
    void insertView(PPeerView *view, int index);
    void makeTeacherView();

    bool m_loaded = false;
    int m_scollIndex = 0;
    bool m_operatorEnable = false;
    bool m_bigEnabled = true;
    PPeerListViewHandler *m_handler = nullptr;
    QPointer<PPeerView> m_teacherView;
    QList<QPointer<PPeerView>> m_viewList;
    QList<QPointer<PPeerView>> m_cacheList;
};
