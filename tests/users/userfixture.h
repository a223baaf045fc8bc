#pragma once

#include "izoneframe.h"
#include "pcoursemanager.h"
#include "puser.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QString>

#include <string>

namespace userfixture {

// The current course as a course record gives it: course type (3 groups), stage seats, entered
// live or as a replay, and whether microphones open with the stage.
inline void setCourse(int courseType, int stageCount, bool live, bool micOpen)
{
    PCourseManager *manager = PCourseManager::getInstance();
    manager->uninitialize();
    manager->getCurrentCourse()->updateCourseInfo(
        QJsonObject{{"course_base_info", QJsonObject{{"course_id", "c-users"}, {"course_type", courseType}}},
                    {"course_config_info", QJsonObject{{"stage_count", stageCount}}}});
    manager->setCurrentCourseId(QStringLiteral("c-users"));
    manager->setCurrentCourseEnterType(live);
    manager->setRoomMicOpenState(micOpen);
}

inline MultiSdk::UserInfo record(uint uid, int identity, uint bits = 0, uint group = 0)
{
    MultiSdk::UserInfo info;
    info.uid = uid;
    info.identity = static_cast<unsigned char>(identity);
    info.state_bits = bits;
    info.nick_name = QStringLiteral("user%1").arg(uid).toStdString();
    info.group_id = group;
    info.group_name = QStringLiteral("group%1").arg(group).toStdString();
    return info;
}

// The change bits of every sigDataChanged a spy saw.
inline QList<uint> changeBits(const QSignalSpy &spy)
{
    QList<uint> bits;
    for (const QList<QVariant> &args : spy)
        bits << uint(args.at(1).value<PUser::ChangeTypes>());
    return bits;
}

} // namespace userfixture
