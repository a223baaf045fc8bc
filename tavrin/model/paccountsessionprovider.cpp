/*
 * Answers each identity or course id request by asking the login or course manager afresh, so
 * nothing is cached here.
 */
#include "paccountsessionprovider.h"

#include "pcoursemanager.h"
#include "ploginmanager.h"

void PAccountSessionProvider::install()
{
    // Static storage keeps the object alive after install() returns, since only its address is
    // handed over.
    static const PAccountSessionProvider provider;
    PSessionHeaders::installProvider(&provider);
}

PSessionHeaders::Identity PAccountSessionProvider::identity() const
{
    const PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
    PSessionHeaders::Identity identity;
    // "kx-uid" carries the id as unsigned decimal.
    identity.uid = static_cast<quint32>(info.uid);
    identity.token = info.token;
    identity.org_id = info.org_id;
    return identity;
}

QString PAccountSessionProvider::currentCourseId() const { return PCourseManager::getInstance()->getCurrentCourseId(); }
