/*
 * Runs course requests and keeps the client's course state: the current course and the future and
 * history lists. A request method builds an action and sends it, and many keep the id in a field
 * or list; when the reply comes, that id decides how parseRequestFinished types the payload and
 * how doRequestFinishedOk changes state and emits signals. Updates from outside enter through
 * onCourseUpdate and touch the same objects. Many accessors go through getCurrentCourse, which
 * creates a blank course when there is none, so they need no null check.
 */
#include "pcoursemanager.h"

#include "http_wyx/wyxhttpaccount.h"
#include "http_wyx/wyxhttpcourse.h"
#include "http_wyx/wyxhttptool.h"
#include "pcourse.h"
#include "pcoursecategory.h"
#include "pcoursecategorylist.h"
#include "pcourserequestaction.h"
#include "paccountsessionprovider.h"
#include "pclientmanager.h"
#include "pjsonutils.h"
#include "ploginmanager.h"
#include "ppinyinengine.h"
#include "psessionheaders.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>

namespace {
constexpr int kStudentIdentity = 6;
constexpr int kOnlineStatus = 1;
constexpr int kFinishedCourse = 3;
const QSize kDefaultBigVideo(384, 216);
const QSize kDefaultSmallVideo(192, 108);

QJsonObject sentBody(const PRequesDefines::Data &data)
{
    // Gives the reply handlers the parameters the request was sent with, for values taken from
    // there and not from the reply: the type and offset of a list, and the dice value.
    return PJsonUtils::parseFromByteArray(data.requestInfo.post_array).object();
}

QList<quint32> toUidList(const QList<int> &uids)
{
    QList<quint32> list;
    list.reserve(uids.size());
    for (int uid : uids)
        list.append(static_cast<quint32>(uid));
    return list;
}
} // namespace

PCourseManager::PCourseManager(QObject *parent)
{
    setParent(parent);
    // sigCourseWithInfoOk carries this type, and Qt needs it registered before a queued connection
    // can deliver it.
    qRegisterMetaType<QSharedPointer<PCourse>>("QSharedPointer<PCourse>");
    // The room wrapper asks the current course's groups and files its usage events through here.
    KX::ZoneFrameWrapper::SetCourseFactsSource([this] {
        // Runs when the room wrapper asks, so it reports the course that is current then. The
        // lambda captures this, so the manager must outlive the wrapper's use of it. groupId keeps
        // its default outside a group course.
        KX::RoomCourseFacts facts;
        facts.groupCourse = isCurrentGroupCourse();
        if (facts.groupCourse)
            facts.groupId = getCurrentCourse()->getCourseUserInfo().group_id;
        return facts;
    });
    KX::ZoneFrameWrapper::SetEventReporter(
        [](const WYXHttp::EventData &event) { PClientManager::getInstance()->reportEvent(event); });
}

// ---- requests

QUuid PCourseManager::send(PCourseRequestAction *action) { return startRequest(action).uuid; }

QUuid PCourseManager::requestCreateTrialCourse()
{
    // A list of ids, unlike the single field passed to sendRequest, lets several of these requests
    // be open at once with each reply still recognised.
    return sendListedRequest(PCourseRequestAction::createCreate(), m_trialCourseUuids);
}

QUuid PCourseManager::requestFinishCourse(const QString &courseId)
{
    return sendRequest(PCourseRequestAction::createFinish(courseId), m_finishUuid);
}

QUuid PCourseManager::requestCourseList(int listType, int offset)
{
    // The reply handler learns the list type and the page from the sent body, so this one id field
    // serves both the future and the history list.
    return sendRequest(PCourseRequestAction::createList(listType, offset), m_courseListUuid);
}

QUuid PCourseManager::requestCourseInfo(const QString &courseId)
{
    return sendListedRequest(PCourseRequestAction::createInfo(courseId), m_courseInfoUuids);
}

QUuid PCourseManager::requestRecordInfo(const QString &courseId)
{
    return sendListedRequest(PCourseRequestAction::createRecordInfo(courseId), m_recordInfoUuids);
}

QUuid PCourseManager::requestRoomConnect(const QString &courseId, const QString &invitationCode)
{
    return sendRequest(PCourseRequestAction::createRoomConnect(courseId, invitationCode), m_roomConnectUuid);
}

QUuid PCourseManager::requestReplayReport(const QString &courseId, int replayProgress, int replayId)
{
    return sendRequest(PCourseRequestAction::createReplayReport(courseId, replayProgress, replayId),
                       m_replayReportUuid);
}

QUuid PCourseManager::requestEchoReport(const QString &courseId, bool headset)
{
    return sendRequest(PCourseRequestAction::createRoomEchoReport(courseId, headset), m_echoReportUuid);
}

QUuid PCourseManager::requestMemberList(const QString &courseId)
{
    return sendRequest(PCourseRequestAction::createMemberList(courseId), m_memberListUuid);
}

QUuid PCourseManager::requestUpdateCourseware(int operateType, const QString &courseId, const QString &path,
                                              int publicMode)
{
    return sendRequest(PCourseRequestAction::createCoursewareUpdate(operateType, courseId, path, publicMode),
                       m_coursewareUpdateUuid);
}

QUuid PCourseManager::requestMonitorAddress()
{
    return sendRequest(PCourseRequestAction::createMonitorAddr(), m_monitorAddrUuid);
}

QUuid PCourseManager::requestMonitorList(int orgId)
{
    return sendRequest(PCourseRequestAction::createMonitorList(orgId), m_monitorListUuid);
}

QUuid PCourseManager::requestOrgConfig(int orgId)
{
    return sendRequest(PCourseRequestAction::createOrgConfig(orgId), m_orgConfigUuid);
}

QUuid PCourseManager::requestGivePraise(const QString &courseId, int uid)
{
    // No id field is kept for this kind, so neither reply handler here treats it specially; the
    // caller matches the outcome by the id returned.
    return send(PCourseRequestAction::createPraiseGive(courseId, static_cast<quint32>(uid)));
}

QUuid PCourseManager::requestPraiseInfo(const QString &courseId)
{
    return sendListedRequest(PCourseRequestAction::createPraiseInfo(courseId), m_praiseInfoUuids);
}

QUuid PCourseManager::requestExternalSource()
{
    return sendRequest(PCourseRequestAction::createExternalSource(), m_externalSourceUuid);
}

QUuid PCourseManager::requestClassTool(const QString &courseId)
{
    return sendRequest(PCourseRequestAction::createTool(courseId), m_classToolUuid);
}

QUuid PCourseManager::requestDestroyTool(const QString &courseId, int toolType)
{
    return send(PCourseRequestAction::createToolDestroy(courseId, toolType));
}

QUuid PCourseManager::requestCardInfo(const QString &courseId)
{
    return sendRequest(PCourseRequestAction::createToolCardInfo(courseId), m_cardInfoUuid);
}

QUuid PCourseManager::requestCardPrepare(const QString &courseId, const QStringList &cardOptions,
                                         const QStringList &cardResults)
{
    return send(PCourseRequestAction::createToolCardPrepare(courseId, cardOptions, cardResults));
}

QUuid PCourseManager::requestCardCommit(const QString &courseId, int sequence, const QString &answer)
{
    return send(PCourseRequestAction::createToolCardCommit(courseId, sequence, answer));
}

QUuid PCourseManager::requestSheetInfo(const QString &courseId)
{
    return sendRequest(PCourseRequestAction::createToolSheetInfo(courseId), m_sheetInfoUuid);
}

QUuid PCourseManager::requestSheetStart(const QString &courseId)
{
    return send(PCourseRequestAction::createToolSheetStart(courseId));
}

QUuid PCourseManager::requestSheetEnd(const QString &courseId, const QList<int> &uids)
{
    return send(PCourseRequestAction::createToolSheetEnd(courseId, toUidList(uids)));
}

QUuid PCourseManager::requestBuzzerCommit(const QString &courseId, int userRole)
{
    return send(PCourseRequestAction::createToolBuzzerCommit(courseId, userRole));
}

QUuid PCourseManager::requestBuzzerChoice(const QString &courseId, int uid)
{
    return send(PCourseRequestAction::createToolBuzzerChoice(courseId, static_cast<quint32>(uid)));
}

QUuid PCourseManager::requestCounterStart(const QString &courseId, int counterValue)
{
    return send(PCourseRequestAction::createToolCounterStart(courseId, counterValue));
}

QUuid PCourseManager::requestDiceStart(const QString &courseId, int diceValue)
{
    // The id is kept because the result is the dice_value of the sent body, which
    // parseRequestFinished looks up when this reply arrives.
    return sendRequest(PCourseRequestAction::createToolDiceStart(courseId, diceValue), m_diceUuid);
}

QUuid PCourseManager::requestPk(const WYXHttp::PKResultInfo &pk) { return send(PCourseRequestAction::createToolPk(pk)); }

// ---- replies

void PCourseManager::doRequestFinishedOk(const PRequesDefines::Data &data, const QJsonObject &object)
{
    const QUuid &id = data.requestInfo.id.uuid;
    const QJsonObject courseInfo = object.value(QStringLiteral("course_info")).toObject();
    QVariant value;
    // These replies fill a separate course object, so neither the current course nor a listed one
    // changes; the receiver of the signal decides what becomes of it.
    if (m_trialCourseUuids.contains(id) || m_courseInfoUuids.contains(id)) {
        auto course = QSharedPointer<PCourse>::create();
        course->updateCourseInfo(courseInfo);
        emit sigCourseWithInfoOk(id, course);
    } else if (m_recordInfoUuids.contains(id)) {
        // Refreshes the current course in place, so others who hold that object see the new info
        // as well.
        QSharedPointer<PCourse> course = getCurrentCourse();
        course->updateCourseInfo(courseInfo);
        emit sigCourseWithInfoOk(id, course);
    } else if (id == m_finishUuid) {
        // The push of the finished course updates the lists.
    } else if (id == m_roomConnectUuid) {
        onRoomConnectReply(object);
    } else if (id == m_courseListUuid) {
        onCourseListReply(data, object);
    } else if (id == m_coursewareUpdateUuid) {
        // The courseware file's path is the one result this method puts in value; for the other
        // kinds sigCourseRequestOk carries an invalid QVariant.
        const auto file = WYXHttp::FileInfo::fromJson(object.value(QStringLiteral("course_ware_info")).toObject());
        value = file.file_path;
    }
    // Emitted last, so a receiver that reads the courses or lists now finds them already updated.
    emit sigCourseRequestOk(id, value);
}

void PCourseManager::onRoomConnectReply(const QJsonObject &object)
{
    QSharedPointer<PCourse> course = getCurrentCourse();
    // A section missing from the reply reads as an empty object and leaves its part of the course
    // as it was.
    course->updateCourseInfo(object.value(QStringLiteral("course_info")).toObject());
    course->updateRoomInfo(object.value(QStringLiteral("room_info")).toObject());
    course->updateCourseUserInfo(object.value(QStringLiteral("user_info")).toObject());
    // The classroom's timers start from this answer as from a push.
    const WYXHttp::PushCounterData counterData = course->getBaseInfo().toPushCounterData();
    LOG_DEBUG(QStringLiteral("TEST_TIME") + QLatin1Char(':')
              + QStringLiteral("counterData=%1").arg(counterData.toLogString()));
    // Must come after updateCourseInfo, because counterData is derived from the base info replaced
    // there.
    emit sigPushCounterDataChanged(counterData);
}

void PCourseManager::onCourseListReply(const PRequesDefines::Data &data, const QJsonObject &object)
{
    auto page = QSharedPointer<PCourseCategoryList>::create();
    page->parse(object);
    // The request's offset says where this page starts, while the offset parsed into page says
    // where the next one does; the two must not be swapped.
    const QJsonObject body = sentBody(data);
    const int type = body.value(QStringLiteral("type")).toInt();
    const int offset = body.value(QStringLiteral("offset")).toInt();

    // Points at the member pointer itself, so that the code below can put a new list in it as well
    // as extend the existing one. A type other than these two changes no list.
    QSharedPointer<PCourseCategoryList> *target = nullptr;
    if (type == LIST_FUTURE)
        target = &m_futureCategoryList;
    else if (type == LIST_HISTORY)
        target = &m_historyCategoryList;
    else
        return;

    // Offset 0 is a reload and drops the pages collected so far. An offset of 20 adds to them,
    // unless nothing is loaded yet and the page itself becomes the list.
    if (offset == 0 || !*target) {
        *target = page;
    } else {
        // Remembered before the merge, since appendPage may put new groups behind this one. If the
        // page continues the group, it stays the same object and gains the new courses.
        const auto groups = (*target)->getCategoryList();
        if (!groups.isEmpty())
            (*target)->setLastCategory(groups.last());
        (*target)->appendPage(page);
        if (type == LIST_FUTURE)
            LOG_DEBUG(QStringLiteral("m_futureCategoryList->toLogString()=%1").arg(m_futureCategoryList->toLogString()));
    }
    // A history page gets no signal of its own here; the sigCourseRequestOk sent by the caller
    // announces it.
    if (type == LIST_FUTURE)
        emit sigCourseListChanged();
}

void PCourseManager::doRequestFinishedError(const QUuid &uuid, int code, const QString &msg)
{
    emit sigCourseRequestError(uuid, code, msg);
}

QVariant PCourseManager::parseRequestFinished(const PWyxBaseRequest::ReplayData &data)
{
    if (!data.ok)
        return PWyxBaseRequest::parseRequestFinished(data);
    const QUuid &id = data.replayData.requestInfo.id.uuid;
    const QJsonObject &object = data.baseData.data;
    // The matching id picks the type the receiver must take out of the QVariant. An id without a
    // branch here falls through to the base class, so a new typed reply needs both a kept id and a
    // branch.
    if (id == m_memberListUuid)
        return memberListResult(id, object);
    if (id == m_monitorAddrUuid)
        return object.value(QStringLiteral("addr")).toString();
    if (id == m_monitorListUuid)
        return QVariant::fromValue(WYXHttp::RspMonitorList::fromJson(object));
    if (id == m_orgConfigUuid)
        return QVariant::fromValue(WYXHttp::RspOrgConfig::fromJson(object));
    if (id == m_replayReportUuid)
        return QVariant::fromValue(WYXHttp::RspReplayReport::fromJson(object));
    if (m_praiseInfoUuids.contains(id))
        return QVariant::fromValue(WYXHttp::RspPraiseInfo::fromJson(object));
    if (id == m_externalSourceUuid)
        return QVariant::fromValue(WYXHttp::RspExternalSource::fromJson(object));
    if (id == m_classToolUuid)
        return QVariant::fromValue(WYXHttp::RspCourseTool::fromJson(object));
    if (id == m_cardInfoUuid)
        return QVariant::fromValue(WYXHttp::RspCardInfo::fromJson(object));
    if (id == m_sheetInfoUuid)
        return QVariant::fromValue(WYXHttp::RspSheetInfo::fromJson(object));
    if (id == m_diceUuid)
        return sentBody(data.replayData).value(QStringLiteral("dice_value")).toInt();
    return PWyxBaseRequest::parseRequestFinished(data);
}

// Turns the raw list into students that carry keys to sort by; memberList itself stays in reply
// order.
QVariant PCourseManager::memberListResult(const QUuid &id, const QJsonObject &object) const
{
    LOG_DEBUG(QStringLiteral("m_memberListUuid=%1").arg(id.toString()));
    const QJsonArray memberArray = object.value(QStringLiteral("member_list")).toArray();
    LOG_DEBUG(QStringLiteral("memberArray.count()=%1").arg(memberArray.count()));
    PPinYinEngine *pinyin = PPinYinEngine::getInstance();
    WYXHttp::RspMemberInfo result;
    for (const QJsonValue &element : memberArray) {
        WYXHttp::MemberInfo member = WYXHttp::MemberInfo::fromJson(element.toObject());
        // Skipped before counting, so onlineCount and the index below cover students alone.
        if (member.identity != kStudentIdentity)
            continue;
        const bool online = member.online_status == kOnlineStatus;
        if (online)
            ++result.onlineCount;
        // Online students first, then by the spelling of the name, then in reply order.
        const QString stateKey = online ? QStringLiteral("a") : QStringLiteral("b");
        // Added before the name's entries: "a" sorts before "b", so online and offline are
        // separated before a letter of the name matters.
        member.sortKey.append(qMakePair(QVariant(stateKey), QVariant(stateKey)));
        // qAsConst keeps the loop from calling the non-const begin(), which could detach the
        // shared string. Each character adds one pair, its pinyin and itself.
        for (const QChar ch : qAsConst(member.name))
            member.sortKey.append(qMakePair(QVariant(pinyin->getPinYin(ch)), QVariant(QString(ch))));
        // Padding makes text order equal number order: 9 and 12 become 000009 and 000012, whereas
        // plain "12" would sort before "9". This holds up to 999999. The size is read before the
        // append, so the first student gets 000000.
        const QString index = QStringLiteral("000000%1").arg(result.memberList.size()).right(6);
        member.orderKey.append(qMakePair(QVariant(index), QVariant(index)));
        result.memberList.append(member);
    }
    return QVariant::fromValue(result);
}

// ---- current course

QSharedPointer<PCourse> PCourseManager::getCurrentCourse()
{
    // Callers chain calls on the result and rely on it not being null. After onCourseUpdate has
    // dropped a finished course, the next call makes a blank one with an empty id.
    if (!m_currentCourse) {
        LOG_INFO(QStringLiteral("currentCourse is null"));
        m_currentCourse = QSharedPointer<PCourse>::create();
    }
    return m_currentCourse;
}

QString PCourseManager::getCurrentCourseId() { return getCurrentCourse()->getBaseInfo().course_id; }

void PCourseManager::setCurrentCourseId(const QString &id)
{
    LOG_DEBUG(QStringLiteral("id=%1").arg(id));
    // The id changes on the existing object, so the rest of its data stays until an update
    // replaces it. The signal goes out even when the id is the same.
    QSharedPointer<PCourse> course = getCurrentCourse();
    course->setCourseId(id);
    emit sigCurrentCourseChanged(course);
}

bool PCourseManager::isCurrentCourse(const QString &id)
{
    // A blank current course has an empty id, which an empty argument would otherwise match.
    if (id.isEmpty())
        return false;
    return getCurrentCourseId() == id;
}

bool PCourseManager::isCurrentGroupCourse() { return getCurrentCourse()->getInfo().isGroupCourse(); }

// isRealtimeCourse starts as true, so a blank course counts as live until
// setCurrentCourseEnterType(false).
bool PCourseManager::isCurrentCourseReplay() { return !getCurrentCourse()->getInfo().isRealtimeCourse; }

bool PCourseManager::isCurrentGroupCourseReplay() { return isCurrentGroupCourse() && isCurrentCourseReplay(); }

void PCourseManager::setCurrentCourseEnterType(bool live) { getCurrentCourse()->setCurrentCourseEnterType(live); }

float PCourseManager::getCurrentReplaySpeed() { return getCurrentCourse()->getInfo().replay_speed; }

void PCourseManager::setCurrentReplaySpeed(float speed) { getCurrentCourse()->setCurrentReplaySpeed(speed); }

void PCourseManager::setRoomMicOpenState(bool on) { getCurrentCourse()->setRoomMicOpenState(on); }

bool PCourseManager::isRoomMicOpen() { return getCurrentCourse()->getInfo().openAllMicState; }

void PCourseManager::setScreenShareReceiving(bool receiving)
{
    // Stored before the signal, which carries the combined state: ending reception while the user
    // is still sharing reports true. It is sent even when the flag did not change.
    getCurrentCourse()->setScreenShareReceiving(receiving);
    emit sigScreenStatusChanged(isScreenShareActive());
}

void PCourseManager::setScreenSharing(bool sharing)
{
    getCurrentCourse()->setScreenSharing(sharing);
    emit sigScreenStatusChanged(isScreenShareActive());
}

bool PCourseManager::isScreenShareReceiving() { return getCurrentCourse()->getInfo().screenShareReceiving; }

bool PCourseManager::isScreenSharing() { return getCurrentCourse()->getInfo().screenSharing; }

bool PCourseManager::isScreenShareActive() { return isScreenShareReceiving() || isScreenSharing(); }

void PCourseManager::setCurrentCourseFlag(bool autoSpeakWhenHandup)
{
    getCurrentCourse()->setCourseFlag(autoSpeakWhenHandup);
}

QSize PCourseManager::getCourseVideoSize(bool big)
{
    QSize size = big ? kDefaultBigVideo : kDefaultSmallVideo;
    // Reads the member directly, so asking for a size does not create a course.
    if (m_currentCourse) {
        const WYXHttp::CourseConfigInfo config = m_currentCourse->getConfigInfo();
        // For the big view, 640x360 replaces 384x216, but 640x200 does not because 200 is below
        // 216; an unset 0x0 leaves the default too.
        const QSize configured = big ? QSize(config.big_width, config.big_height)
                                     : QSize(config.small_width, config.small_height);
        // Only a configured size larger in both directions replaces the default.
        if (configured.height() > size.height() && configured.width() > size.width())
            size = configured;
    }
    LOG_DEBUG(QStringLiteral("size=%1").arg(WYX::debugString(size).trimmed()));
    return size;
}

bool PCourseManager::getBigViewRect(int uid, PBigViewEntry &entry) const
{
    // entry is filled only on a match; after false it holds what the caller passed in.
    if (!m_bigViewLayout)
        return false;
    for (const PBigViewEntry &candidate : *m_bigViewLayout) {
        if (candidate.uid == uid) {
            entry = candidate;
            return true;
        }
    }
    return false;
}

QSharedPointer<PCourse> PCourseManager::findCourseById(const QString &id) const
{
    // The future list wins if both contain the id. The result is null when neither list is loaded
    // or has the course.
    QSharedPointer<PCourse> course;
    if (m_futureCategoryList)
        course = m_futureCategoryList->findCourse(id);
    if (!course && m_historyCategoryList)
        course = m_historyCategoryList->findCourse(id);
    return course;
}

void PCourseManager::onCourseUpdate(int update_type, QJsonObject obj)
{
    // A temporary course parses obj just to read its id; the objects others hold are updated
    // further down.
    PCourse update;
    update.updateCourseInfo(obj);
    const QString courseId = update.getBaseInfo().course_id;

    // The current course and a listed course are separate objects: both take the update.
    // An update without a course id is for no course, not for an empty current course.
    QSharedPointer<PCourse> current = getCurrentCourse();
    if (!courseId.isEmpty() && current->getBaseInfo().course_id == courseId) {
        current->updateCourseInfo(obj);
        emit current->sigDataChagned(1);
        // Dropped after the signal, so receivers that ask for the current course still get this
        // one. The local pointer keeps the object alive until the method ends.
        if (current->getBaseInfo().course_status == kFinishedCourse)
            m_currentCourse.reset();
    }

    const QSharedPointer<PCourse> listed = findCourseById(courseId);
    // Also reached after an update was applied to the current course, when that course is in no
    // loaded list.
    if (!listed) {
        const QString objText = QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
        const QStringList parts{QStringLiteral("course_id=%1").arg(courseId),
                                QStringLiteral("update_type=%1").arg(update_type),
                                QStringLiteral("obj=%1").arg(objText)};
        LOG_WARNING(QStringLiteral("course is not found") + QLatin1Char(':') + parts.join(QLatin1Char(',')));
        return;
    }
    listed->updateCourseInfo(obj);
    if (listed->getBaseInfo().course_status == kFinishedCourse) {
        // Taken out before the signals, so receivers find the future list without the course.
        // listed still holds the object, which keeps the last emit valid.
        if (m_futureCategoryList)
            m_futureCategoryList->removeCourse(courseId);
        emit sigCourseOver(courseId);
        emit sigCourseListChanged();
    }
    emit listed->sigDataChagned(1);
}

void PCourseManager::uninitialize()
{
    WYX_AUTO_TIMER();
    // A new object clears the id, room data and flags together, while code that still holds the
    // old course keeps its data. No sigCurrentCourseChanged is sent.
    m_currentCourse = QSharedPointer<PCourse>::create();
    resetBigViewLayout();
    m_currentCourse->setCourseFlag(false);
}

// ---- session headers

WYXHttp::CommonHeaders PCourseManager::collectRequestHeaders()
{
    // Built anew on each call, so courseid is that of the course current at that moment, and empty
    // while none is set. It is assigned after gather, whose result would otherwise replace it.
    WYXHttp::CommonHeaders headers = PSessionHeaders::gather(PAccountSessionProvider().identity());
    headers.courseid = getCurrentCourseId();
    return headers;
}

void PCourseManager::setRequestHeaders(QNetworkRequest &request)
{
    PSessionHeaders::setRawHeaders(request, collectRequestHeaders());
}

QJsonObject PCourseManager::getRequestHeaderObject() { return collectRequestHeaders().toJson(); }
