#pragma once

#include "izoneframe.h"

#include <QByteArray>

#include <vector>

namespace zedur {

// One callback the room owes one participant, in a form that can cross a thread or a socket.
struct RoomEvent
{
    enum Kind {
        Connect,   // a result, b identity, c state bits, d room mode, e room state
        AddUser,   // user
        DelUser,   // user
        KvSync,    // a status, b key, data
        GraphSync, // a status, b key (sender uid), data
        KvOp,      // a operation, b key, data
        Ctrl,      // a sender, b receiver, c pri, data
        Chat,      // a sender, b receiver, c pri, d sender group id, data
        Graph,     // a sender, data
        UserState, // a uid, b one state flag, c set
        Kickout,   // a uid
        RoomState, // a room id, b room mode, c room state
        Error,     // a code
        AtomicId,  // a type, b base, c limit
        Disconnect, // the room went away (a room server that closed the connection)
        Reconnect,  // a reconnect notice with code a
        Lock,       // the room was locked
        ClassOver,  // the class was ended
        VchStartRecord, // a picture id, b result: the room opened that channel for the participant
        VchStopRecord,  // a picture id: the room closed the participant's channel
        VchStartPlay,   // a picture id, b uid: another participant's picture starts
        VchStopPlay,    // a picture id, b uid: it stops
        // A replay's notices; they never leave the process.
        RepReading,    // a per mille read
        RepRead,       // a duration in ms (as signed), b and c the start time's low and high 32 bits
        RepPlaying,    // a position in ms
        RepSeekNotify, // a result
        RepFinished,
        VchConnect,     // a result: the video channel is up
        VchError,       // a code
        VchDisconnect,  // the video channel went away
        RoomCounter,    // a the next board object id, b the next z-order: the room's counters moved
        RepSeeking,     // a per mille of a seek done; never leaves the process
    };

    Kind kind = Error;
    quint32 a = 0;
    quint32 b = 0;
    quint32 c = 0;
    quint32 d = 0;
    quint32 e = 0;
    QByteArray data;
    MultiSdk::UserInfo user;
};

struct RoomDelivery
{
    quint32 to = 0; // the uid of the participant who gets the event
    RoomEvent event;
};

using RoomDeliveries = std::vector<RoomDelivery>;

} // namespace zedur
