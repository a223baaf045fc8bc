#include "pcoursemanager.h"

#include "pcourse.h"
#include "ploginmanager.h"
#include "psessionheaders.h"
#include "wyxlog.h"

#include <QNetworkRequest>

namespace {
PSessionHeaders::Identity loginIdentity()
{
    const PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
    PSessionHeaders::Identity identity;
    identity.uid = info.uid;
    identity.token = info.token;
    identity.org_id = info.org_id;
    return identity;
}

// The hooks are in place whenever the course manager is part of the program, before main runs,
// so no API request can leave without the session headers. They only store two functions.
const bool g_hooksInstalled = [] {
    PCourseManager::installRequestHeaderHooks();
    return true;
}();
} // namespace

PCourseManager::PCourseManager() = default;

void PCourseManager::installRequestHeaderHooks()
{
    PSessionHeaders::installIdentitySource(&loginIdentity);
    PSessionHeaders::installApiHeaderSetter(
        [](QNetworkRequest &request) { PCourseManager::getInstance()->setRequestHeaders(request); });
}

WYXHttp::CommonHeaders PCourseManager::getCommonHeaders()
{
    WYXHttp::CommonHeaders headers = PSessionHeaders::gather(loginIdentity());
    headers.courseid = getCurrentCourse()->getBaseInfo().course_id;
    return headers;
}

void PCourseManager::setRequestHeaders(QNetworkRequest &request)
{
    PSessionHeaders::setRawHeaders(request, getCommonHeaders());
}

QJsonObject PCourseManager::getRequestHeaderObject() { return getCommonHeaders().toJson(); }

QSharedPointer<PCourse> PCourseManager::getCurrentCourse()
{
    if (!m_currentCourse) {
        LOG_INFO(QStringLiteral("currentCourse is null"));
        m_currentCourse = QSharedPointer<PCourse>::create();
    }
    return m_currentCourse;
}
