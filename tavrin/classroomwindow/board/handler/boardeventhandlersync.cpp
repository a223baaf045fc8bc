// Board objects and the room: the registry, the records each kind sends, and applying the
// records that arrive.
#include "boardeventhandler.h"

#include "boardcolor.h"
#include "boardglobaldata.h"
#include "boardlineshapeobject.h"
#include "boardmediaobject.h"
#include "boardmultimedialayer.h"
#include "boardobjectlayer.h"
#include "boardpictureobject.h"
#include "boardplayermediaobject.h"
#include "boardscene.h"
#include "boardshapeobject.h"
#include "boardstickerobject.h"
#include "boardtextobject.h"
#include "boardview.h"
#include "viewsize.h"
#include "wyxlog.h"
#include "zoneframewrapper.h"

#include <QDebug>
#include <QStringList>
#include <QUrl>

#include <cmath>
#include <functional>
#include <map>

namespace KX {

// Shared by all handlers. While it is false, fillMediaEvent refuses and no audio, video or player
// record goes out.
bool BoardEventHandler::s_syncReady = false;

namespace {
// Gives the text a type's QDebug operator prints. The temporary QDebug ends with its statement, so
// out is complete when it is returned.
template <typename T> QString debugText(const T &value)
{
    QString out;
    QDebug(&out).nospace().noquote() << value;
    return out;
}

// Pictures and media from the room are fetched only from the web, never from a local path or
// another scheme that a peer could point us at.
bool isWebAddress(const QString &text)
{
    // A bare file path has no scheme and fails the scheme test; an http address without a host
    // fails the last one.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

// Cuts towards zero instead of rounding: a scaled 3.9 becomes 3 and -2.7 becomes -2. The flag
// picks the scale of the axis.
qint32 wireCoordinate(double local, bool logicalX)
{
    return qint32(std::trunc(logicalX ? ToLogicalX(local) : ToLogicalY(local)));
}

// Maps the type number in a record to a class. 51 and 52 share the polyline class and differ in
// its flag. An unknown number gives null, and handleShapeSyncEvent then drops the record.
BoardShapeObject *createShape(int type, BoardObjectLayer *layer)
{
    static const std::map<int, std::function<BoardShapeObject *(BoardObjectLayer *)>> table = {
        {1, [](BoardObjectLayer *l) -> BoardShapeObject * { return new BoardLineShapeObject(l); }},
        {2, [](BoardObjectLayer *l) -> BoardShapeObject * { return new BoardArrowShapeObject(l); }},
        {3, [](BoardObjectLayer *l) -> BoardShapeObject * { return new BoardCircleShapeObject(l); }},
        {4, [](BoardObjectLayer *l) -> BoardShapeObject * { return new BoardRectangleShapeObject(l); }},
        {5, [](BoardObjectLayer *l) -> BoardShapeObject * { return new BoardTriangleShapeObject(l); }},
        {6, [](BoardObjectLayer *l) -> BoardShapeObject * { return new BoardDiamondShapeObject(l); }},
        {51, [](BoardObjectLayer *l) -> BoardShapeObject * { return new BoardPolylineShapeObject(true, l); }},
        {52, [](BoardObjectLayer *l) -> BoardShapeObject * { return new BoardPolylineShapeObject(false, l); }},
    };
    const auto it = table.find(type);
    return it == table.end() ? nullptr : it->second(layer);
}

QString creatorLog(int creator)
{
    return QStringList({QString("KX::BoardGlobalData::getInstance().getUserId()=%1")
                            .arg(BoardGlobalData::getInstance()->getUserId()),
                        QString("event->creatorId=%1").arg(creator)})
        .join(",");
}
} // namespace

// Null when the id is not registered, when its object has been destroyed (the registry's pointers
// clear themselves), or when it belongs to another class.
template <typename T> T *BoardEventHandler::registered(qint16 objectId) const
{
    return qobject_cast<T *>(m_objects.value(objectId).data());
}

// ---- registry and wiring ----

void BoardEventHandler::onElementAdded(BoardStandardObject *element)
{
    if (!element)
        return;
    // An object announced again is wired once.
    element->disconnect(this);
    // Binds the three signals of a medium to one sender with different keys: 0 for a plain change,
    // 1 for a seek, 2 for a play change. applyMediaEvent reads these keys on the receiving side.
    // The static_cast holds because the lambda is called just in the branches where a cast to a
    // media class has succeeded.
    const auto mediaSlots = [this, element](void (BoardEventHandler::*send)(int, QObject *)) {
        auto *media = static_cast<BoardMediaObject *>(element);
        connect(media, &BoardStandardObject::modified, this, [this, send, media] { (this->*send)(0, media); });
        connect(media, &BoardMediaObject::seeked, this, [this, send, media] { (this->*send)(1, media); });
        connect(media, &BoardMediaObject::changed, this, [this, send, media] { (this->*send)(2, media); });
    };
    // For a text, created only asks for a z-order. The record itself goes out on modified, and
    // sendTextSyncEvent refuses it while the z-order is still -1.
    if (qobject_cast<BoardTextObject *>(element)) {
        connect(element, &BoardStandardObject::created, this, &BoardEventHandler::requestZOrder);
        connect(element, &BoardStandardObject::modified, this, &BoardEventHandler::sendTextSyncEvent);
    } else if (qobject_cast<BoardPictureObject *>(element)) {
        connect(element, &BoardStandardObject::created, this, &BoardEventHandler::requestZOrder);
        connect(element, &BoardStandardObject::modified, this, &BoardEventHandler::sendPictureSyncEvent);
    } else if (qobject_cast<BoardShapeObject *>(element)) {
        // A shape does not wait for its z-order: it is stored at once and again once granted.
        connect(element, &BoardStandardObject::created, this, &BoardEventHandler::requestZOrder);
        // Connected after requestZOrder and, as Qt calls slots in the order of connection, runs
        // after it. The first record therefore carries whatever z-order the shape has at that
        // moment.
        connect(element, &BoardStandardObject::created, this, &BoardEventHandler::sendShapeSyncEvent);
        connect(element, &BoardStandardObject::modified, this, &BoardEventHandler::sendShapeSyncEvent);
    } else if (qobject_cast<BoardStickerObject *>(element)) {
        connect(element, &BoardStandardObject::created, this, &BoardEventHandler::requestZOrder);
        connect(element, &BoardStandardObject::modified, this, &BoardEventHandler::sendStickerSyncEvent);
    } else if (qobject_cast<BoardAudioMediaObject *>(element)) {
        connect(element, &BoardStandardObject::created, this, &BoardEventHandler::requestZOrder);
        mediaSlots(&BoardEventHandler::sendAudioSyncEvent);
    } else if (qobject_cast<BoardVideoMediaObject *>(element)) {
        connect(element, &BoardStandardObject::created, this, &BoardEventHandler::requestZOrder);
        mediaSlots(&BoardEventHandler::sendVideoSyncEvent);
    } else if (auto *player = qobject_cast<BoardPlayerMediaObject *>(element)) {
        // A player sends its record on creation instead of asking for a z-order. Key 2 makes
        // receivers take over its play state even from a live record.
        connect(player, &BoardStandardObject::created, this, [this, player] { sendPlayerSyncEvent(2, player); });
        mediaSlots(&BoardEventHandler::sendPlayerSyncEvent);
    }
    // The key is the id as a signed 16-bit number: 40000 is filed under -25536. Lookups must
    // narrow in the same way, as the records' object_id does. An object of a kind not listed above
    // is registered too, but left unwired.
    m_objects.insert(qint16(element->objectId()), element);
}

// Handles an object leaving the board: it records the removal for undo, then drops the object from
// the registry and the room.
void BoardEventHandler::onElementRemoved(BoardStandardObject *element)
{
    if (!element)
        return;
    const qint16 id = qint16(element->objectId());
    if (qobject_cast<BoardTextObject *>(element) || qobject_cast<BoardShapeObject *>(element)
        || qobject_cast<BoardPictureObject *>(element) || qobject_cast<BoardStickerObject *>(element)) {
        // An add command exists for objects recorded by recordObjectUndo, which takes the local
        // user's alone. For others the lookup gives null and undo is left as it is.
        if (PUndoWbCmd *cmd = command(PUndoWbCmd::ItemId(qint64(id), PUndoWbCmd::Object, true)))
            addUndoWbCmd(cmd, true, false);
    }
    // When the removal came from the room, removeObject has already taken the id out, so no delete
    // is sent back.
    if (m_objects.contains(id)) {
        m_objects.remove(id);
        kvDelete(id);
    }
}

// Takes the entry out of the registry before destroying the object, so that onElementRemoved would
// find nothing to delete from the room. An unknown id, or an object already gone, does nothing.
void BoardEventHandler::removeObject(qint16 objectId)
{
    const QPointer<BoardStandardObject> object = m_objects.take(objectId);
    if (object)
        object->destroyQuietly();
}

// Works on sender(), so it must be reached through a signal of the object; a direct call finds no
// object and returns.
void BoardEventHandler::requestZOrder()
{
    auto *object = qobject_cast<BoardStandardObject *>(sender());
    if (!object)
        return;
    // The request names no object, so the object has to be queued as pending before the request
    // goes out.
    BoardGlobalData::getInstance()->addPendingZObject(object);
    ZoneFrameWrapper::instance()->RequestZOrderId();
}

// ---- senders ----

void BoardEventHandler::fillPosition(const BoardStandardObject *object, BoardSyncEvent &event, qint32 *x,
                                     qint32 *y) const
{
    // The position goes from the object's own coordinates to the scene, from there to a page and a
    // point on it, and then to wire units. Without a view it counts as page 0 with the scene point
    // unchanged.
    const QPointF scenePoint = object->toScene(object->boardPos());
    const BoardPosition position = m_view ? m_view->fromScenePos(scenePoint, -1) : BoardPosition{0, scenePoint};
    event.page = qint16(position.page);
    const QPoint wire = toWirePoint(position.point);
    // x and y may be null: sendShapeSyncEvent passes none, because a shape's place is in its
    // points.
    if (x)
        *x = wire.x();
    if (y)
        *y = wire.y();
    event.z = object->z();
    // kvSet uses this id as its key and recordUndo looks commands up by it, so the senders call
    // fillPosition before either.
    event.object_id = qint16(object->objectId());
    event.creator_id = object->creatorId();
}

// Goes the way of fillPosition backwards, from wire units to the page, the scene and the
// coordinates the object uses. Without a view the page is ignored and the point is taken as a
// scene point.
void BoardEventHandler::applyPosition(BoardStandardObject *object, int page, qint32 x, qint32 y) const
{
    const QPointF local(ToLocalY(double(x)), ToLocalY(double(y)));
    const QPointF scenePoint = m_view ? m_view->toScenePos(BoardPosition{page, local}) : local;
    object->setBoardPos(object->fromScene(scenePoint));
}

void BoardEventHandler::sendTextSyncEvent()
{
    auto *text = qobject_cast<BoardTextObject *>(sender());
    // A text waits for its z-order.
    if (!text || text->z() == -1)
        return;
    BoardTextSyncEvent event;
    fillPosition(text, event, &event.pos_x, &event.pos_y);
    // The size is taken as it appears in the scene, so scaling between the object and the scene is
    // included.
    toWireSize(text->toScene(text->rect().size()), &event.width, &event.height);
    event.value = text->syncText();
    event.color = quint8(castFromColor(text->textColor()));
    event.font_size = quint8(text->fontPixelSize());
    kvSet(event.object_id, &event);
    // The first record of a text makes its add command; later ones update the state kept there.
    recordUndo(event);
}

void BoardEventHandler::sendPictureSyncEvent()
{
    auto *picture = qobject_cast<BoardPictureObject *>(sender());
    if (!picture)
        return;
    // Ready once it has its address and its size: the room cannot use a local file.
    const bool prepared = picture->hasUrl() && !picture->size().isEmpty();
    // Until both are there nothing is stored and no undo command is made. A size counts as empty
    // as soon as one side is zero or less.
    if (!prepared) {
        LOG_DEBUG(QString("picture->isPrepared()=%1").arg(prepared ? "true" : "false"));
        return;
    }
    BoardPictureSyncEvent event;
    fillPosition(picture, event, &event.pos_x, &event.pos_y);
    // The size sent is syncSize, not the size tested and logged here.
    toWireSize(picture->syncSize(), &event.width, &event.height);
    event.path = picture->url();
    event.angle = picture->angle();
    LOG_DEBUG(QStringList({QString("picture->getPosition()=%1").arg(debugText(picture->boardPos())),
                           QString("picture->getSize()=%1").arg(debugText(picture->size())),
                           QString("event.objectId=%1").arg(event.object_id), QString("event.page=%1").arg(event.page),
                           QString("event.state.path=%1").arg(event.path),
                           QString("state_position=(%1,%2)").arg(event.pos_x).arg(event.pos_y),
                           QString("state_size=(%1,%2)").arg(event.width).arg(event.height),
                           QString("pic_angle=%1").arg(event.angle)})
                  .join(","));
    kvSet(event.object_id, &event);
    recordUndo(event);
}

void BoardEventHandler::sendShapeSyncEvent()
{
    auto *shape = qobject_cast<BoardShapeObject *>(sender());
    if (!shape)
        return;
    // 4 marks a polyline and 3 any other shape. dispatchSyncEvent sends both to
    // handleShapeSyncEvent, where the type field picks the class.
    BoardShapeSyncEvent event(qobject_cast<BoardPolylineShapeObject *>(shape) ? 4 : 3);
    fillPosition(shape, event, nullptr, nullptr);
    event.type = shape->shapeType();
    event.width = castFromPenWidth(shape->penWidth());
    event.style = shape->styleCode();
    event.color = castFromColor(shape->penColor());
    for (const QPointF &point : shape->points()) {
        const QPointF scenePoint = shape->toScene(point);
        const BoardPosition position = m_view ? m_view->fromScenePos(scenePoint, -1) : BoardPosition{0, scenePoint};
        ShapeSyncPoint wire;
        // Each point carries its own page, so one shape can run over several pages.
        wire.p = position.page;
        // A point with both coordinates below zero is a marker and goes out unscaled: (-1,-1)
        // stays (-1,-1). A point with one negative coordinate is scaled like the rest.
        const bool marker = position.point.x() < 0 && position.point.y() < 0;
        wire.x = marker ? qint32(position.point.x()) : wireCoordinate(position.point.x(), true);
        wire.y = marker ? qint32(position.point.y()) : wireCoordinate(position.point.y(), false);
        event.points.append(wire);
    }
    // A shape of one point is nothing to show.
    if (event.points.size() <= 1)
        return;
    // Runs on created and again on modified, so the same key is written repeatedly and the last
    // record stands.
    kvSet(event.object_id, &event);
    recordUndo(event);
}

void BoardEventHandler::sendStickerSyncEvent()
{
    auto *sticker = qobject_cast<BoardStickerObject *>(sender());
    if (!sticker)
        return;
    BoardStickerSyncEvent event;
    fillPosition(sticker, event, &event.pos_x, &event.pos_y);
    event.type = sticker->stickerType();
    // The step through qint64 drops the fraction, so 120.9 becomes 120. It also keeps the
    // narrowing defined for values beyond 16 bits, which wrap: 65540 would become 4.
    event.width = quint16(qint64(ToLogicalX(sticker->syncSize().width())));
    event.height = quint16(qint64(ToLogicalY(sticker->syncSize().height())));
    event.color = quint8(castFromColor(sticker->stickerColor()));
    kvSet(event.object_id, &event);
    recordUndo(event);
}

// Fills what audio, video and player records have in common. On false the event must not be sent;
// the senders add their own fields only after true.
bool BoardEventHandler::fillMediaEvent(int key, QObject *object, BoardMultimediaSyncEvent &event) const
{
    auto *media = qobject_cast<BoardMediaObject *>(object);
    // Only the creator's copy speaks for a medium, and not while the room's state is applied.
    if (!media || !media->isOwnedByLocalUser() || !s_syncReady)
        return false;
    fillPosition(media, event, &event.pos_x, &event.pos_y);
    // Tells the receivers what caused the record, and so which parts of the play state to take
    // over.
    event.key = key;
    event.pos = media->playPosition();
    event.time = media->duration();
    event.loop = media->isLoop();
    event.play = media->isPlaying();
    event.name = media->name();
    event.url = media->url();
    return true;
}

void BoardEventHandler::sendAudioSyncEvent(int key, QObject *object)
{
    BoardAudioSyncEvent event;
    // The class is tested first, so a wrong or null object ends here before anything is filled.
    // Media have no recordUndo call, and onElementRemoved leaves them out of undo as well.
    if (!qobject_cast<BoardAudioMediaObject *>(object) || !fillMediaEvent(key, object, event))
        return;
    kvSet(event.object_id, &event);
}

void BoardEventHandler::sendVideoSyncEvent(int key, QObject *object)
{
    auto *video = qobject_cast<BoardVideoMediaObject *>(object);
    BoardVideoSyncEvent event;
    if (!video || !fillMediaEvent(key, object, event))
        return;
    // The icon is the one field a video adds to the common ones.
    event.icon = video->icon();
    kvSet(event.object_id, &event);
}

void BoardEventHandler::sendPlayerSyncEvent(int key, QObject *object)
{
    auto *player = qobject_cast<BoardPlayerMediaObject *>(object);
    BoardPlayerSyncEvent event;
    if (!player || !fillMediaEvent(key, object, event))
        return;
    // The source id, the window state and the size are a player's own fields.
    // handlePlayerSyncEvent applies each of them at a different point.
    event.mid = player->sourceId();
    event.max = player->isMaximized();
    toWireSize(player->toScene(player->rect().size()), &event.width, &event.height);
    kvSet(event.object_id, &event);
}

// ---- undo bookkeeping ----

template <typename Cmd, typename Event> void BoardEventHandler::recordObjectUndo(const Event &event)
{
    // Other users' objects stay out of the local undo stack. Both the senders and the appliers
    // come through here, so an own record that returns from the room updates the existing command
    // and adds no second one.
    if (event.creator_id != BoardGlobalData::getInstance()->getUserId())
        return;
    // One command per object: later changes update the state it keeps.
    if (command(PUndoWbCmd::ItemId(qint64(event.object_id), PUndoWbCmd::Object, true))) {
        updateUndoState(event, PUndoWbCmd::Object);
        return;
    }
    addUndoWbCmd(new Cmd(event, this), false, false);
}

// These overloads choose the command class from the event's type, so a new kind of object with
// undo needs one here and a command class to match.
void BoardEventHandler::recordUndo(const BoardTextSyncEvent &event) { recordObjectUndo<PUndoWbTextCmd>(event); }
void BoardEventHandler::recordUndo(const BoardPictureSyncEvent &event) { recordObjectUndo<PUndoWbPictureCmd>(event); }
void BoardEventHandler::recordUndo(const BoardShapeSyncEvent &event) { recordObjectUndo<PUndoWbShapeCmd>(event); }
void BoardEventHandler::recordUndo(const BoardStickerSyncEvent &event) { recordObjectUndo<PUndoWbStickerCmd>(event); }

// Updates the add and the remove command of an object alike, so that undo and redo work from the
// same latest state. A command that does not exist is passed over.
void BoardEventHandler::updateUndoState(const BoardSyncEvent &event, PUndoWbCmd::ItemType type)
{
    for (bool add : {true, false}) {
        if (PUndoWbCmd *cmd = command(PUndoWbCmd::ItemId(qint64(event.object_id), type, add)))
            cmd->update(&event);
    }
}

// Moves an object's commands to a new id. With 7 becoming 12, the add and the remove entry for 7
// are both filed under 12 instead.
void BoardEventHandler::updateIdMap(qint64 objectId, qint64 newObjectId, PUndoWbCmd::ItemType type)
{
    LOG_DEBUG(QStringList({QString("itemType=%1").arg(int(type)), QString("newObjectId=%1").arg(newObjectId),
                           QString("objectId=%1").arg(objectId)})
                  .join(","));
    for (bool add : {true, false}) {
        const PUndoWbCmd::ItemId old(objectId, type, add);
        if (!m_commands.contains(old))
            continue;
        // take drops the old entry even when its command is already gone; such an entry is not
        // carried over.
        QPointer<PUndoWbCmd> cmd = m_commands.take(old);
        if (!cmd)
            continue;
        const PUndoWbCmd::ItemId renewed(newObjectId, type, add);
        // The id inside the command and its key in the map must change together: lookups use the
        // key, while saving and clearing read the id from the command.
        cmd->setItemId(renewed);
        m_commands.insert(renewed, cmd);
    }
}

// ---- appliers ----

void BoardEventHandler::dispatchSyncEvent(int operation, int objectId, const BaseCmd *cmd)
{
    // Operation 1 clears the room's records, 2 removes one object and 3 carries a record to apply.
    // Any other number is ignored.
    switch (operation) {
    case 1:
        // The room forgets the board's objects; the board keeps showing them.
        for (qint16 id : m_objects.keys())
            kvDelete(id);
        return;
    // A key of 0x00030007 gives id 7. Going through quint16 to qint16 matches the signed keys of
    // the registry, so low bits of 0xFFFF give -1.
    case 2:
        // A key carries the id in its low 16 bits.
        removeObject(qint16(quint16(quint32(objectId) & 0xFFFF)));
        return;
    case 3:
        break;
    default:
        return;
    }
    // The cast also yields null for a null cmd, so a set without a record ends here.
    const auto *event = dynamic_cast<const BoardSyncEvent *>(cmd);
    if (!event)
        return;
    // The number in the record and its actual class must agree. Where they differ the inner cast
    // gives null and the record is dropped.
    switch (event->object_type) {
    case 1:
        if (const auto *e = dynamic_cast<const BoardTextSyncEvent *>(event))
            handleTextSyncEvent(*e);
        return;
    case 2:
        if (const auto *e = dynamic_cast<const BoardPictureSyncEvent *>(event))
            handlePictureSyncEvent(*e);
        return;
    // Both numbers arrive as the same event class; sendShapeSyncEvent uses 4 for polylines.
    case 3:
    case 4:
        if (const auto *e = dynamic_cast<const BoardShapeSyncEvent *>(event))
            handleShapeSyncEvent(*e);
        return;
    case 5:
        if (const auto *e = dynamic_cast<const BoardAudioSyncEvent *>(event))
            handleAudioSyncEvent(*e);
        return;
    case 6:
        if (const auto *e = dynamic_cast<const BoardVideoSyncEvent *>(event))
            handleVideoSyncEvent(*e);
        return;
    case 7:
        if (const auto *e = dynamic_cast<const BoardPlayerSyncEvent *>(event))
            handlePlayerSyncEvent(*e);
        return;
    case 8:
        if (const auto *e = dynamic_cast<const BoardStickerSyncEvent *>(event))
            handleStickerSyncEvent(*e);
        return;
    default:
        return;
    }
}

// Creates the text on its first record and updates it on later ones. doLoadDataFromFile uses the
// same path, with an id not registered before.
void BoardEventHandler::handleTextSyncEvent(const BoardTextSyncEvent &event)
{
    if (!m_scene)
        return;
    BoardTextObject *text = registered<BoardTextObject>(event.object_id);
    if (!text) {
        text = new BoardTextObject(false, m_scene->objectLayer());
        // Id and creator are set before elementAdded, because onElementAdded files the object
        // under its id.
        text->setObjectId(quint16(event.object_id));
        text->setCreator(event.creator_id);
        emit m_scene->elementAdded(text);
    }
    applyPosition(text, event.page, event.pos_x, event.pos_y);
    text->setZ(event.z);
    text->setText(event.value);
    text->setTextColor(castToColor(BoardColor(event.color)));
    text->setFontPixelSize(event.font_size);
    LOG_DEBUG(creatorLog(event.creator_id));
    // Does nothing for another user's text; for an own one it creates or updates the add command.
    recordUndo(event);
}

void BoardEventHandler::handlePictureSyncEvent(const BoardPictureSyncEvent &event)
{
    if (!m_scene)
        return;
    LOG_DEBUG(QStringList({QString("event->toLogString()=path=%1,angle=%2,rect=(%3,%4 %5x%6),page=%7")
                               .arg(event.path)
                               .arg(event.angle)
                               .arg(event.pos_x)
                               .arg(event.pos_y)
                               .arg(event.width)
                               .arg(event.height)
                               .arg(event.page),
                           "PictureSyncEvent"})
                  .join(","));
    BoardPictureObject *picture = registered<BoardPictureObject>(event.object_id);
    // Remembered because the picture is registered during elementAdded, while showing it and
    // bringing it to the foreground come later and apply to a new picture only.
    const bool isNew = !picture;
    if (isNew) {
        picture = new BoardPictureObject(m_scene->objectLayer());
        picture->setObjectId(quint16(event.object_id));
        picture->setCreator(event.creator_id);
        // Must come before created is emitted: onElementAdded connects that signal to
        // requestZOrder, and without the connection the request would be lost.
        emit m_scene->elementAdded(picture);
        // Without a granted z-order it asks for one, and stores itself once granted.
        if (event.z < 0)
            emit picture->created();
    }
    const QPointF local(ToLocalY(double(event.pos_x)), ToLocalY(double(event.pos_y)));
    const QPointF scenePoint = m_view ? m_view->toScenePos(BoardPosition{event.page, local}) : local;
    // Position, size and angle are set in one call from the page point, the scaled size and the
    // record's angle.
    picture->setGeometry(picture->fromScene(scenePoint),
                         QSizeF(ToLocalX(double(event.width)), ToLocalY(double(event.height))), event.angle);
    picture->setZ(event.z);
    if (isNew)
        picture->show();
    // The address is loaded once. A later record with another path moves or turns the picture but
    // does not load it again.
    if (!picture->hasUrl()) {
        if (isWebAddress(event.path))
            picture->loadFromUrl(event.path);
        else
            LOG_WARNING(QString("objectId=%1,picture path is not a web address, not loaded").arg(event.object_id));
    }
    // Where the scene does not release pictures in the background, a new one is told at once that
    // it is in the foreground.
    if (isNew && !m_scene->isBackgroundReleaseEnabled())
        picture->onForeground();
    LOG_DEBUG(creatorLog(event.creator_id));
    // Reached even when the address was refused, so an own picture can still be undone.
    recordUndo(event);
}

void BoardEventHandler::handleShapeSyncEvent(const BoardShapeSyncEvent &event)
{
    if (!m_scene)
        return;
    BoardShapeObject *shape = registered<BoardShapeObject>(event.object_id);
    if (!shape) {
        LOG_DEBUG(QString("event->type=%1").arg(event.type));
        // The class is fixed by the first record's type; later records for the same id change
        // style, z-order and points.
        shape = createShape(event.type, m_scene->objectLayer());
        if (!shape)
            return;
        // Set separately because the class alone does not tell 51 from 52.
        shape->setShapeType(event.type);
        shape->setObjectId(quint16(event.object_id));
        shape->setCreator(event.creator_id);
        emit m_scene->elementAdded(shape);
    }
    // Only the low byte of the colour is used: 0x0103 is read as 3.
    shape->setStyle(castToPenWidth(event.width), event.style, castToColor(BoardColor(event.color & 0xFF)));
    shape->setZ(event.z);
    QVector<QPointF> points;
    QStringList logged;
    // Each point is placed through its own page, then brought into the shape's coordinates. The
    // shape's page field is not used.
    for (const ShapeSyncPoint &p : event.points) {
        const QPointF local(ToLocalY(double(p.x)), ToLocalY(double(p.y)));
        const QPointF scenePoint = m_view ? m_view->toScenePos(BoardPosition{p.p, local}) : local;
        points.append(shape->fromScene(scenePoint));
        logged << QString("(%1,%2,%3)").arg(p.p).arg(p.x).arg(p.y);
    }
    // Replaces the whole list, so a record must carry all the points and not just the new ones.
    shape->setPoints(points);
    LOG_DEBUG(QStringList({"sync", QString("type=%1").arg(shape->shapeType()), logged.join(";")}).join(","));
    m_scene->update();
    recordUndo(event);
}

// For a sticker already on the board a record changes position, z-order and size. A different type
// or colour in it has no effect on the sticker shown.
void BoardEventHandler::handleStickerSyncEvent(const BoardStickerSyncEvent &event)
{
    if (!m_scene)
        return;
    BoardStickerObject *sticker = registered<BoardStickerObject>(event.object_id);
    if (!sticker) {
        // Kind and colour are the sticker's from its creation on.
        sticker = new BoardStickerObject(event.type, castToColor(BoardColor(event.color)), m_scene->objectLayer());
        sticker->setObjectId(quint16(event.object_id));
        sticker->setCreator(event.creator_id);
        emit m_scene->elementAdded(sticker);
    }
    applyPosition(sticker, event.page, event.pos_x, event.pos_y);
    sticker->setZ(event.z);
    sticker->setDisplaySize(QSizeF(ToLocalX(double(event.width)), ToLocalY(double(event.height))));
    // Gives the whole event to the undo command, its type and colour included.
    recordUndo(event);
}

namespace {
// Media go on the multimedia layer, not the object layer. The creator is set before the object is
// announced, since fillMediaEvent sends only for media owned by the local user.
template <typename T> T *makeMedia(BoardScene *scene, const BoardMultimediaSyncEvent &event)
{
    auto *media = new T(scene->multimediaLayer());
    media->setObjectId(quint16(event.object_id));
    media->setCreator(event.creator_id);
    emit scene->elementAdded(media);
    return media;
}
} // namespace

// Applies the fields all media share in a fixed order and calls back for those of one kind:
// ownFields once the address is set, lateFields after the play state. Either may be empty. The
// position comes last, so a size set in lateFields is already in place.
void BoardEventHandler::applyMediaEvent(BoardMediaObject *media, const BoardMultimediaSyncEvent &event,
                                        const std::function<void()> &ownFields,
                                        const std::function<void()> &lateFields)
{
    media->show();
    media->setZ(event.z);
    media->setDuration(event.time);
    media->setLoop(event.loop);
    media->setName(event.name);
    if (isWebAddress(event.url)) {
        media->setUrl(event.url);
    } else {
        // A refused address clears the one the medium had, so it does not go on with the old
        // source. An empty address is cleared without a warning.
        media->setUrl(QString());
        if (!event.url.isEmpty())
            LOG_WARNING(QString("objectId=%1,media url is not a web address, not played").arg(event.object_id));
    }
    if (ownFields)
        ownFields();
    // A live record moves the position only for a seek (key 1) and carries the play state with a
    // seek or a play change (key 2), not with a plain update (key 0): a seek that restarts a
    // finished medium plays it everywhere. A full state sets both.
    if (!event.incremental || event.key == 1)
        media->setPlayPosition(event.pos);
    // Comes after the position, so a seek that also starts playback starts from the new place. A
    // live record with key 2 changes the play state and leaves the position as it is.
    if (!event.incremental || event.key != 0)
        media->setPlaying(event.play);
    if (lateFields)
        lateFields();
    applyPosition(media, event.page, event.pos_x, event.pos_y);
}

void BoardEventHandler::handleAudioSyncEvent(const BoardAudioSyncEvent &event)
{
    if (!m_scene)
        return;
    BoardAudioMediaObject *audio = registered<BoardAudioMediaObject>(event.object_id);
    if (!audio)
        audio = makeMedia<BoardAudioMediaObject>(m_scene, event);
    // Audio has no fields of its own, so the callback is empty.
    applyMediaEvent(audio, event, {});
}

void BoardEventHandler::handleVideoSyncEvent(const BoardVideoSyncEvent &event)
{
    if (!m_scene)
        return;
    BoardVideoMediaObject *video = registered<BoardVideoMediaObject>(event.object_id);
    if (!video)
        video = makeMedia<BoardVideoMediaObject>(m_scene, event);
    // The callback holds references to locals, which is sound because applyMediaEvent calls it
    // before returning.
    applyMediaEvent(video, event, [&] { video->setIcon(event.icon); });
}

void BoardEventHandler::handlePlayerSyncEvent(const BoardPlayerSyncEvent &event)
{
    if (!m_scene)
        return;
    BoardPlayerMediaObject *player = registered<BoardPlayerMediaObject>(event.object_id);
    if (!player)
        player = makeMedia<BoardPlayerMediaObject>(m_scene, event);
    // Its window state comes before the other fields, its size after the play state.
    player->show();
    // applyMediaEvent shows the player and sets its z-order again; they stand here as well so that
    // both precede the window state.
    player->setZ(event.z);
    player->setMaximized(event.max);
    applyMediaEvent(
        player, event, [&] { player->setSourceId(quint16(event.mid)); },
        [&] {
            // A record without a size (an older sender's) keeps the player's own.
            if (event.width > 0 && event.height > 0)
                player->setContentSize(QSizeF(event.width, event.height), false);
        });
}

} // namespace KX
