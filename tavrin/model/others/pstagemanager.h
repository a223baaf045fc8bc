#pragma once

#include "izoneframe.h"
#include "psingleton.h"
#include "puser.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QTimer>
#include <QVariant>

class PCourse;

// Decides who is on the classroom's video stage: admits students to the limited student seats,
// keeps the lists of the room's students and of the users whose video is shown, and rotates the
// stage on the teacher's client. GUI thread only.
class PStageManager : public QObject, public PSingleton<PStageManager>
{
    Q_OBJECT
public:
    using UserPtr = QSharedPointer<PUser>;
    using UserList = QList<UserPtr>;

    // A student with his position in the student list.
    struct IndexedUser
    {
        qint32 index = -1;
        UserPtr user;
    };
    using IndexedList = QList<IndexedUser>;

    // The answer of getAddStageInfo.
    struct StateInfo
    {
        // 0 accepted; 1 no such user; 2 the local user may not change others; 3 the stage is full
        // and rotation is off; 4 locked students fill the stage, rotation on; 5 the same, rotation off.
        qint32 error = 0;
        bool groupStage = false;
        // Has to leave the stage first to make room.
        UserPtr deleteUser;
    };

    explicit PStageManager(QObject *parent = nullptr);
    ~PStageManager() override;

    // Connects to the participant list and the course manager; repeated calls add nothing.
    void init();
    void uninitialize() override;
    void resetData();

    // Queries.
    bool isRotating() const { return m_isRotating; }
    int getLoopType() const { return m_loopType; }
    int getLoopObjectType() const { return m_loopObjectType; }
    int getLoopTimeType() const { return m_loopTimeType; }
    int getRotateIndex() const { return m_rotateIndex; }
    int getStageCount() const;
    bool isGroupSupport() const;
    UserList getAllAddUserList() const { return m_allAddUserList; }
    UserList getStageUserList() const { return m_stageUserList; }
    UserList getStudentList() const { return m_studentList; }
    int getFreeSeatCount() const;
    UserList getLockedUserList() const;
    UserList getUnrotatedUserList() const;
    void getStageLists(IndexedList &rotated, IndexedList &locked, IndexedList &unrotated) const;
    int indexOfStudent(uint uid) const;
    bool isGroupRotate() const { return m_loopObjectType == 2; }
    static bool isLockedType(PUser::ChangeTypes types);
    static bool isRotatedType(PUser::ChangeTypes types);
    bool isLockedCountInStage() const;
    static bool isSameGroup(const UserPtr &a, const UserPtr &b);
    const QTimer &rotateTimer() const { return m_timer; }
    const QTimer &delayTimer() const { return m_delayTimer; }

    // List operations.
    void doAddList(const UserList &users);
    void doAddOne(const UserPtr &user) { doAddList(UserList{user}); }
    void doDelList(const UserList &users);
    void doDelOne(const UserPtr &user) { doDelList(UserList{user}); }

    // Admission and state changes; the result of setState is the refusal code of StateInfo.
    StateInfo getAddStageInfo(uint uid, MultiSdk::UserStateFlag flag);
    int setState(const UserPtr &user, MultiSdk::UserStateFlag flag, bool set);
    int setState(uint uid, MultiSdk::UserStateFlag flag, bool set);
    bool setUserStage(uint uid, bool set);
    bool setUserHeadState(uint uid, bool set);
    void setUserAuthorizeState(uint uid, bool set);
    void setAllUsersOffStage();
    bool canLockMore(uint uid) const;

    // Rotation. The on/off state travels through the room; the rest is the teacher's own setting.
    void setRotating(bool on, bool writeToRoom);
    void setLoopType(int type);
    void setLoopObjectType(int type);
    void setLoopTimeType(int seconds);
    void startRotate();
    void doRotate(int n);
    void doGroupRotate();
    void doUpdateRotated(const UserList &toAdd, const UserList &toDel);
    void sortRotatedUserList(UserList &users) const;
    void setUserRotated(const UserPtr &user, bool on);
    void restartRotateTimer();
    void refillWaitGroupIdList();
    void rotateOnce();
    QList<uint> getGroupIdList() const;
    uint getCurrentGroupId() const;
    UserList getGroupUserList(uint groupId) const;
    int getGroupOutLockedNum() const;

public slots:
    void onUserAdd(QSharedPointer<PUser> pUser);
    void onUserLeave(uint uid, bool visible);
    void onUserDataChanged(uint32_t uid, PUser::ChangeTypes types, QVariant value);
    void onCurrentCourseChanged(QSharedPointer<PCourse> pObj);
    void onTimeout();

signals:
    void sigUsersAdd(QList<QSharedPointer<PUser>> pUsers);
    void sigRotatingChanged(bool on);
    void sigRotateErrorHappend(int type);

private:
    // Counts a call in m_adjuestCount until it returns.
    class AdjustScope
    {
    public:
        explicit AdjustScope(int &count) : m_count(count) { ++m_count; }
        ~AdjustScope() { --m_count; }
        AdjustScope(const AdjustScope &) = delete;
        AdjustScope &operator=(const AdjustScope &) = delete;

    private:
        int &m_count;
    };

    qint32 m_rotateIndex = 0;
    qint32 m_adjuestCount = 0;
    uint m_currentGroupId = 0;
    bool m_isRotating = false;
    bool m_firstRotate = true;
    bool m_initialized = false;
    QTimer m_timer;
    QTimer m_delayTimer;
    qint32 m_loopType = 0;
    qint32 m_loopObjectType = 0;
    qint32 m_loopTimeType = 15;
    UserList m_studentList;
    UserList m_randomPool;
    UserList m_stageUserList;
    UserList m_allAddUserList;
    QList<uint> m_waitGroupIdList;
    // Bumped by resetData, so that a deferred step of a class that has ended does nothing.
    quint32 m_generation = 0;
};
