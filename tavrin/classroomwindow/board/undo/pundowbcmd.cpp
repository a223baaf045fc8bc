/*
 * Carries out a board's undo steps and writes their board-file records. An ItemId names the stroke
 * or object and the direction; redo() applies that direction and undo() its reverse, both through
 * doCallback(), which hands over a sync event for objects, or segments and an erase record for
 * strokes. If the callback gives a re-added item a new unit id, setItemId() updates the command to
 * match. writeRecord() streams a kind number followed by fields in a fixed order.
 */
#include "pundowbcmd.h"

#include "synctypeconvert.h"
#include "wyxlog.h"

#include <QDataStream>
#include <QStringList>
#include <QtEndian>

#include <limits>

namespace {
QString flag(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

const uchar *raw(const QByteArray &b) { return reinterpret_cast<const uchar *>(b.constData()); }

int clampToInt(qint64 v)
{
    return int(qBound<qint64>(std::numeric_limits<int>::min(), v, std::numeric_limits<int>::max()));
}

// A box's lowest point on the board: its height below its top, pages added when asked.
int boxMaxY(qint64 height, qint64 top, qint64 page)
{
    LOG_INFO(QStringList({QString("m_event.state.size.height=%1").arg(height),
                          QString("m_event.state.position.y=%1").arg(top), QString("m_event.page=%1").arg(page)})
                 .join(","));
    // Each page adds 10800: height 200 and top 300 on page 2 give 22100.
    return clampToInt(height + top + 10800 * page);
}
} // namespace

// The unit id fills the upper 32 bits and the user id the lower: unit 5 and user 7 give
// 21474836487. The user id must fit in 32 bits or it would run into the unit's half. The shift is
// done unsigned to avoid signed overflow.
PUndoWbCmd::ItemId::ItemId(qint64 unit, qint64 user, ItemType itemType, bool add)
    : unitId(unit), userId(user), uniqueId(qint64((quint64(unit) << 32) | quint64(user))), type(itemType), isAdd(add)
{
}

PUndoWbCmd::ItemId::ItemId(qint64 unique, ItemType itemType, bool add) : uniqueId(unique), type(itemType), isAdd(add) {}

// The unit and user ids are not compared, and the add and delete ids of one item count as
// different.
bool PUndoWbCmd::ItemId::operator==(const ItemId &other) const
{
    return uniqueId == other.uniqueId && type == other.type && isAdd == other.isAdd;
}

bool PUndoWbCmd::ItemId::operator<(const ItemId &other) const
{
    if (uniqueId != other.uniqueId)
        return uniqueId < other.uniqueId;
    if (type != other.type)
        return type < other.type;
    return isAdd && !other.isAdd; // add before delete
}

QString PUndoWbCmd::ItemId::toString() const
{
    return QStringList({QString("unitId=%1").arg(unitId), QString("userId=%1").arg(userId),
                        QString("uniqueId=%1").arg(uniqueId), QString("type=%1").arg(int(type)),
                        QString("isAdd=%1").arg(flag(isAdd))})
        .join(",");
}

PUndoWbCmd::PUndoWbCmd(const ItemId &id, CallbackObj *callback, QUndoCommand *parent)
    : QObject(nullptr), QUndoCommand(parent), m_itemId(id), m_callback(callback)
{
}

QString PUndoWbCmd::toString() const
{
    return QStringList({QString("m_itemId=%1").arg(m_itemId.toString()), QString("m_isStarted=%1").arg(flag(m_isStarted)),
                        QString("m_callback=0x%1").arg(quintptr(m_callback), 0, 16)})
        .join(",");
}

void PUndoWbCmd::update(const KX::BoardSyncEvent *) {}

void PUndoWbCmd::setItemId(const ItemId &id)
{
    m_itemId = id;
    // The event must carry the command's id, cut to its low 16 bits: 65541 becomes 5. Strokes have
    // no event, so for them only m_itemId changes.
    if (const KX::BoardSyncEvent *event = syncEvent())
        const_cast<KX::BoardSyncEvent *>(event)->object_id = qint16(quint16(id.uniqueId & 0xFFFF));
}

// QUndoStack calls redo() when a command is pushed; until setStarted() that call changes nothing.
void PUndoWbCmd::redo()
{
    if (m_callback && m_isStarted)
        doCallback(m_itemId.isAdd);
}

void PUndoWbCmd::undo()
{
    if (m_callback && m_isStarted)
        doCallback(!m_itemId.isAdd);
}

void PUndoWbCmd::doCallback(bool isAdd)
{
    LOG_INFO(QString("isAdd=%1,getItemId()=%2").arg(flag(isAdd), m_itemId.toString()));
    if (!isAdd) {
        m_callback->doDeleteObj(syncEvent(), getDelGraphEvent());
        return;
    }
    // The callback gets a copy it may change. If unit 5 of user 7 comes back as unit 9, the id is
    // rebuilt, so the next erase names the new stroke and not the old one.
    qint64 unitId = m_itemId.unitId;
    m_callback->doAddObj(syncEvent(), graphEvents(), m_itemId, unitId);
    // The command keeps its own direction: a delete command that was undone still deletes on redo.
    if (unitId != m_itemId.unitId)
        setItemId(ItemId(unitId, m_itemId.userId, m_itemId.type, m_itemId.isAdd));
}

PUndoWbPenCmd::PUndoWbPenCmd(bool paired, quint64 unitId, quint64 userId, const QList<QByteArray> &segments,
                             CallbackObj *callback, QUndoCommand *parent)
    : PUndoWbCmd(ItemId(qint64(unitId), qint64(userId), Stroke, true), callback, parent), m_segments(segments)
{
    m_paired = paired;
    // Bytes 1 to 3 are taken from the first segment when it has them; bytes 4 to 11 wait for the
    // unique id, which getDelGraphEvent() fills in.
    m_eraseEvent = QByteArray(12, '\0');
    m_eraseEvent[0] = 12;
    m_eraseEvent[1] = 1;
    if (!m_segments.isEmpty() && m_segments.first().size() >= 4) {
        m_eraseEvent[1] = m_segments.first().at(1);
        m_eraseEvent[2] = m_segments.first().at(2);
        m_eraseEvent[3] = m_segments.first().at(3);
    }
}

PUndoWbCmd *PUndoWbPenCmd::clone(bool isAdd) const
{
    // The constructor rebuilds the same unique id from unit and user. The copy is not started, so
    // its redo() and undo() do nothing until setStarted().
    auto *copy = new PUndoWbPenCmd(m_paired, quint64(m_itemId.unitId), quint64(m_itemId.userId), m_segments, m_callback);
    copy->setIsAdd(isAdd);
    return copy;
}

const QByteArray *PUndoWbPenCmd::getDelGraphEvent()
{
    // Written anew on each call, since setItemId() may have changed the id after construction.
    qToLittleEndian<qint64>(m_itemId.uniqueId, reinterpret_cast<uchar *>(m_eraseEvent.data()) + 4);
    LOG_INFO(QString("m_eraseEvent.uniqueId=%1").arg(m_itemId.uniqueId));
    return &m_eraseEvent;
}

void PUndoWbPenCmd::writeRecord(QDataStream &stream) const
{
    stream << qint32(0) << qint32(m_segments.size());
    for (const QByteArray &segment : m_segments) {
        // A short segment is written zero-filled so that the record keeps its layout.
        const QByteArray s = segment.leftJustified(30, '\0', true);
        const uchar *d = raw(s);
        // Numbers are decoded from little-endian and written in the stream's own byte order. The
        // fields add up to 30 bytes again, the last one being 0 whatever the segment held.
        stream << qint8(d[0]) << qint8(d[1]) << qFromLittleEndian<qint16>(d + 2) << qint8(d[4])
               << qFromLittleEndian<qint16>(d + 5) << qint8(d[7]) << qFromLittleEndian<qint32>(d + 8)
               << qFromLittleEndian<qint32>(d + 12) << qFromLittleEndian<qint32>(d + 16)
               << qFromLittleEndian<qint32>(d + 20) << qFromLittleEndian<qint32>(d + 24) << qint8(d[28]) << qint8(0);
    }
}

int PUndoWbPenCmd::getMaxY() const
{
    // Starting at 0, the result is never negative, and stays 0 without a full segment. Page 2 with
    // y values 500 and 900 gives 22500.
    int best = 0;
    for (const QByteArray &s : m_segments) {
        if (s.size() < 30)
            continue;
        const uchar *d = raw(s);
        // In 64 bits: a record from a file may hold any page and point.
        const qint64 y = qint64(qFromLittleEndian<qint16>(d + 5)) * 10800
            + qMax(qFromLittleEndian<qint32>(d + 16), qFromLittleEndian<qint32>(d + 24));
        best = qMax(best, int(qBound<qint64>(std::numeric_limits<int>::min(), y, std::numeric_limits<int>::max())));
    }
    return best;
}

template <typename Event> void PUndoWbEventCmd<Event>::writeHeader(QDataStream &stream, qint32 kind) const
{
    // Through the base reference, e.type is the base's own field, even if the event type declares
    // another of that name.
    const KX::BoardSyncEvent &e = m_event;
    stream << kind << qint32(e.to_uid) << qint32(e.ver) << qint32(e.type) << qint32(e.cw_cmd_type) << qint32(e.cw_id)
           << qint32(e.cw_zorder) << qint8(e.object_type) << qint32(e.z) << qint16(e.page) << qint16(e.object_id)
           << qint32(e.creator_id);
}

template class PUndoWbEventCmd<KX::BoardTextSyncEvent>;
template class PUndoWbEventCmd<KX::BoardShapeSyncEvent>;
template class PUndoWbEventCmd<KX::BoardStickerSyncEvent>;
template class PUndoWbEventCmd<KX::BoardPictureSyncEvent>;

namespace {
template <typename Cmd> PUndoWbCmd *cloneAs(const Cmd &from, bool isAdd)
{
    auto *copy = new Cmd(from.event(), from.callback());
    // The constructor takes the id from the event's object_id alone, so the full id is set
    // afterwards.
    copy->setItemId(from.getItemId());
    copy->setIsAdd(isAdd);
    return copy;
}
} // namespace

PUndoWbCmd *PUndoWbTextCmd::clone(bool isAdd) const { return cloneAs(*this, isAdd); }

void PUndoWbTextCmd::writeRecord(QDataStream &stream) const
{
    writeHeader(stream, 1);
    stream << qint32(m_event.pos_x) << qint32(m_event.pos_y) << qint16(m_event.width) << qint16(m_event.height)
           << qint8(m_event.color) << m_event.value << qint8(m_event.font_size);
}

int PUndoWbTextCmd::getMaxY() const { return boxMaxY(m_event.height, m_event.pos_y, m_event.page); }

PUndoWbCmd *PUndoWbShapeCmd::clone(bool isAdd) const { return cloneAs(*this, isAdd); }

void PUndoWbShapeCmd::writeRecord(QDataStream &stream) const
{
    writeHeader(stream, 2);
    // The count goes before the points so that a reader knows how many follow.
    stream << qint32(m_event.type) << qint32(m_event.width) << qint32(m_event.style) << qint32(m_event.color)
           << qint32(m_event.points.size());
    for (const KX::ShapeSyncPoint &p : m_event.points)
        stream << qint32(p.p) << qint32(p.x) << qint32(p.y);
}

int PUndoWbShapeCmd::getMaxY() const
{
    if (m_event.points.isEmpty())
        return 0;
    // Starts at the minimum so that negative positions count too. A point at y 300 on page 1
    // becomes 11100 and beats y 10000 on page 0.
    qint64 best = std::numeric_limits<qint64>::min();
    for (const KX::ShapeSyncPoint &p : m_event.points)
        best = qMax(best, qint64(p.y) + 10800 * qint64(p.p));
    return clampToInt(best);
}

PUndoWbCmd *PUndoWbStickerCmd::clone(bool isAdd) const { return cloneAs(*this, isAdd); }

void PUndoWbStickerCmd::writeRecord(QDataStream &stream) const
{
    writeHeader(stream, 3);
    // Size comes before position here, the other way round from text and picture records.
    stream << qint32(m_event.type) << qint8(m_event.color) << qint16(m_event.width) << qint16(m_event.height)
           << qint32(m_event.pos_x) << qint32(m_event.pos_y);
}

int PUndoWbStickerCmd::getMaxY() const { return clampToInt(qint64(m_event.height) + m_event.pos_y); }

PUndoWbCmd *PUndoWbPictureCmd::clone(bool isAdd) const { return cloneAs(*this, isAdd); }

void PUndoWbPictureCmd::writeRecord(QDataStream &stream) const
{
    writeHeader(stream, 4);
    stream << qint32(m_event.pos_x) << qint32(m_event.pos_y) << qint16(m_event.width) << qint16(m_event.height)
           << m_event.path << qint32(m_event.angle);
}

// A picture 200 high at y 300 on page 1 gives 11300; its angle plays no part.
int PUndoWbPictureCmd::getMaxY() const { return boxMaxY(m_event.height, m_event.pos_y, m_event.page); }
