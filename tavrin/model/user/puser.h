#pragma once

#include "izoneframe.h"

#include <QDebug>
#include <QFlags>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSize>
#include <QUuid>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <mutex>

namespace MultiSdk {
// "uid=..,identity=..,nick_name=..,group_id=..,group_name=..,state_bits=..,state_bits_bin=..b".
QDebug operator<<(QDebug debug, const UserInfo &info);
} // namespace MultiSdk

// One participant of the room the local user is in: the room's record, the client-side states
// reported apart from it and what the classroom keeps per user. Every member belongs to the GUI
// thread except the video callbacks, which the media SDK's thread reads under m_mutex.
class PUser : public QObject
{
    Q_OBJECT
public:
    // One cell of the big-view grid of enlarged video tiles. Between clients a cell travels as
    // its index, numbered down each column: index = row + rows * column.
    struct BigPos
    {
        qint32 row = -1;
        qint32 column = -1;

        // The absent cell (-1, -1): no place in the grid.
        BigPos() = default;
        // Stored as given; a cell outside the grid is a valid value, it just matches nothing.
        BigPos(qint32 row, qint32 column) : row(row), column(column) {}
        // The cell of an index; a negative index gives the absent cell. The column is not
        // bounded, so an index past the last cell lands to the right of the grid.
        explicit BigPos(qint32 index);

        // Columns (width) and rows (height) of the grid, fixed for the program's life.
        static const QSize &gridSize();

        bool isValid() const;
        // The index of the cell: -1 only when both fields are negative.
        qint32 position() const;
        qint32 toIndex() const { return position(); }

        // Cells outside the grid, the absent one included, equal no cell, not even themselves.
        bool operator==(const BigPos &other) const;
        bool operator!=(const BigPos &other) const { return !(*this == other); }
    };

    enum ChangeType {
        MicChanged = 0x1,
        StageChanged = 0x2,
        ChatChanged = 0x4,
        KickChanged = 0x8,
        AuthChanged = 0x10,
        BigHeadChanged = 0x20,
        PenChanged = 0x40,
        GroupStageChanged = 0x80,
        StateChanged = 0x100,
        AFKChanged = 0x200,
        DevAuthChanged = 0x400,
        UserInfoChanged = 0x7FF,
        PraiseCountChanged = 0x800,
        PraiseAdded = 0x1000,
        HandUp = 0x2000,
        VolumeChanged = 0x4000,
        PKTeamChanged = 0x8000,
        UserLeft = 0x10000,
    };
    Q_DECLARE_FLAGS(ChangeTypes, ChangeType)

    using Flag = MultiSdk::UserStateFlag;
    using FlagList = QList<MultiSdk::UserStateFlag>;
    using VideoCallback = std::function<void(uint8_t pic_id, const MultiSdk::VideoFrame &frame)>;

    explicit PUser(QObject *parent = nullptr);
    explicit PUser(const MultiSdk::UserInfo &info, QObject *parent = nullptr);
    ~PUser() override;

    // Accessors.
    MultiSdk::UserInfo getUserInfo() const { return m_userInfo; }
    uint getUid() const { return m_userInfo.uid; }
    int getPraiseCount() const { return m_praiseCount; }
    int getPKTeam() const { return m_pkTeam; }
    int getVolume() const { return m_volume; }
    uint getAFKState() const { return m_afkState; }
    BigPos getBigPos() const { return m_bigHeadPos; }
    bool isAFK() const { return m_afkState == 1; }
    bool isMicUnauthorized() const { return (m_devAuthStateBits & 0x1) != 0; }
    bool isCameraUnauthorized() const { return (m_devAuthStateBits & 0x2) != 0; }
    bool isMicOn() const { return hasFlag(MultiSdk::mic); }
    bool isOnStage() const { return hasFlag(MultiSdk::stage); }
    bool hasChat() const { return hasFlag(MultiSdk::chat); }
    bool isKicked() const { return hasFlag(MultiSdk::kick); }
    bool isAuthorized() const { return hasFlag(MultiSdk::auth); }
    bool isBigHead() const { return hasFlag(MultiSdk::big_head); }
    bool hasPen() const { return hasFlag(MultiSdk::pen); }
    bool isGroupStage() const { return hasFlag(MultiSdk::group_stage); }
    bool isObserver() const { return m_userInfo.identity == MultiSdk::identity_observer; }
    bool isStudent() const { return m_userInfo.identity == MultiSdk::identity_student; }
    bool isTeacher() const { return m_userInfo.identity == MultiSdk::identity_teacher; }
    bool isAssistant() const { return m_userInfo.identity == MultiSdk::identity_assistant; }
    bool getBigHeadFlag() const { return m_bigHeadSetLocally; }
    void clearBigHeadFlag() { m_bigHeadSetLocally = false; }
    // The microphone state to return to when the big head is taken away.
    bool getLastMicState() const { return m_lastMicState; }

    // Local changes of one flag, never sent to the room.
    void setMic(bool set) { setState(MultiSdk::mic, set, false); }
    void setStage(bool set) { setState(MultiSdk::stage, set, false); }
    void setChat(bool set) { setState(MultiSdk::chat, set, false); }
    void setKick(bool set) { setState(MultiSdk::kick, set, false); }
    void setAuth(bool set) { setState(MultiSdk::auth, set, false); }
    void setBigHead(bool set) { setState(MultiSdk::big_head, set, false); }
    void setPen(bool set) { setState(MultiSdk::pen, set, false); }
    void setGroupStage(bool set) { setState(MultiSdk::group_stage, set, false); }

    // Setters; each emits sigDataChanged only when the value changed, unless said otherwise.
    // A record of another uid is taken only with force; an accepted record always emits.
    void UpdateData(const MultiSdk::UserInfo &info, bool force);
    void setAFKState(uint state);
    void setDevAuthState(uint bits);
    void setPraiseCount(int count, bool added);
    void setPKTeam(int team);
    void setVolume(int level);
    // Never emits.
    void setBigPos(const BigPos &pos);
    void doHandup();
    // The user is gone: only kick is left and nothing shows it.
    void leave();

    // The state flags with the stage and microphone rules; sync sends the change to the room.
    void setStates(const FlagList &flags, bool set, bool sync);
    void setState(Flag flag, bool set, bool sync) { setStates(FlagList{flag}, set, sync); }
    void setOnStage(bool on, bool sync);

    // Whether the user's video belongs on the stage.
    bool isVisible() const;
    bool isRotated() const { return isVisible(); }
    bool isLocked() const;
    static bool isVisibleType(Flag flag, bool groupMode);
    static bool isBigHeadType(Flag flag) { return flag == MultiSdk::big_head; }
    static FlagList lockFlags();
    static bool isLockFlag(Flag flag) { return lockFlags().contains(flag); }
    FlagList activeLockFlags() const;
    static ChangeType toChangeType(Flag flag);
    static ChangeTypes toChangeTypes(const FlagList &flags);
    static ChangeTypes infoChangeTypes() { return UserInfoChanged; }
    static FlagList addHeadAndAuthFlags(const FlagList &flags);
    void updateVisible() { m_visible = isVisible(); }

    // Video callbacks; they run on the SDK's thread under m_mutex and must not register or
    // unregister callbacks themselves.
    QUuid registerVideoCB(const VideoCallback &callback);
    void unregisterVideoCB(const QUuid &id);
    void onVideoFrame(uint8_t pic_id, const MultiSdk::VideoFrame &frame);

    // Log texts.
    QString stateBitsToString() const;
    QString toString() const;

public slots:
    void onRotatingChanged(bool open);

signals:
    void sigDataChanged(uint32_t uid, PUser::ChangeTypes types, QVariant value);

private:
    bool hasFlag(Flag flag) const { return (m_userInfo.state_bits & uint(flag)) != 0; }
    void emitChanged(ChangeTypes types) { emit sigDataChanged(m_userInfo.uid, types, QVariant(false)); }
    void sendMicAndHead(FlagList &updates, ChangeTypes &types, bool &changed, bool set);

    // A standard mutex, so the thread checker sees the frame callbacks' lock.
    std::mutex m_mutex;
    uint m_afkState = 0;
    uint m_devAuthStateBits = 0;
    int m_praiseCount = 0;
    MultiSdk::UserInfo m_userInfo;
    bool m_visible = false;
    bool m_lastMicState = false;
    BigPos m_bigHeadPos;
    int m_volume = 0;
    int m_pkTeam = -1;
    bool m_bigHeadSetLocally = false;
    QMap<QUuid, VideoCallback> m_videoCallbacks;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(PUser::ChangeTypes)
Q_DECLARE_METATYPE(PUser::BigPos)
Q_DECLARE_METATYPE(PUser::ChangeTypes)

QDebug operator<<(QDebug debug, const PUser &user);
