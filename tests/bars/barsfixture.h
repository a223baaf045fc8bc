#pragma once

#include "izoneframe.h"
#include "klocale.h"
#include "pcourse.h"
#include "pcoursemanager.h"
#include "pusermanager.h"

#include <QEvent>
#include <QJsonObject>
#include <QWidget>
#include <QCoreApplication>

namespace barsfixture {

// Makes a course current whose board is dark when boardMode is non-zero.
inline void useCourse(int boardMode)
{
    PCourseManager *manager = PCourseManager::getInstance();
    manager->uninitialize();
    const QJsonObject config{{"theme", QJsonObject{{"board_mode", boardMode}}}};
    manager->getCurrentCourse()->updateCourseInfo(QJsonObject{
        {"course_base_info", QJsonObject{{"course_id", "C-1"}, {"room_id", 4100}}}, {"course_config_info", config}});
}

// The local participant with a room identity: 3 observer, 6 student, 9 teacher, 12 assistant.
inline void joinAs(int identity)
{
    PUserManager::getInstance()->uninitialize();
    MultiSdk::UserInfo info;
    info.uid = 500;
    info.identity = static_cast<unsigned char>(identity);
    info.nick_name = "local";
    PUserManager::getInstance()->on_local_user_add(info);
}

inline void send(QObject *target, QEvent::Type type)
{
    QEvent event(type);
    QCoreApplication::sendEvent(target, &event);
}

inline void loadStrings() { KX::Locale::GetInstance().Load(QStringLiteral(":/Locales/zh-CN.txt")); }

} // namespace barsfixture
