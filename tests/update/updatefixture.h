#pragma once

#include "demoserviceprocess.h"
#include "pupdatemanger.h"

#include <QSignalSpy>
#include <QTest>

// The demo service's update offer switched for a test, and the check run through the
// program's own road.
namespace UpdateFixture {

// {"kind", "digest", "scheme", "version"}; the offer the service now gives, or empty.
inline QJsonObject setOffer(const DemoServiceProcess &demo, const QJsonObject &request)
{
    const QByteArray token = demo.description().value(QStringLiteral("control_token")).toString().toLatin1();
    const QJsonObject reply = demo.post(QStringLiteral("demo/update/offer"), request, {{"X-Demo-Control", token}});
    return reply.value(QStringLiteral("code")).toInt(-1) == 0 ? reply.value(QStringLiteral("data")).toObject()
                                                              : QJsonObject();
}

inline bool setItem(const DemoServiceProcess &demo, const QJsonObject &upgrade)
{
    return demo.control(QStringLiteral("item"), {{"name", "upgrade"}, {"value", upgrade}})
               .value(QStringLiteral("code"))
               .toInt(-1)
           == 0;
}

// One check through PUpdateManger; false when no answer came.
inline bool check(PUpdateManger::UpdateInfo *info, int timeoutMs = 15000)
{
    PUpdateManger *manager = PUpdateManger::getInstance();
    QSignalSpy done(manager, &PUpdateManger::sigRequestUpdateInfoFinished);
    manager->requestUpdateInfo();
    if (!done.wait(timeoutMs))
        return false;
    *info = manager->getUpdateInfo();
    return true;
}

} // namespace UpdateFixture
