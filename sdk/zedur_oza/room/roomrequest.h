#pragma once

#include "roomcore.h"

#include <vector>

namespace zedur {

// One operation of a participant on its room, as plain data so that it can cross a socket.
struct RoomRequest
{
    enum Kind {
        Ctrl,      // a dst, b priv, data
        Chat,      // a dst, b priv, c sender group id, data
        State,     // a op, b uid, c value
        Graph,     // a flag, data
        KvSet,     // a key, data
        KvDelete,  // a key
        AtomicIds, // a type, b amount
        MicLevel,  // a level
        ScreenRequest,  // a picture id
        ScreenCapture,  // a x, b y, c width, d height (as signed)
        ScreenStop,
        ScreenTeardown, // a picture id
        CameraStart,    // the camera channel sends
        CameraStop,
        KindCount
    };
    Kind kind = Ctrl;
    quint32 a = 0;
    quint32 b = 0;
    quint32 c = 0;
    quint32 d = 0;
    QByteArray data;
};

// A question about the room, answered from its state without changing it.
struct RoomQuery
{
    enum Kind {
        Users,    // every user in the room
        User,     // a uid
        RoomId,
        MicLevel, // a uid
        KindCount
    };
    Kind kind = Users;
    quint32 a = 0;
};

struct RoomAnswer
{
    int result = -1;   // 0 found
    quint32 self = 0;  // the asking participant's uid
    quint32 value = 0; // room id or level
    std::vector<MultiSdk::UserInfo> users;
};

int applyRequest(RoomCore &core, quint32 uid, const RoomRequest &request, RoomDeliveries &out);
RoomAnswer answerQuery(const RoomCore &core, quint32 uid, const RoomQuery &query);

} // namespace zedur
