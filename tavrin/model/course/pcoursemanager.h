#pragma once

#include "http_wyx/commonheaders.h"
#include "pcourse.h"
#include "http_wyx/wyxhttprequest.h"
#include "psingleton.h"
#include "pwyxbaserequest.h"

#include <QJsonObject>
#include <QList>
#include <QSharedPointer>
#include <QSize>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVector>

class PCourseCategoryList;
class PCourseRequestAction;
class QNetworkRequest;

// One enlarged video tile of the classroom canvas, as the canvas publishes it; only the user id
// is read here.
struct PBigViewEntry
{
    int uid = 0;
    int x = 0;
    int y = 0;
    int index = 0;
    int state = 0;
    int width = 0;
    int height = 0;
    int position = -1;
};
using PBigViewLayout = QVector<PBigViewEntry>;

// Sender of every "course/" request and keeper of the schedule's course lists, the current
// course and the session headers of every API request. Each request operation returns the
// request's id at once; the reply ends in sigCourseRequestOk or sigCourseRequestError (and, for
// typed results, the data of sigRequestFinished). GUI thread only.
class PCourseManager : public PWyxBaseRequest, public PSingleton<PCourseManager>
{
    Q_OBJECT
public:
    enum ListType {
        LIST_FUTURE = 1,
        LIST_HISTORY = 2,
    };

    explicit PCourseManager(QObject *parent = nullptr);

    // Requests.
    QUuid requestCreateTrialCourse();
    QUuid requestFinishCourse(const QString &courseId);
    QUuid requestCourseList(int listType, int offset);
    QUuid requestCourseInfo(const QString &courseId);
    QUuid requestRecordInfo(const QString &courseId);
    QUuid requestRoomConnect(const QString &courseId, const QString &invitationCode);
    QUuid requestReplayReport(const QString &courseId, int replayProgress, int replayId);
    QUuid requestEchoReport(const QString &courseId, bool headset);
    QUuid requestMemberList(const QString &courseId);
    QUuid requestUpdateCourseware(int operateType, const QString &courseId, const QString &path, int publicMode);
    QUuid requestMonitorAddress();
    QUuid requestMonitorList(int orgId);
    QUuid requestOrgConfig(int orgId);
    QUuid requestGivePraise(const QString &courseId, int uid);
    QUuid requestPraiseInfo(const QString &courseId);
    QUuid requestExternalSource();
    QUuid requestClassTool(const QString &courseId);
    QUuid requestDestroyTool(const QString &courseId, int toolType);
    QUuid requestCardInfo(const QString &courseId);
    QUuid requestCardPrepare(const QString &courseId, const QStringList &cardOptions, const QStringList &cardResults);
    QUuid requestCardCommit(const QString &courseId, int sequence, const QString &answer);
    QUuid requestSheetInfo(const QString &courseId);
    QUuid requestSheetStart(const QString &courseId);
    QUuid requestSheetEnd(const QString &courseId, const QList<int> &uids);
    QUuid requestBuzzerCommit(const QString &courseId, int userRole);
    QUuid requestBuzzerChoice(const QString &courseId, int uid);
    QUuid requestCounterStart(const QString &courseId, int counterValue);
    QUuid requestDiceStart(const QString &courseId, int diceValue);
    QUuid requestPk(const WYXHttp::PKResultInfo &pk);

    // Current course. Every reader but getCourseVideoSize makes an empty course current when
    // none is set.
    QSharedPointer<PCourse> getCurrentCourse();
    QString getCurrentCourseId();
    void setCurrentCourseId(const QString &id);
    bool isCurrentCourse(const QString &id);
    bool isCurrentGroupCourse();
    bool isCurrentCourseReplay();
    bool isCurrentGroupCourseReplay();
    void setCurrentCourseEnterType(bool live);
    float getCurrentReplaySpeed();
    void setCurrentReplaySpeed(float speed);
    void setRoomMicOpenState(bool on);
    bool isRoomMicOpen();
    void setScreenShareReceiving(bool receiving);
    void setScreenSharing(bool sharing);
    bool isScreenShareReceiving();
    bool isScreenSharing();
    bool isScreenShareActive();
    // The classroom's names of the two flags: the local user's own share, and another
    // participant's shared screen shown here.
    void setLocalScreenSharing(bool sharing) { setScreenSharing(sharing); }
    bool isLocalScreenSharing() { return isScreenSharing(); }
    void setRemoteScreenShown(bool shown) { setScreenShareReceiving(shown); }
    bool isRemoteScreenShown() { return isScreenShareReceiving(); }
    void setCurrentCourseFlag(bool autoSpeakWhenHandup);
    QSize getCourseVideoSize(bool big);

    void setBigViewLayout(const QSharedPointer<const PBigViewLayout> &layout) { m_bigViewLayout = layout; }
    void resetBigViewLayout() { m_bigViewLayout.reset(); }
    bool getBigViewRect(int uid, PBigViewEntry &entry) const;

    QSharedPointer<PCourseCategoryList> getFutureCourseList() const { return m_futureCategoryList; }
    QSharedPointer<PCourseCategoryList> getHistoryCourseList() const { return m_historyCategoryList; }
    QSharedPointer<PCourse> findCourseById(const QString &id) const;

    // Leaving a room: a fresh empty current course; the lists and request ids stay.
    void uninitialize() override;

    // Session headers, collected anew for every call.
    WYXHttp::CommonHeaders collectRequestHeaders();
    void setRequestHeaders(QNetworkRequest &request);
    QJsonObject getRequestHeaderObject();

public slots:
    // Push message 164: a course's record changed on the server.
    void onCourseUpdate(int update_type, QJsonObject obj);

signals:
    void sigCourseWithInfoOk(QUuid id, QSharedPointer<PCourse> course);
    void sigCourseRequestOk(QUuid id, QVariant value);
    void sigCourseRequestError(QUuid id, int code, QString msg);
    void sigCourseListChanged();
    void sigCurrentCourseChanged(QSharedPointer<PCourse> course);
    void sigCourseOver(QString courseId);
    void sigScreenStatusChanged(bool active);
    // The room-connect answer starts the classroom's timers as a push of counter data would.
    void sigPushCounterDataChanged(WYXHttp::PushCounterData info);

protected:
    void doRequestFinishedOk(const PRequesDefines::Data &data, const QJsonObject &object) override;
    void doRequestFinishedError(const QUuid &uuid, int code, const QString &msg) override;
    QVariant parseRequestFinished(const PWyxBaseRequest::ReplayData &data) override;

private:
    QUuid send(PCourseRequestAction *action);
    void onCourseListReply(const PRequesDefines::Data &data, const QJsonObject &object);
    void onRoomConnectReply(const QJsonObject &object);
    QVariant memberListResult(const QUuid &id, const QJsonObject &object) const;

    QSharedPointer<PCourse> m_currentCourse;
    QSharedPointer<PCourseCategoryList> m_futureCategoryList;
    QSharedPointer<PCourseCategoryList> m_historyCategoryList;
    QList<QUuid> m_trialCourseUuids;
    QUuid m_finishUuid;
    QUuid m_courseListUuid;
    QUuid m_roomConnectUuid;
    QList<QUuid> m_courseInfoUuids;
    QList<QUuid> m_recordInfoUuids;
    QUuid m_coursewareUpdateUuid;
    QUuid m_echoReportUuid;
    QUuid m_memberListUuid;
    QUuid m_monitorAddrUuid;
    QUuid m_monitorListUuid;
    QUuid m_orgConfigUuid;
    QUuid m_replayReportUuid;
    QList<QUuid> m_praiseInfoUuids;
    QUuid m_externalSourceUuid;
    QUuid m_classToolUuid;
    QUuid m_diceUuid;
    QUuid m_cardInfoUuid;
    QUuid m_sheetInfoUuid;
    QSharedPointer<const PBigViewLayout> m_bigViewLayout;
};
