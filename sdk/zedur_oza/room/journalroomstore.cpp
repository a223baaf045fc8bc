/*
 * Keeps a room's state in memory and mirrors changes into an append-only file from which that
 * state can be rebuilt. Each overridden setter changes the memory first, then encodes the change
 * with record() and hands it to append(). open() goes the other way: it replays an existing file
 * into this store, replaces the file with a snapshot and only then opens it for appending. Until
 * open() has succeeded, changes stay in memory alone.
 */
#include "journalroomstore.h"

#include <QSaveFile>
#include <QtEndian>

namespace zedur {
namespace {

const QByteArray kMagic("tavrin-room-journal-1\n");

// These numbers are stored in the journal, so existing ones must keep their values; a new
// operation needs a number of its own and a case in replay().
enum Op : quint8 { PutValue = 1, RemoveValue, AppendGraph, Flags, NextObjectId, NextZ, ObjectIds };

void putNumber(QByteArray &out, quint32 n)
{
    char bytes[4];
    qToBigEndian(n, bytes);
    out.append(bytes, 4);
}

// Lays out the operation, a, then b for three operations only, then the length and bytes if there
// are data. Removing key 5 takes 5 bytes; putting a value of 3 bytes takes 1 + 4 + 4 + 4 + 3 = 16.
// replay() has to read the same fields in the same order.
QByteArray record(quint8 op, quint32 a, const QByteArray *data = nullptr, quint32 b = 0)
{
    QByteArray out;
    out.append(char(op));
    putNumber(out, a);
    if (op == AppendGraph || op == PutValue || op == ObjectIds) // its sender, owner or amount as well
        putNumber(out, b);
    if (data) {
        putNumber(out, quint32(data->size()));
        out.append(*data);
    }
    return out;
}

// Reads fields in turn and checks each against what is left. It keeps only a reference, so the
// data must outlive it. After a failed bytes() the length may already be consumed, so reading
// cannot go on from there.
class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}
    bool atEnd() const { return m_at >= m_data.size(); }
    bool number(quint32 *n)
    {
        if (m_data.size() - m_at < 4)
            return false;
        *n = qFromBigEndian<quint32>(m_data.constData() + m_at);
        m_at += 4;
        return true;
    }
    bool byte(quint8 *b)
    {
        if (atEnd())
            return false;
        *b = quint8(m_data.at(m_at++));
        return true;
    }
    bool bytes(QByteArray *out)
    {
        quint32 size = 0;
        if (!number(&size) || size > JournalRoomStore::kMaxRecordBytes || quint32(m_data.size() - m_at) < size)
            return false;
        *out = m_data.mid(m_at, int(size));
        m_at += int(size);
        return true;
    }

private:
    const QByteArray &m_data;
    int m_at = 0;
};

} // namespace

// Only a wrong opening gives false. A damaged or cut record ends the reading with true, and what
// came before it stays applied to the store.
bool JournalRoomStore::replay(const QByteArray &journal, MemoryRoomStore *store)
{
    if (!journal.startsWith(kMagic))
        return false;
    const QByteArray body = journal.mid(kMagic.size());
    Reader in(body);
    while (!in.atEnd()) {
        quint8 op = 0;
        quint32 a = 0, b = 0;
        QByteArray data;
        if (!in.byte(&op) || !in.number(&a))
            break;
        bool whole = true;
        // The qualified calls bypass the overrides, so replaying into a JournalRoomStore does not
        // journal the same changes again.
        switch (op) {
        case PutValue:
            whole = in.number(&b) && in.bytes(&data);
            if (whole)
                store->MemoryRoomStore::putValue(a, data, b);
            break;
        case RemoveValue: store->MemoryRoomStore::removeValue(a); break;
        case AppendGraph:
            whole = in.number(&b) && in.bytes(&data);
            if (whole)
                store->MemoryRoomStore::appendGraphRecord(b, data);
            break;
        case Flags: store->MemoryRoomStore::setRoomFlags(a); break;
        case NextObjectId: store->MemoryRoomStore::setNextObjectId(a); break;
        case NextZ: store->MemoryRoomStore::setNextZ(a); break;
        case ObjectIds:
            whole = in.number(&b);
            if (whole)
                store->MemoryRoomStore::addObjectIds(a, b);
            break;
        default: whole = false; break;
        }
        // The rest was written by a process that died meanwhile, or is no journal of ours.
        if (!whole)
            break;
    }
    return true;
}

// Writes the present state, not its history: one PutValue for each entry held now, however often
// it was changed before.
QByteArray JournalRoomStore::snapshot(const MemoryRoomStore &store)
{
    QByteArray out = kMagic;
    out += record(Flags, store.roomFlags());
    out += record(NextObjectId, store.nextObjectId());
    out += record(NextZ, store.nextZ());
    for (const auto &entry : store.values())
        out += record(PutValue, entry.first, &entry.second, store.valueOwner(entry.first));
    for (const auto &held : store.objectIdHolders())
        out += record(ObjectIds, held.first, nullptr, held.second);
    for (const auto &graph : store.graphRecords())
        out += record(AppendGraph, 0, &graph.second, graph.first);
    return out;
}

bool JournalRoomStore::open(const QString &path, QString *why)
{
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            *why = existing.errorString();
            return false;
        }
        // An existing but empty file lacks the opening too, so it is refused and left as it is.
        if (!replay(existing.readAll(), this)) {
            *why = QStringLiteral("not a room journal: ") + path;
            return false;
        }
    }
    // Written afresh, compact, before the first change is appended.
    QSaveFile compact(path);
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failure before
    // that leaves the old journal intact.
    if (!compact.open(QIODevice::WriteOnly) || compact.write(snapshot(*this)) < 0 || !compact.commit()) {
        *why = compact.errorString();
        return false;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    m_file.setFileName(path);
    // Opened only after the commit, which replaces the file; a handle opened earlier could go on
    // writing to the replaced one.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *why = m_file.errorString();
        return false;
    }
    return true;
}

void JournalRoomStore::append(const QByteArray &bytes)
{
    // Unbuffered: what the room took is on disk before anyone hears of it.
    if (m_file.isOpen() && (m_file.write(bytes) != bytes.size() || !m_file.flush()))
        m_file.close(); // a journal with a gap would restore a wrong state: keep no more of it
}

void JournalRoomStore::putValue(quint32 key, const QByteArray &bytes, quint32 owner)
{
    MemoryRoomStore::putValue(key, bytes, owner);
    append(record(PutValue, key, &bytes, owner));
}

void JournalRoomStore::removeValue(quint32 key)
{
    MemoryRoomStore::removeValue(key);
    append(record(RemoveValue, key));
}

void JournalRoomStore::appendGraphRecord(quint32 sender, const QByteArray &graph)
{
    MemoryRoomStore::appendGraphRecord(sender, graph);
    // The first number is an unused 0; the sender goes in the second, where replay() looks for it.
    append(record(AppendGraph, 0, &graph, sender));
}

void JournalRoomStore::setRoomFlags(quint32 flags)
{
    MemoryRoomStore::setRoomFlags(flags);
    append(record(Flags, flags));
}

void JournalRoomStore::setNextObjectId(quint32 id)
{
    MemoryRoomStore::setNextObjectId(id);
    append(record(NextObjectId, id));
}

void JournalRoomStore::addObjectIds(quint32 uid, quint32 amount)
{
    MemoryRoomStore::addObjectIds(uid, amount);
    // Records the amount of this call, not a total, so replay() has to apply each such record.
    append(record(ObjectIds, uid, nullptr, amount));
}

void JournalRoomStore::setNextZ(quint32 z)
{
    MemoryRoomStore::setNextZ(z);
    append(record(NextZ, z));
}

} // namespace zedur
