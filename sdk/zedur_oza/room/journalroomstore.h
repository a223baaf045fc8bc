#pragma once

#include "memoryroomstore.h"

#include <QFile>
#include <QString>

namespace zedur {

// A room's state in memory that also outlives the process holding it: every change to what the
// room keeps for its participants (key-value entries and their owners, graph records, room flags,
// id and z counters, the ids each participant was given) is appended to a journal file as it happens, and a store opened on that file starts
// with the state it records. Who is connected (users, microphones, channels) is not kept: after a
// restart every participant joins again.
//
// The journal is a sequence of records [1-byte operation][fields]; a record cut short (the
// process died while writing it) ends the journal there. Opening rewrites it compactly.
class JournalRoomStore : public MemoryRoomStore
{
public:
    // False, with the reason, when the file cannot be read or written.
    bool open(const QString &path, QString *why);

    void putValue(quint32 key, const QByteArray &bytes, quint32 owner) override;
    void removeValue(quint32 key) override;
    void appendGraphRecord(quint32 sender, const QByteArray &record) override;
    void setRoomFlags(quint32 flags) override;
    void setNextObjectId(quint32 id) override;
    void addObjectIds(quint32 uid, quint32 amount) override;
    void setNextZ(quint32 z) override;

    // Reads a journal's records into store; false when the data is not a journal of this kind.
    static bool replay(const QByteArray &journal, MemoryRoomStore *store);
    // What the journal of store's state holds, compacted.
    static QByteArray snapshot(const MemoryRoomStore &store);

    // A value or graph record larger than this is no record of a room's (the room's own limits
    // are smaller).
    static constexpr quint32 kMaxRecordBytes = 16 * 1024 * 1024;

private:
    void append(const QByteArray &record);

    QFile m_file;
};

} // namespace zedur
