#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QUuid>
#include <QVariant>

class PCourse;

namespace WYXHttp {
// How a live room is entered: 0 a quick meeting or after a nick-name change, 1 a course card,
// 2 a join by invitation code.
enum EnterRoomType : int {
    ENTER_ROOM_DEFAULT = 0,
    ENTER_ROOM_COURSE_CARD = 1,
    ENTER_ROOM_INVITATION_CODE = 2,
};
} // namespace WYXHttp

namespace KX {

// The road into a classroom: asks the course manager for a course's room or record data, matches
// the answer by its request id and opens the classroom window; every refusal is a signal for the
// owner to show.
class ClassroomLauncher : public QObject
{
    Q_OBJECT
public:
    enum LaunchResult {
        LAUNCH_STARTED = 0,
        LAUNCH_ALREADY_OPEN = 1,
        LAUNCH_PENDING = 2,
        LAUNCH_NAME_REJECTED = 3,
    };

    explicit ClassroomLauncher(QObject *parent = nullptr);

    void enableNameCheck() { m_nameCheckEnabled = true; }
    bool isNameCheckEnabled() const { return m_nameCheckEnabled; }
    // The nick-name rule on the signed-in user's name.
    static bool checkLocalNickname();
    // True while a live class is open and the local room user takes part in it (teacher,
    // assistant or student); false for an observer, a replay or no window.
    static bool currentCourseMatchesLocalUser();

    LaunchResult launch(QSharedPointer<PCourse> course, WYXHttp::EnterRoomType type);
    LaunchResult launchReplay(QSharedPointer<PCourse> course);
    LaunchResult launchByCourseId(const QString &courseId);
    bool activateIfCourseOpen(const QString &courseId);

    bool isPending() const;
    // The entry type of the last launch that sent a request.
    WYXHttp::EnterRoomType lastEnterType() const { return m_lastEnterType; }

signals:
    void sigCheckNameRejected(QSharedPointer<PCourse> course);
    void enterRoomRejected(QString detail);
    void fetchCourseInfoNetError();
    void enterReplayRejected(QString detail);

private slots:
    void slotCourseRequestOk(const QUuid &id, QVariant value);
    void slotCourseRequestError(const QUuid &id, int code, QString msg);
    void slotCourseWithInfoOk(const QUuid &id, QSharedPointer<PCourse> course);
    void onGetRecordInfoReply(QSharedPointer<PCourse> course);

private:
    void endPending();

    bool m_nameCheckEnabled = false;
    QSharedPointer<PCourse> m_pendingCourse;
    WYXHttp::EnterRoomType m_enterType = WYXHttp::ENTER_ROOM_DEFAULT;
    WYXHttp::EnterRoomType m_lastEnterType = WYXHttp::ENTER_ROOM_DEFAULT;
    QUuid m_roomConnectUuid;
    QUuid m_courseInfoUuid;
    QUuid m_recordInfoUuid;
};

} // namespace KX

Q_DECLARE_METATYPE(WYXHttp::EnterRoomType)
