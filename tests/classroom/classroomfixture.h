/*
 * Builds the JSON replies and course records a scripted test service hands out, and puts a course
 * and a local user straight into the program's managers. A record from courseInfo() goes into a
 * PCourse of its own through course(), or into the current one through makeCurrent(). The managers
 * are singletons shared by the tests of one process, so makeCurrent() resets the course manager
 * before it fills it.
 */
#pragma once

#include "classroomwindow.h"
#include "izoneframe.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "pusermanager.h"
#include "testservice.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>

namespace classroomfixture {

inline TestService::Reply ok(const QJsonObject &data)
{
    return TestService::Reply::json(QJsonDocument(QJsonObject{{"code", 0}, {"msg", ""}, {"data", data}}).toJson());
}

// Unlike ok(), the envelope carries no data member, so a caller that reads data finds nothing
// there.
inline TestService::Reply refused(int code, const QString &msg)
{
    return TestService::Reply::json(QJsonDocument(QJsonObject{{"code", code}, {"msg", msg}}).toJson());
}

// A course record as the service writes it.
inline QJsonObject courseInfo(const QString &id, const QString &name = QString(), const QString &code = QString(),
                              const QJsonObject &config = {}, const QJsonObject &record = {})
{
    return QJsonObject{{"course_base_info", QJsonObject{{"course_id", id},
                                                        {"course_name", name},
                                                        {"course_invitation_code", code},
                                                        {"room_id", 4100}}},
                       {"course_config_info", config},
                       {"course_record_info", record}};
}

inline QSharedPointer<PCourse> course(const QJsonObject &info)
{
    auto c = QSharedPointer<PCourse>::create();
    c->updateCourseInfo(info);
    return c;
}

// Makes the course current in the course manager, as the main window does before it launches.
inline QSharedPointer<PCourse> makeCurrent(const QJsonObject &info)
{
    PCourseManager *manager = PCourseManager::getInstance();
    // The reset comes first, and the current course is fetched only after it, so the record is not
    // written over what an earlier test left.
    manager->uninitialize();
    manager->getCurrentCourse()->updateCourseInfo(info);
    return manager->getCurrentCourse();
}

inline MultiSdk::UserInfo user(uint uid, int identity, const QString &nick)
{
    MultiSdk::UserInfo info;
    info.uid = uid;
    // The room's identity is one byte wide; a value above 255 would wrap.
    info.identity = static_cast<unsigned char>(identity);
    info.nick_name = nick.toStdString();
    return info;
}

// The local participant as the room reports it on joining.
inline void joinAs(int identity, uint uid = 500, const QString &nick = QStringLiteral("local"))
{
    PUserManager::getInstance()->on_local_user_add(user(uid, identity, nick));
}

inline void closeOpenWindow()
{
    // The QPointer turns null when the window is destroyed, which is what the wait below looks
    // for; with no window open nothing happens.
    if (QPointer<KX::ClassroomWindow> window = KX::ClassroomWindow::currentWindow()) {
        window->close();
        (void)QTest::qWaitFor([&window] {
            // A deleteLater() is carried out through a DeferredDelete event, so those are sent
            // explicitly on each poll. The result of the wait is dropped: a test that depends on
            // the window being gone checks that itself.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return window.isNull();
        });
    }
}

} // namespace classroomfixture
