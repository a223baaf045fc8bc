#pragma once

#include "guispy.h"
#include "ploginmanager.h"
#include "roompuppet.h"
#include "zoneframewrapper.h"

#include <QTemporaryDir>
#include <QtTest>

#include <string>

namespace CoursewareTest {

// Joins the program's own room object to the stand-in room with the given identity.
inline bool joinLocal(quint32 room, quint32 uid, int identity)
{
    static QTemporaryDir folder;
    KX::ZoneFrameWrapper *wrapper = KX::ZoneFrameWrapper::instance();
    if (!wrapper->isInited() && !wrapper->Init(folder.path()))
        return false;
    PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
    info.uid = int(uid);
    PLoginManager::getInstance()->setInfo(info);
    GuiSpy connected(wrapper, &KX::ZoneFrameWrapper::signal_on_connect_notify);
    MultiSdk::JoinParameters params = RoomPuppet::joinParameters(room, uid, identity, QStringLiteral("local"), 0);
    if (wrapper->GetZoneFrame()->join_room(&params) != 0)
        return false;
    // Waited for by hand: the test macros cannot return a value.
    return QTest::qWaitFor([&connected] { return !connected.isEmpty(); }, 5000)
           && connected.first().value(0).toUInt() == 0;
}

inline bool localKnows(quint32 uid)
{
    MultiSdk::IZoneFrame *frame = KX::ZoneFrameWrapper::instance()->GetZoneFrame();
    MultiSdk::UserInfo info;
    return frame && frame->get_user(uid, &info) == 0;
}

} // namespace CoursewareTest
