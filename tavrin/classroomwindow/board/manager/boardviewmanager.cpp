/*
 * Routes received graph records to the view of their board and keeps pen and erase records for
 * boards whose view is not ready. Live records pass through onGraphData, which applies them at
 * once or, when the current time slice is used up, queues them in a backlog drained from the event
 * loop. The records of a join go through synchronizeGraphEvent, which empties that backlog first,
 * drops erased strokes and sorts the rest by board. A view's ready signal releases what was held
 * for it. Held records read back latest first, so they are reversed before drawing.
 */
#include "boardviewmanager.h"

#include "boardglobaldata.h"
#include "boardview.h"
#include "wyxlog.h"

#include <QStringList>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <map>

namespace KX {

namespace {
constexpr int kDrawingSize = 34;
constexpr int kEraseSize = 12;
constexpr int kPointerSize = 14;
// Records applied in one go before input gets its turn: a few ms, and never fewer than a handful.
constexpr qint64 kSliceNs = 4 * 1000 * 1000;
// Both limits must be reached before a slice ends: 32 slow records still run in one go, and fast
// ones continue past 32 until 4 ms are over.
constexpr int kSliceMinRecords = 32;

const uchar *raw(const QByteArray &b) { return reinterpret_cast<const uchar *>(b.constData()); }

// Reads bytes 2 and 3, so the record must have passed isWhole or been built by toDrawingRecord.
qint16 boardIdOf(const QByteArray &record) { return qFromLittleEndian<qint16>(raw(record) + 2); }

// Unit id high, the author's id (sign-extended) low.
qint64 uniqueIdOf(const QByteArray &drawing)
{
    // Unit 5 by creator 7 gives 0x0000000500000007. Erase records carry the same 64-bit value
    // ready-made, which is what lets the two be compared.
    const qint32 unit = qFromLittleEndian<qint32>(raw(drawing) + 8);
    const qint32 creator = qFromLittleEndian<qint32>(raw(drawing) + 30);
    return qint64(quint64(quint32(unit)) << 32) | qint64(creator);
}

qint64 erasedIdOf(const QByteArray &erase) { return qFromLittleEndian<qint64>(raw(erase) + 4); }

// What a record of that type needs; a raw segment (not yet with its author) by its version.
int neededSize(const QByteArray &record, bool rawSegment)
{
    // Reads byte 0, so the record must not be empty. A raw segment lacks the four author bytes at
    // offset 30, hence 30 instead of 34, or 28 for version 1. Unlisted types need just the type
    // and the board id.
    switch (quint8(record.at(0))) {
    case 1: return kPointerSize;
    case 11:
        if (!rawSegment)
            return kDrawingSize;
        return record.size() > 1 && qint8(record.at(1)) == 1 ? 28 : 30;
    case 12: return kEraseSize;
    default: return 4;
    }
}

// A record too short for its type is dropped, so no reader looks past its end.
bool isWhole(const QByteArray &record, bool rawSegment, const char *where)
{
    // The test for 4 bytes comes first because neededSize reads byte 0 and would fail on an empty
    // record.
    if (record.size() >= 4 && record.size() >= neededSize(record, rawSegment))
        return true;
    LOG_WARNING(QStringList({QString::fromLatin1(where), QString("size=%1").arg(record.size()),
                             QString("type=%1").arg(record.isEmpty() ? -1 : quint8(record.at(0)))})
                    .join(","));
    return false;
}
} // namespace

BoardViewManager *BoardViewManager::getInstance()
{
    static BoardViewManager instance;
    return &instance;
}

BoardView *BoardViewManager::view(qint16 boardId) const { return m_views.value(boardId).data(); }

void BoardViewManager::registerView(BoardView *view)
{
    if (!view)
        return;
    // A view registered late still gets the action chosen before it existed. An earlier view under
    // the same id is replaced in the map.
    view->setAction(m_action);
    m_views.insert(view->boardId(), view);
    // Once per view: a second connection would replay every held stroke twice.
    if (!m_connected.contains(view)) {
        m_connected.insert(view);
        connect(view, &BoardView::ready, this, &BoardViewManager::processPendingGraphEvents);
        connect(view, &QObject::destroyed, this, &BoardViewManager::onViewDestroyed);
    }
}

// The ready connection and the entry in m_connected both stay, so registering the same view again
// does not connect it twice.
void BoardViewManager::unregisterView(BoardView *view)
{
    if (!view || m_views.isEmpty())
        return;
    // Only the entries of this view, under whatever id: a view that replaced it keeps its own.
    for (auto it = m_views.begin(); it != m_views.end();) {
        if (it.value() == view || it.value().isNull())
            it = m_views.erase(it);
        else
            ++it;
    }
}

// The address may be reused by a later view; if it stayed in the set, that view would never be
// connected. The pointer serves only as a key here.
void BoardViewManager::onViewDestroyed(QObject *view) { m_connected.remove(view); }

// m_connected is left alone because the signal connections outlive the map entries. A drain that
// is already queued finds the backlog empty and does nothing.
void BoardViewManager::clear()
{
    m_backlog.clear();
    m_views.clear();
    m_pendingPen.clear();
    m_pendingErase.clear();
}

void BoardViewManager::setAction(int action)
{
    m_action = action;
    for (const QPointer<BoardView> &view : qAsConst(m_views)) {
        if (view)
            view->setAction(action);
    }
}

// Example: when 40 records arrive in one pass of the event loop, the first 32 are applied whatever
// they cost. If 4 ms are over by then, the 33rd starts the backlog and the remaining ones line up
// behind it.
void BoardViewManager::onGraphData(const QByteArray &record)
{
    if (!isWhole(record, false, "onGraphData"))
        return;
    // Behind a backlog a record waits its turn, so that the order holds.
    if (!m_backlog.isEmpty() || sliceSpent()) {
        m_backlog.append(record);
        // One queued drain is enough, however many records are appended before it runs.
        if (!m_drainQueued) {
            m_drainQueued = true;
            QTimer::singleShot(0, this, &BoardViewManager::drainBacklog);
        }
        return;
    }
    startSlice();
    ++m_sliceRecords;
    applyGraphData(record);
}

bool BoardViewManager::sliceSpent() const
{
    return m_slice.isValid() && m_sliceRecords >= kSliceMinRecords && m_slice.nsecsElapsed() >= kSliceNs;
}

void BoardViewManager::startSlice()
{
    // A running slice goes on, so records arriving in the same pass of the loop share one time
    // budget and one count.
    if (m_slice.isValid())
        return;
    m_slice.start();
    m_sliceRecords = 0;
    // The slice ends when the loop runs again.
    QTimer::singleShot(0, this, [this] { m_slice.invalidate(); });
}

void BoardViewManager::drainBacklog()
{
    // Reset before any record is applied, so that a record appended during the loop can queue the
    // next drain. The check at the end then does not queue a second one.
    m_drainQueued = false;
    // The drain runs in a new pass of the loop, so it gets a full slice instead of what is left of
    // the old one.
    m_slice.invalidate();
    startSlice();
    while (!m_backlog.isEmpty() && !sliceSpent()) {
        ++m_sliceRecords;
        applyGraphData(m_backlog.takeFirst());
    }
    if (!m_backlog.isEmpty() && !m_drainQueued) {
        m_drainQueued = true;
        QTimer::singleShot(0, this, &BoardViewManager::drainBacklog);
    }
}

// Ignores the slice limits and returns only when nothing is left, for callers that need the
// earlier records applied first.
void BoardViewManager::flushBacklog()
{
    while (!m_backlog.isEmpty())
        applyGraphData(m_backlog.takeFirst());
}

void BoardViewManager::applyGraphData(const QByteArray &record)
{
    const qint16 boardId = boardIdOf(record);
    BoardView *target = view(boardId);
    if (target && target->isReady()) {
        target->handleGraphEvent(record);
        return;
    }
    // Without a ready view only pen and erase records are kept, cut to their fixed size. Pointer
    // records and other types are dropped.
    const int type = quint8(record.at(0));
    if (type == 11)
        m_pendingPen.insert(boardId, record.left(kDrawingSize));
    else if (type == 12)
        m_pendingErase.insert(boardId, record.left(kEraseSize));
}

void BoardViewManager::processPendingGraphEvents()
{
    // Works only as a slot: the board is taken from the signal's sender, and a direct call without
    // one does nothing.
    auto *target = qobject_cast<BoardView *>(sender());
    if (!target)
        return;
    const qint16 boardId = target->boardId();
    // Held records are handed over once: a view that is ready again has drawn them already.
    QList<QByteArray> records = m_pendingPen.values(boardId);
    // values() returns the latest insert first; strokes have to be drawn in arrival order.
    std::reverse(records.begin(), records.end());
    QSet<qint64> erased;
    const QList<QByteArray> erases = m_pendingErase.values(boardId);
    for (const QByteArray &erase : erases)
        erased.insert(erasedIdOf(erase));
    // Both lists are emptied before delivery. Held erases have done their work once the set is
    // built, even those that matched no held stroke.
    m_pendingPen.remove(boardId);
    m_pendingErase.remove(boardId);
    LOG_DEBUG(QString("handWriteEvents:boardViewId=%1").arg(boardId));
    deliverGraphEvents(target, records, erased);
}

// Groups records by stroke and hands each stroke over in one call, ordered by first appearance.
// Records A1, B1, A2 become the calls [A1, A2] and [B1]. Strokes whose id is in erased are left
// out, wherever they stood in the list.
void BoardViewManager::deliverGraphEvents(BoardView *target, const QList<QByteArray> &records,
                                          const QSet<qint64> &erased)
{
    if (records.isEmpty())
        return;
    QList<qint64> order;
    QHash<qint64, QList<QByteArray>> strokes;
    for (const QByteArray &record : records) {
        const qint64 id = uniqueIdOf(record);
        if (erased.contains(id))
            continue;
        // Has to be asked before strokes[id] below creates the entry, or the stroke would never
        // get into order.
        if (!strokes.contains(id))
            order.append(id);
        strokes[id].append(record);
    }
    if (!target)
        return;
    for (qint64 id : qAsConst(order))
        target->handleGraphEvents(strokes.value(id));
}

QByteArray BoardViewManager::toDrawingRecord(const QByteArray &segment, int senderId)
{
    // Type 11, version 2 and zeros are what remains, apart from the author, when the segment is
    // too short or its version is below 1.
    uchar d[kDrawingSize] = {11, 2};
    const int version = segment.size() > 1 ? qint8(segment.at(1)) : 0;
    // A version 1 segment fills bytes 0 to 27 and leaves 28 and 29 zero; later versions fill all
    // 30. The author always goes to bytes 30 to 33.
    const int n = version >= 2 ? 30 : version == 1 ? 28 : 0;
    if (n > 0 && segment.size() >= n)
        std::copy(raw(segment), raw(segment) + n, d);
    qToLittleEndian<qint32>(senderId, d + 30);
    return QByteArray(reinterpret_cast<const char *>(d), kDrawingSize);
}

void BoardViewManager::synchronizeGraphEvent(const QMultiMap<int, QByteArray> &events)
{
    // What came before the room's record of the board goes first, as it came.
    flushBacklog();
    const int local = BoardGlobalData::getInstance()->getUserId();
    QSet<qint64> erased;
    QList<QByteArray> pens;
    // Highest unit id among the local user's own segments, erased ones included, and 0 if there
    // are none.
    qint32 highestOwn = 0;
    const QList<int> senders = events.uniqueKeys();
    for (int senderId : senders) {
        const QList<QByteArray> records = events.values(senderId);
        for (const QByteArray &record : records) {
            if (!isWhole(record, true, "synchronizeGraphEvent"))
                continue;
            const int type = quint8(record.at(0));
            if (type == 11) {
                if (senderId == local)
                    highestOwn = qMax(highestOwn, qFromLittleEndian<qint32>(raw(record) + 8));
                pens.append(toDrawingRecord(record, senderId));
            } else if (type == 12) {
                erased.insert(erasedIdOf(record));
            }
        }
    }
    BoardGlobalData::getInstance()->setCurrentUnitId(highestOwn);

    // Filtering waits until all senders are read, since an erase may come from a different sender
    // than its stroke. values() gave each sender's records latest first, so prepending restores
    // their order: with a, b from sender 1 and c, d from sender 2, pens is b, a, d, c and the
    // board's list becomes c, d, a, b.
    std::map<qint16, QList<QByteArray>> byBoard;
    for (const QByteArray &pen : qAsConst(pens)) {
        if (!erased.contains(uniqueIdOf(pen)))
            byBoard[boardIdOf(pen)].prepend(pen);
    }
    QStringList ids;
    for (const auto &entry : byBoard)
        ids << QString::number(entry.first);
    LOG_DEBUG(QString("handWriteEvents:boardEventMap.uniqueKeys()=c%1(%2)").arg(ids.size()).arg(ids.join(",")));
    for (const auto &entry : byBoard) {
        BoardView *target = view(entry.first);
        if (target && target->isReady()) {
            LOG_DEBUG(QString("handWriteEvents:key=%1").arg(entry.first));
            // The erased set is empty because those strokes were already taken out above.
            deliverGraphEvents(target, entry.second, {});
        } else {
            // Held in arrival order, the most recent first as onGraphData holds them.
            for (const QByteArray &pen : entry.second)
                m_pendingPen.insert(entry.first, pen);
        }
    }
}

} // namespace KX
