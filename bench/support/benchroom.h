#pragma once

// The local program's room object joined to a room of the room stand-in, for benchmarks that
// measure a board or the window's state on its own, without the launcher's sign-in and course
// requests in the timed path.
#include "guispy.h"
#include "izoneframe.h"
#include "ploginmanager.h"
#include "roompuppet.h"
#include "zoneframewrapper.h"

#include <QTemporaryDir>
#include <QtTest>

namespace BenchRoom {

// Joins the local user (once per process) to the room with that identity; true once the room
// has accepted the join and reports that identity for the local user.
inline bool joinLocal(quint32 room, quint32 uid, int identity)
{
    static QTemporaryDir folder;
    KX::ZoneFrameWrapper *wrapper = KX::ZoneFrameWrapper::instance();
    if (!wrapper->isInited() && !wrapper->Init(folder.path()))
        return false;
    MultiSdk::IZoneFrame *frame = wrapper->GetZoneFrame();
    PLoginManager::LoginInfo info = PLoginManager::getInstance()->getInfo();
    info.uid = int(uid);
    PLoginManager::getInstance()->setInfo(info);
    GuiSpy connected(wrapper, &KX::ZoneFrameWrapper::signal_on_connect_notify);
    MultiSdk::JoinParameters params = RoomPuppet::joinParameters(room, uid, identity, QStringLiteral("local"), 0);
    if (frame->join_room(&params) != 0)
        return false;
    if (!QTest::qWaitFor([&connected] { return !connected.isEmpty(); }, 5000)
        || connected.first().value(0).toUInt() != 0)
        return false;
    MultiSdk::UserInfo local;
    return frame->get_local_user(&local) == 0 && local.identity == identity;
}

} // namespace BenchRoom
