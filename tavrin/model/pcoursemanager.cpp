#include "pcoursemanager.h"

#include "pcourse.h"
#include "ploginmanager.h"
#include "psessionheaders.h"
#include "wyxlog.h"

#include <QNetworkRequest>

PCourseManager::PCourseManager() = default;

void PCourseManager::installRequestHeaderHooks()
{
    PSessionHeaders::installIdentitySource([] {
        const PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
        PSessionHeaders::Identity identity;
        identity.uid = info.uid;
        identity.token = info.token;
        identity.org_id = info.org_id;
        return identity;
    });
    PSessionHeaders::installApiHeaderSetter(
        [](QNetworkRequest &request) { PCourseManager::getInstance()->setRequestHeaders(request); });
}

WYXHttp::CommonHeaders PCourseManager::getCommonHeaders()
{
    const PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
    PSessionHeaders::Identity identity;
    identity.uid = info.uid;
    identity.token = info.token;
    identity.org_id = info.org_id;
    WYXHttp::CommonHeaders headers = PSessionHeaders::gather(identity);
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
