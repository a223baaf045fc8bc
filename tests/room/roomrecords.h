#pragma once

#include "roompuppet.h"

#include <QByteArray>

// Records the room tests send and look for.

// A pen segment record; the marker in its last byte tells records apart.
inline QByteArray segment(char marker)
{
    QByteArray r(30, '\0');
    r[0] = 11;
    r[1] = 2;
    r[29] = marker;
    return r;
}

// The end of a full-state transfer.
inline bool isEnd(const RoomRecord &r) { return r.args.value(0) == MultiSdk::sync_end; }
