/*
 * Completes usage events from the current course and the signed-in user, posts them, and turns the
 * answer to an address request into a typed value.
 */
#include "pclientmanager.h"

#include "http_wyx/wyxhttpaccount.h"
#include "pclientrequestaction.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "ploginmanager.h"

PClientManager::PClientManager(QObject *parent)
{
    setParent(parent);
}

QUuid PClientManager::reportEvent(WYXHttp::EventData event)
{
    const WYXHttp::CourseBaseInfo course = PCourseManager::getInstance()->getCurrentCourse()->getBaseInfo();
    event.room_id = course.room_id;
    // An event keeps its own course id when the current course has none; its room id has been
    // overwritten by then.
    if (!course.course_id.isEmpty())
        event.course_id = course.course_id;
    if (event.uid == 0)
        event.uid = PLoginManager::getInstance()->getInfo().uid;
    return startRequest(PClientRequestAction::createEventReport(event)).uuid;
}

QUuid PClientManager::requestUrlConfig(const QStringList &keys)
{
    WYXHttp::ReqUrlConfig req;
    req.key = keys;
    return startRequest(PClientRequestAction::createUrlConfig(req)).uuid;
}

QVariant PClientManager::parseRequestFinished(const PWyxBaseRequest::ReplayData &data)
{
    // Failed replies and answers to event reports are left to the base class.
    if (data.ok && data.replayData.requestInfo.id.funType == PClientRequestAction::TYPE_URL_CONFIG)
        return QVariant::fromValue(WYXHttp::RspUrlConfigData::fromJson(data.baseData.data));
    return PWyxBaseRequest::parseRequestFinished(data);
}
