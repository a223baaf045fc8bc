#pragma once

#include "izoneframe.h"

#include <QByteArray>

#include <map>
#include <utility>
#include <vector>

namespace zedur {

// Where a room's state lives. The rules (RoomCore) only go through this, so the state can move to
// a shared store without touching them.
class RoomStore
{
public:
    virtual ~RoomStore() = default;

    virtual bool user(quint32 uid, MultiSdk::UserInfo *out) const = 0;
    virtual std::vector<MultiSdk::UserInfo> users() const = 0; // in the order they joined
    virtual void putUser(const MultiSdk::UserInfo &info) = 0;   // adds or replaces
    virtual void removeUser(quint32 uid) = 0;

    virtual bool value(quint32 key, QByteArray *out) const = 0;
    virtual std::map<quint32, QByteArray> values() const = 0;
    virtual size_t valueCount() const = 0;
    virtual size_t valueBytes() const = 0; // the stored values' bytes together
    // A value belongs to whoever wrote it last; a removed value is nobody's.
    virtual void putValue(quint32 key, const QByteArray &bytes, quint32 owner) = 0;
    virtual void removeValue(quint32 key) = 0;
    virtual quint32 valueOwner(quint32 key) const = 0; // 0 when the key holds nothing
    // The keys and the bytes of the values that belong to owner.
    virtual size_t valueCountOf(quint32 owner) const = 0;
    virtual size_t valueBytesOf(quint32 owner) const = 0;

    // Graph records kept for late joiners, as (sender uid, record) in the order they came.
    virtual std::vector<std::pair<quint32, QByteArray>> graphRecords() const = 0;
    virtual void appendGraphRecord(quint32 sender, const QByteArray &record) = 0;
    virtual size_t graphBytes() const = 0; // the kept records' bytes together
    virtual size_t graphBytesOf(quint32 sender) const = 0;

    virtual quint32 roomFlags() const = 0;
    virtual void setRoomFlags(quint32 flags) = 0;

    // The next free board object id (starts at 1) and the next z value (starts at 1).
    virtual quint32 nextObjectId() const = 0;
    virtual void setNextObjectId(quint32 id) = 0;
    // The board object ids given to a participant so far, in all its stays in the room.
    virtual quint32 objectIdsOf(quint32 uid) const = 0;
    virtual void addObjectIds(quint32 uid, quint32 amount) = 0;
    virtual quint32 nextZ() const = 0;
    virtual void setNextZ(quint32 z) = 0;

    virtual quint16 micLevel(quint32 uid) const = 0;
    virtual void setMicLevel(quint32 uid, quint16 level) = 0;

    // Who holds the screen channel (0: nobody), whether that participant captures, and what.
    struct ScreenShare
    {
        quint32 sharer = 0;
        bool capturing = false;
        qint32 x = 0, y = 0, width = 0, height = 0;
    };
    virtual ScreenShare screenShare() const = 0;
    virtual void setScreenShare(const ScreenShare &share) = 0;

    // Whether the participant's camera channel sends.
    virtual bool cameraSending(quint32 uid) const = 0;
    virtual void setCameraSending(quint32 uid, bool on) = 0;
};

} // namespace zedur
