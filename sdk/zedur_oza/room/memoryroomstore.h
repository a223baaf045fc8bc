/*
 * Keeps what a room must remember between calls: who is in it, its keyed values, its strokes,
 * counters, screen share and cameras. The value map, the owner map, the usage records and the byte
 * totals describe the same contents, so they have to change together; putValue, removeValue and
 * appendGraphRecord see to that. There is no lock in here, so calls that change the state must not
 * overlap with others.
 */
#pragma once

#include "roomstore.h"

#include <QHash>

#include <set>

namespace zedur {

// A room's state in this process's memory.
class MemoryRoomStore : public RoomStore
{
public:
    bool user(quint32 uid, MultiSdk::UserInfo *out) const override;
    std::vector<MultiSdk::UserInfo> users() const override;
    void putUser(const MultiSdk::UserInfo &info) override;
    void removeUser(quint32 uid) override;

    bool value(quint32 key, QByteArray *out) const override;
    std::map<quint32, QByteArray> values() const override { return m_values; }
    size_t valueCount() const override { return m_values.size(); }
    size_t valueBytes() const override { return m_valueBytes; }
    void putValue(quint32 key, const QByteArray &bytes, quint32 owner) override;
    void removeValue(quint32 key) override;
    quint32 valueOwner(quint32 key) const override;
    size_t valueCountOf(quint32 owner) const override;
    size_t valueBytesOf(quint32 owner) const override;

    std::vector<std::pair<quint32, QByteArray>> graphRecords() const override { return m_graph; }
    void appendGraphRecord(quint32 sender, const QByteArray &record) override;
    size_t graphBytes() const override { return m_graphBytes; }
    size_t graphBytesOf(quint32 sender) const override;

    quint32 roomFlags() const override { return m_flags; }
    void setRoomFlags(quint32 flags) override { m_flags = flags; }

    quint32 nextObjectId() const override { return m_nextObjectId; }
    void setNextObjectId(quint32 id) override { m_nextObjectId = id; }
    quint32 objectIdsOf(quint32 uid) const override;
    // Adds to what the uid was given before; the counter itself is moved separately through
    // setNextObjectId.
    void addObjectIds(quint32 uid, quint32 amount) override { m_usage[uid].objectIds += amount; }
    // (uid, ids given) for everybody who was given any.
    std::vector<std::pair<quint32, quint32>> objectIdHolders() const;
    quint32 nextZ() const override { return m_nextZ; }
    void setNextZ(quint32 z) override { m_nextZ = z; }

    // A uid with no entry reads as level 0.
    quint16 micLevel(quint32 uid) const override { return m_micLevels.value(uid); }
    void setMicLevel(quint32 uid, quint16 level) override { m_micLevels.insert(uid, level); }

    ScreenShare screenShare() const override { return m_screen; }
    void setScreenShare(const ScreenShare &share) override { m_screen = share; }
    bool cameraSending(quint32 uid) const override { return m_cameras.count(uid) != 0; }
    void setCameraSending(quint32 uid, bool on) override
    {
        if (on)
            m_cameras.insert(uid);
        else
            m_cameras.erase(uid);
    }

private:
    // What one participant holds of the room's bounded state.
    struct Usage
    {
        // Values this uid wrote last; somebody else overwriting one moves it to the other's
        // record.
        size_t keys = 0;
        size_t valueBytes = 0;
        // Grows with each kept stroke; an erase record adds its bytes too.
        size_t graphBytes = 0;
        quint32 objectIds = 0;
    };
    // Null for a uid that has no record yet, which the callers read as zero; looking up this way
    // adds no empty record.
    const Usage *usageOf(quint32 uid) const;
    // Does nothing for a key that is not stored.
    void release(quint32 key);

    std::vector<MultiSdk::UserInfo> m_users;
    std::map<quint32, QByteArray> m_values;
    std::map<quint32, quint32> m_owners; // key -> uid
    std::map<quint32, Usage> m_usage;
    size_t m_valueBytes = 0;
    std::vector<std::pair<quint32, QByteArray>> m_graph;
    size_t m_graphBytes = 0;
    QHash<quint32, quint16> m_micLevels;
    quint32 m_flags = 0;
    // Starts at 1, so the ids given out so far are this minus 1: at 11, ten are gone.
    quint32 m_nextObjectId = 1;
    quint32 m_nextZ = 1;
    ScreenShare m_screen;
    std::set<quint32> m_cameras;
};

} // namespace zedur
