/*
 * Turns scene signals into little-endian graph records for the room, draws the records that
 * arrive, and keeps the local user's work undoable. Outgoing segments are also collected, and when
 * the stroke finishes the collection becomes one command on the undo stack, indexed by item id.
 * Undo and redo come back through doAddObj and doDeleteObj, which change the board and pass the
 * change on to the room. Restored items get fresh ids, so updateIdMap has to rename the indexed
 * commands to keep later lookups working. The scene and the view may each be null.
 */
#include "boardeventhandler.h"

#include "boardcolor.h"
#include "boardglobaldata.h"
#include "boardscene.h"
#include "boardview.h"
#include "viewsize.h"
#include "wyxlog.h"

#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace KX {

namespace {
// Record lengths in bytes. A drawing record is a 30-byte segment followed by the author's 32-bit
// id at offset 30, hence 34.
constexpr int kSegmentSize = 30;
constexpr int kPointerSize = 14;
constexpr int kEraseSize = 12;
constexpr int kDrawingSize = 34;

const uchar *raw(const QByteArray &b) { return reinterpret_cast<const uchar *>(b.constData()); }

QString pointText(const QPoint &p) { return QString("(%1,%2)").arg(p.x()).arg(p.y()); }

template <typename T> std::unique_ptr<BoardSyncEvent> copyAs(const BoardSyncEvent &event)
{
    const auto *e = dynamic_cast<const T *>(&event);
    return e ? std::make_unique<T>(*e) : nullptr;
}

// A copy of a record of any object kind, or null for one this board does not keep.
std::unique_ptr<BoardSyncEvent> copySyncEvent(const BoardSyncEvent &event)
{
    switch (event.object_type) {
    case 1: return copyAs<BoardTextSyncEvent>(event);
    case 2: return copyAs<BoardPictureSyncEvent>(event);
    case 3:
    case 4: return copyAs<BoardShapeSyncEvent>(event);
    case 8: return copyAs<BoardStickerSyncEvent>(event);
    default: return nullptr;
    }
}
} // namespace

QPoint toWirePoint(const QPointF &point)
{
    // Only a point with both coordinates negative skips the scaling. At canvas width 960 the
    // marker's -1 would otherwise become -20 and no longer be recognised on arrival, while an x of
    // 100 becomes 2000.
    if (point.x() < 0 && point.y() < 0)
        return QPoint(int(point.x()), int(point.y()));
    return QPoint(int(std::trunc(ToLogicalX(point.x()))), int(std::trunc(ToLogicalY(point.y()))));
}

void toWireSize(const QSizeF &size, quint16 *width, quint16 *height)
{
    // Either output may be null. The value becomes a 64-bit integer first, so a result past 65535
    // wraps modulo 65536.
    if (width)
        *width = quint16(qint64(ToLogicalX(size.width())));
    if (height)
        *height = quint16(qint64(ToLogicalY(size.height())));
}

BoardEventHandler::BoardEventHandler(BoardScene *scene, BoardView *view)
    : BoardEventSender(view), m_scene(scene), m_view(view)
{
    initPointerEvents();
    initWritingEvents();
    connect(&m_undoStack, &QUndoStack::canUndoChanged, this, &BoardEventHandler::sigCanUndoChanged);
    connect(&m_undoStack, &QUndoStack::canRedoChanged, this, &BoardEventHandler::sigCanRedoChanged);
    if (m_scene) {
        connect(m_scene, &BoardScene::sigUndoRequested, this, &BoardEventHandler::onUndoRequested);
        connect(m_scene, &BoardScene::elementAdded, this, &BoardEventHandler::onElementAdded);
        connect(m_scene, &BoardScene::elementRemoved, this, &BoardEventHandler::onElementRemoved);
    }
    connect(BoardGlobalData::getInstance(), &BoardGlobalData::objectIdsAvailable, this,
            &BoardEventHandler::onObjectIdsAvailable);
}

void BoardEventHandler::initPointerEvents()
{
    if (!m_scene)
        return;
    connect(m_scene, &BoardScene::pointerShow, this, [this] { sendPointer(0, QPoint(-1, -1)); });
    connect(m_scene, &BoardScene::pointerHide, this, [this] {
        sendPointer(0, QPoint(-2, -2));
        LOG_DEBUG(QStringList({"event.type=1", QString("event.boardId=%1").arg(boardId()), "event.page=0",
                               QString("event.position=%1").arg(pointText(QPoint(-2, -2)))})
                      .join(","));
    });
    connect(m_scene, &BoardScene::pointerMove, this, [this](QPointF point) {
        if (!m_view) {
            sendPointer(0, QPoint(0, 0));
            return;
        }
        const BoardPosition position = m_view->fromScenePos(point, -1);
        sendPointer(position.page, toWirePoint(position.point));
    });
}

void BoardEventHandler::initWritingEvents()
{
    if (!m_scene)
        return;
    connect(m_scene, &BoardScene::writingWrited, this, &BoardEventHandler::onWritingWrited);
    connect(m_scene, &BoardScene::writingErased, this, [this](qlonglong uniqueId, bool isGroup) {
        sendErase(uniqueId);
        LOG_INFO(QString("uniqueId=%1").arg(uniqueId));
        onWritingErased(uniqueId, isGroup);
    });
    connect(m_scene, &BoardScene::sigWriteFinished, this,
            [this](qlonglong uniqueId, bool isGroup) { onWriteFinished(uniqueId, isGroup); });
}

void BoardEventHandler::sendPointer(int page, const QPoint &position)
{
    // Bytes not set here stay zero. The page is at 4, x at 6 and y at 10, and handlePointerEvent
    // reads them back at the same offsets.
    uchar d[kPointerSize] = {1, 1};
    qToLittleEndian<qint16>(qint16(page), d + 4);
    qToLittleEndian<qint32>(position.x(), d + 6);
    qToLittleEndian<qint32>(position.y(), d + 10);
    sendGraphEvent(d, kPointerSize, 0);
}

void BoardEventHandler::sendErase(qint64 uniqueId)
{
    uchar d[kEraseSize] = {12, 1};
    qToLittleEndian<qint64>(uniqueId, d + 4);
    sendGraphEvent(d, kEraseSize, 1);
}

void BoardEventHandler::onWritingWrited(KX::BoardWritingData data)
{
    // Segment layout: flags at 4, page at 5, colour at 7, unit id at 8, the two points from 12 to
    // 27, width at 28. applyGraphEvents reads the unit id at offset 8 and doAddObj overwrites it
    // there, so a change of layout has to reach them too.
    uchar d[kSegmentSize] = {11, 2};
    BoardPosition first{0, data.from};
    BoardPosition second{0, data.to};
    if (m_view) {
        first = m_view->fromScenePos(data.from, -1);
        // Both points are relative to the first one's page.
        second = m_view->fromScenePos(data.to, first.page);
    }
    d[4] = uchar(data.flags);
    qToLittleEndian<qint16>(qint16(first.page), d + 5);
    d[7] = uchar(castFromColor(data.color));
    qToLittleEndian<qint32>(qint32(data.unitId), d + 8);
    const QPoint p1 = toWirePoint(first.point);
    const QPoint p2 = toWirePoint(second.point);
    qToLittleEndian<qint32>(p1.x(), d + 12);
    qToLittleEndian<qint32>(p1.y(), d + 16);
    qToLittleEndian<qint32>(p2.x(), d + 20);
    qToLittleEndian<qint32>(p2.y(), d + 24);
    d[28] = uchar((data.flags & BoardWritingData::ExactWidth) ? castFromExactWidth(data.width)
                                                               : castFromPenWidth(int(data.width)));
    sendGraphEvent(d, kSegmentSize, 1);

    const PUndoWbCmd::ItemId id(qint64(data.unitId), qint64(data.creatorId), PUndoWbCmd::Stroke, true);
    // A segment with a new unique id begins a new stroke, so segments of an earlier one that never
    // finished are discarded rather than mixed into its undo command.
    if (id.uniqueId != m_strokeId.uniqueId) {
        m_strokeId = id;
        m_strokeSegments.clear();
    }
    m_strokeSegments.append(QByteArray(reinterpret_cast<const char *>(d), kSegmentSize));
}

void BoardEventHandler::handleGraphEvent(const QByteArray &record)
{
    if (record.isEmpty())
        return;
    // Records shorter than their type needs are dropped before any field is read.
    switch (quint8(record.at(0))) {
    case 1:
        if (record.size() >= kPointerSize)
            handlePointerEvent(record);
        else
            LOG_WARNING(QString("handleGraphEvent,size=%1,type=1").arg(record.size()));
        return;
    case 11:
        if (record.size() < kDrawingSize) {
            LOG_WARNING(QString("handleGraphEvent,size=%1,type=11").arg(record.size()));
            return;
        }
        if (m_scene)
            m_scene->applyWritingEvent(record, true);
        return;
    case 12:
        if (record.size() < kEraseSize) {
            LOG_WARNING(QString("handleGraphEvent,size=%1,type=12").arg(record.size()));
            return;
        }
        if (m_scene)
            m_scene->applyEraseEvent(record, true);
        return;
    default:
        return;
    }
}

void BoardEventHandler::applyGraphEvents(const QList<QByteArray> &records, bool showIndicator)
{
    if (!m_scene)
        return;
    const qint32 local = BoardGlobalData::getInstance()->getUserId();
    QList<QByteArray> own;
    for (const QByteArray &record : records) {
        if (record.size() < kDrawingSize)
            continue;
        m_scene->applyWritingEvent(record, showIndicator);
        // Every author's segments are drawn, but only the local user's are kept for undo, cut to
        // 30 bytes to match the form in which onWritingWrited stores them.
        if (qFromLittleEndian<qint32>(raw(record) + 30) == local)
            own.append(record.left(kSegmentSize));
    }
    // The local user's earlier stroke, replayed at join, is one undo step again.
    if (!own.isEmpty()) {
        const qint32 unit = qFromLittleEndian<qint32>(raw(own.first()) + 8);
        addUndoWbCmd(new PUndoWbPenCmd(false, quint32(unit), quint32(local), own, this), false, false);
    }
}

void BoardEventHandler::onWriteFinished(qint64 uniqueId, bool isGroup)
{
    // The id must match the stroke being collected, and an empty list leaves nothing to undo. Both
    // are reset afterwards, so a repeated finish signal adds no second command.
    if (uniqueId == m_strokeId.uniqueId && !m_strokeSegments.isEmpty()) {
        addUndoWbCmd(new PUndoWbPenCmd(isGroup, quint64(m_strokeId.unitId), quint64(m_strokeId.userId), m_strokeSegments,
                                       this),
                     false, isGroup);
        m_strokeId = PUndoWbCmd::ItemId();
        m_strokeSegments.clear();
    }
}

void BoardEventHandler::onWritingErased(qint64 uniqueId, bool isGroup)
{
    // The lookup uses the key of the command that added the stroke; a clone of it becomes the
    // delete step. A stroke without a live command gets no undo step and is only logged.
    const PUndoWbCmd::ItemId id(uniqueId, PUndoWbCmd::Stroke, true);
    if (PUndoWbCmd *cmd = command(id)) {
        addUndoWbCmd(cmd, true, isGroup);
        return;
    }
    QStringList keys;
    for (auto it = m_commands.constBegin(); it != m_commands.constEnd(); ++it)
        keys << it.key().toString();
    LOG_WARNING(QStringList({QString("keys=%1").arg(keys.join(";")), QString("itemId=%1").arg(id.toString()),
                             "itemid cmd is not found"})
                    .join(","));
}

// Takes over cmd, since the stack owns and deletes what is pushed. For a delete step the command
// passed in stays where it is and a clone is pushed, so drawing and erasing remain two separate
// steps.
void BoardEventHandler::addUndoWbCmd(PUndoWbCmd *cmd, bool asDelete, bool isGroup)
{
    if (!cmd) {
        LOG_WARNING("cmd is null");
        return;
    }
    if (asDelete)
        cmd = cmd->clone(false);
    cmd->setPaired(isGroup);
    const int before = m_undoStack.count();
    // QUndoStack::push runs redo() at once, so the command is already registered by then.
    // setStarted follows only after that first run, which lets a command tell it from a real redo.
    m_commands.insert(cmd->getItemId(), cmd);
    m_undoStack.push(cmd);
    cmd->setStarted();
    // With 5 commands of which 2 are undone, a push leaves 3 + 1 = 4 rather than 6. The stack has
    // deleted those 2, which turns their QPointer entries null.
    if (m_undoStack.count() != before + 1) {
        // The push dropped the undone tail: forget the commands that went with it.
        for (auto it = m_commands.begin(); it != m_commands.end();) {
            if (it.value().isNull()) {
                LOG_DEBUG(QString("key=%1").arg(it.key().toString()));
                it = m_commands.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void BoardEventHandler::onUndoRequested(bool on)
{
    // The index is the position of the next command to redo, so undo looks one below it. With
    // index 3, undo inspects command 2 and redo inspects command 3.
    const int index = m_undoStack.index();
    const auto *affected = dynamic_cast<const PUndoWbCmd *>(m_undoStack.command(on ? index - 1 : index));
    // A paired step is undone or redone together with its neighbour, as one user action. Outside
    // the stack's range command() gives null, which counts as one step, and the stack then does
    // nothing.
    const int times = affected && affected->isPaired() ? 2 : 1;
    for (int i = 0; i < times; ++i) {
        if (on)
            m_undoStack.undo();
        else
            m_undoStack.redo();
    }
}

void BoardEventHandler::doAddObj(const BoardSyncEvent *event, const QList<QByteArray> &segments,
                                 const PUndoWbCmd::ItemId &id, qint64 &unitId)
{
    LOG_DEBUG(QStringList({QString("newUnitId=%1").arg(unitId), QString("itemId=%1").arg(id.toString()),
                           QString("grapEvents.size()=%1").arg(segments.size()),
                           QString("boardSyncEvent=%1").arg(event ? "set" : "null")})
                  .join(","));
    if (event) {
        // The object comes back under a fresh id, here and in the room.
        const qint16 newId = qint16(BoardGlobalData::getInstance()->nextObjectId());
        // The commands are renamed before the object is rebuilt, so lookups made during the
        // rebuild already find them under the new id.
        updateIdMap(qint64(event->object_id), qint64(newId), PUndoWbCmd::Object);
        const std::unique_ptr<BoardSyncEvent> copy = copySyncEvent(*event);
        if (!copy)
            return;
        copy->object_id = newId;
        dispatchSyncEvent(3, newId, copy.get());
        // Without an id the object waits on the board and is sent once it has one.
        if (newId != 0)
            kvSet(newId, copy.get());
        return;
    }
    bool first = true;
    for (const QByteArray &segment : segments) {
        if (segment.size() < kSegmentSize || quint8(segment.at(0)) != 11)
            continue;
        // The unit id is drawn once, at the first usable segment, so the whole stroke shares it
        // and the caller gets it back through unitId. With no usable segment no id is consumed.
        if (first) {
            first = false;
            unitId = BoardGlobalData::getInstance()->nextUnitId();
            updateIdMap(id.unitId, id.userId, unitId, PUndoWbCmd::Stroke);
        }
        // The stroke comes back under its new unit id: drawn here as its author's, and sent.
        uchar d[kDrawingSize] = {};
        std::copy(raw(segment), raw(segment) + kSegmentSize, d);
        qToLittleEndian<qint32>(qint32(unitId), d + 8);
        // The author goes in at offset 30 for the local scene only; sendGraphEvent below is given
        // just the first 30 bytes.
        qToLittleEndian<qint32>(qint32(id.userId), d + 30);
        if (m_scene)
            m_scene->applyWritingEvent(QByteArray(reinterpret_cast<const char *>(d), kDrawingSize), false);
        sendGraphEvent(d, kSegmentSize, 1);
    }
}

void BoardEventHandler::doDeleteObj(const BoardSyncEvent *event, const QByteArray *eraseEvent)
{
    if (event) {
        LOG_DEBUG(QStringList({QString("boardSyncEvent->objectId=%1").arg(event->object_id),
                               QString("boardSyncEvent=type %1").arg(event->object_type)})
                      .join(","));
        removeObject(event->object_id);
        kvDelete(event->object_id);
        return;
    }
    if (!eraseEvent || eraseEvent->isEmpty())
        return;
    const int type = quint8(eraseEvent->at(0));
    LOG_DEBUG(QString("grapEvent->type=%1").arg(type));
    if (type == 1) {
        handlePointerEvent(*eraseEvent);
    } else if (type == 11) {
        if (m_scene && eraseEvent->size() >= kDrawingSize)
            m_scene->applyWritingEvent(*eraseEvent, true);
    } else if (type == 12 && eraseEvent->size() >= kEraseSize) {
        if (m_scene)
            m_scene->applyEraseEvent(*eraseEvent, true);
        // A copy is handed over as a writable buffer, so the caller's record stays as it was
        // whatever happens to the bytes.
        QByteArray out = *eraseEvent;
        sendGraphEvent(reinterpret_cast<uchar *>(out.data()), kEraseSize, 1);
    }
}

void BoardEventHandler::updateIdMap(qint64 unitId, qint64 userId, qint64 newUnitId, PUndoWbCmd::ItemType type)
{
    LOG_DEBUG(QStringList({QString("itemType=%1").arg(int(type)), QString("newUnitId=%1").arg(newUnitId),
                           QString("userId=%1").arg(userId), QString("unitId=%1").arg(unitId)})
                  .join(","));
    // An item can have one command that added it and another that removed it, under separate keys.
    // Both must move: when a stroke drawn and erased as unit 7 returns as unit 9, an entry left
    // under 7 would no longer be found.
    for (bool add : {true, false}) {
        const PUndoWbCmd::ItemId old(unitId, userId, type, add);
        const PUndoWbCmd::ItemId renewed(newUnitId, userId, type, add);
        if (!m_commands.contains(old))
            continue;
        QPointer<PUndoWbCmd> cmd = m_commands.take(old);
        if (!cmd)
            continue;
        // The command's own id and its map key change together, so getItemId keeps agreeing with
        // the key.
        cmd->setItemId(renewed);
        m_commands.insert(renewed, cmd);
    }
}

void BoardEventHandler::handlePointerEvent(const QByteArray &record)
{
    const qint16 page = qFromLittleEndian<qint16>(raw(record) + 4);
    const QPoint position(qFromLittleEndian<qint32>(raw(record) + 6), qFromLittleEndian<qint32>(raw(record) + 10));
    LOG_DEBUG(QStringList({QString("event->boardId=%1").arg(qFromLittleEndian<qint16>(raw(record) + 2)),
                           QString("event->page=%1").arg(page), QString("event->position=%1").arg(pointText(position))})
                  .join(","));
    if (!m_scene)
        return;
    // The markers are compared before any scaling, matching toWirePoint, which sends them as they
    // are. They need no view; a real position does and is dropped without one.
    if (position == QPoint(-1, -1)) {
        m_scene->showMouseIndicator();
        return;
    }
    if (position == QPoint(-2, -2)) {
        m_scene->hideMouseIndicator();
        return;
    }
    if (!m_view)
        return;
    m_scene->showMouseIndicator();
    const QPointF local(ToLocalY(double(position.x())), ToLocalY(double(position.y())));
    m_scene->moveMouseIndicator(m_view->toScenePos(BoardPosition{page, local}));
}

} // namespace KX
