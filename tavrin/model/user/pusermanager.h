#pragma once

#include "http_wyx/finishdata.h"
#include "izoneframe.h"
#include "psingleton.h"
#include "puser.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QUuid>

#include <functional>

class QTimerEvent;

// The one list of the participants of the current room. It turns the room's user reports into
// PUser objects, forwards every user's change signal, routes video frames to the users, polls
// microphone levels and holds the praise quota. GUI thread only, except the video sinks.
class PUserManager : public QObject,
                     public PSingleton<PUserManager>,
                     public MultiSdk::ILocalVideoFilter,
                     public MultiSdk::IRemoteVideoFilter
{
    Q_OBJECT
public:
    using UserPtr = QSharedPointer<PUser>;
    using UserList = QList<UserPtr>;

    explicit PUserManager(QObject *parent = nullptr);
    ~PUserManager() override;

    // Once per process: the room wrapper's connections and the video sinks.
    void init();
    void uninitialize() override;

    // Queries.
    UserPtr getUser(uint uid) const;
    UserPtr getLocalUser() const { return m_localUser; }
    UserList getUserList() const { return m_userList; }
    UserPtr getTeacher() const;
    QList<MultiSdk::UserInfo> getStudentInfos() const;
    QList<MultiSdk::UserInfo> getBigHeadInfos() const;
    QList<MultiSdk::UserInfo> getLockedStudentInfos() const;
    static int indexOfUser(uint uid, const UserList &list);
    static UserPtr takeUser(uint uid, UserList &list);
    bool isLocalTeacher() const;
    bool isLocalAssistant() const;
    bool isLocalStudent() const;
    bool isLocalObserver() const;
    bool isLocalClassMember() const;
    bool isLocalUser(uint uid) const;
    bool isLocalAuthorized() const;
    bool isLocalPenEnabled() const;
    bool isInLocalUserGroup(uint uid) const;
    bool isVisibleForLocal(const UserPtr &user) const;
    bool isVisibleForLocal(uint uid) const;
    PUser::BigPos nextFreeBigPos() const;
    int getRelativeStudentCount() const { return m_relativeStudentCount; }

    // Commands. Changes of other users pass the stage manager's rules before they are sent.
    void setUserMicState(uint uid, bool set);
    void setUserAuthState(uint uid, bool set);
    void setUserChatState(uint uid, bool set);
    void setUserPenState(uint uid, bool set);
    void setUserState(uint uid, MultiSdk::UserStateFlag flag, bool set);
    void kickUser(uint uid);
    // Sets a flag only for a user on the stage; clearing always goes through.
    void setState(uint uid, bool set, MultiSdk::UserStateFlag flag);
    void setUserPKTeam(uint uid, int team);
    void clearPKTeams();
    void updateStudentCount();

    // Praise quota.
    void requestPraise();
    bool canPraise() const;
    bool praiseUser(uint uid);
    int getPraiseTotalCount() const { return m_praiseTotalCount; }

    // Video routes; a route never outlives its user.
    void addVideoRoute(const UserPtr &user);
    void removeVideoRoute(uint key);
    // MultiSdk sinks, called on the SDK's threads.
    void on_local_video(uint8_t pic_id, const MultiSdk::VideoFrame &frame) override;
    void on_remote_video(uint32_t uid, uint8_t pic_id, const MultiSdk::VideoFrame &frame) override;

    // The id of the microphone level poll's timer.
    int levelTimerId() const { return m_timerId; }

    static QString userListToString(const QString &name, const UserList &list);

public slots:
    void on_local_user_add(MultiSdk::UserInfo user_info);
    void on_remote_user_add(MultiSdk::UserInfo user_info);
    void on_del_user(MultiSdk::UserInfo user_info);
    void on_open_remote_mic_notify(uint uid);
    void on_close_remote_mic_notify(uint uid);
    void on_user_mic_state_change(uint uid, bool set);
    void on_user_stage_state_change(uint uid, bool set);
    void on_user_chat_state_change(uint uid, bool set);
    void on_user_kick_state_change(uint uid, bool set);
    void on_user_auth_state_change(uint uid, bool set);
    void on_user_head_state_change(uint uid, bool set);
    void on_user_pen_state_change(uint uid, bool set);
    void on_user_group_state_changed(uint uid, bool set);
    void on_user_afk_state_changed(uint uid, uint state);
    void on_user_dev_auth_state_changed(uint uid, uint state);
    void on_user_handup(uint uid);
    void on_user_praised(uint uid);
    void onRequestFinished(WYXHttp::FinishData data);

signals:
    void sigUserAdd(QSharedPointer<PUser> user);
    void sigLocalUserAdded(QSharedPointer<PUser> user);
    void sigUserDel(uint uid, bool visiable);
    void sigDataChanged(uint32_t uid, PUser::ChangeTypes type, QVariant value);
    void sigStudentCountChanged(int count);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    using Route = std::function<void(uint8_t pic_id, const MultiSdk::VideoFrame &frame)>;

    void resetData();
    void applyRoomState(uint uid, MultiSdk::UserStateFlag flag, bool set);
    uint routeKey(const UserPtr &user) const;
    void dropVideoRoute(const UserPtr &user);
    void appendUser(const UserPtr &user);

    mutable QMutex m_mutex;
    bool m_inited = false;
    bool m_isPrasing = false;
    int m_praiseTotalCount = 0;
    int m_relativeStudentCount = 0;
    UserList m_userList;
    UserPtr m_localUser;
    QMap<uint, int> m_praiseMap;
    // The contest team of each uid the contest has told of.
    QHash<uint, int> m_pkTeams;
    QMap<uint, Route> m_videoRoutes;
    QUuid m_praiseInfoRequestId;
    QUuid m_praiseGiveRequestId;
    int m_timerId = 0;
};
