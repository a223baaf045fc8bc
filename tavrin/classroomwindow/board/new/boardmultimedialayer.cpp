/*
 * Turns the signals of media items into calls on player engines. A new child is wired up from the
 * event loop; when it reports play, the layer finds or creates the engine for its media id, makes
 * that engine current and pauses the others. Pause, seek and speed signals reach an engine only if
 * they come from the current medium. For the local user's video a separate player window is
 * created and attached to the current engine. Destroying a medium stops the items sharing its id
 * and deletes their engine.
 */
#include "boardmultimedialayer.h"

#include "boardglobaldata.h"
#include "boardmediaobject.h"
#include "boardplayerengine.h"
#include "boardplayermediaobject.h"
#include "boardscene.h"
#include "wyxlog.h"

#include <QGraphicsScene>
#include <QTimer>

namespace KX {

namespace {

BoardMediaObject *mediaOf(QObject *object) { return qobject_cast<BoardMediaObject *>(object); }

BoardMediaObject *mediaOf(QGraphicsItem *item)
{
    // Plain graphics items are not QObjects and give null here, as do objects of another class.
    return item ? qobject_cast<BoardMediaObject *>(item->toGraphicsObject()) : nullptr;
}

} // namespace

BoardMultimediaLayer::BoardMultimediaLayer(QGraphicsScene *scene) : BoardLayer(true, scene)
{
    // A queued connection copies its arguments through the meta-type system, so the pointer type
    // has to be registered before the connect below.
    qRegisterMetaType<QGraphicsItem *>("QGraphicsItem*");
    // Runs from the event loop, once the new child is fully built.
    connect(this, &BoardMultimediaLayer::newMediaItem, this, &BoardMultimediaLayer::onNewMediaItem,
            Qt::QueuedConnection);
}

BoardPlayerEngine *BoardMultimediaLayer::createEngine() { return new BoardPlayerEngine(this); }

QVariant BoardMultimediaLayer::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemChildAddedChange)
        emit newMediaItem(value.value<QGraphicsItem *>());
    return BoardLayer::itemChange(change, value);
}

// The membership test compares addresses only, so a child that was deleted meanwhile is never
// dereferenced.
void BoardMultimediaLayer::onNewMediaItem(QGraphicsItem *item)
{
    // The child may be gone again before the queued call runs.
    if (!item || !childItems().contains(item))
        return;
    BoardMediaObject *media = mediaOf(item);
    // Anything else in this layer is not ours to drive.
    if (!media)
        return;
    auto *player = qobject_cast<BoardPlayerMediaObject *>(media);
    // A window this layer made itself is already attached.
    if (player && m_player != player) {
        // Adopts a player window that came from elsewhere; if a medium is already current, the
        // window joins its engine now, otherwise on the next play.
        m_player = player;
        if (m_current)
            attachPlayerObject();
    }
    LOG_INFO(QStringLiteral("[Board][Player] New Media:mediaObject->getObjectId()=%1,mediaObject->metaObject()->className()=%2")
                 .arg(media->objectId())
                 .arg(QString::fromLatin1(media->metaObject()->className())));
    // An item that leaves the layer and returns passes here again; the unique connections keep its
    // slots from running twice.
    connect(media, &BoardMediaObject::played, this, &BoardMultimediaLayer::onMediaObjectPlayed, Qt::UniqueConnection);
    connect(media, &BoardMediaObject::paused, this, &BoardMultimediaLayer::onMediaObjectPaused, Qt::UniqueConnection);
    connect(media, &BoardMediaObject::seeked, this, &BoardMultimediaLayer::onMediaObjectSeeked, Qt::UniqueConnection);
    // This is BoardObject's own signal, emitted by destroy() while the item is still whole.
    // QObject's signal of the same name comes from the base destructor, too late to cast the
    // sender to a media object.
    connect(media, &BoardObject::destroyed, this, &BoardMultimediaLayer::onMediaObjectDestroyed, Qt::UniqueConnection);
    connect(media, &BoardMediaObject::speedChanged, this, &BoardMultimediaLayer::onMediaSpeedChanged,
            Qt::UniqueConnection);

    // The rest makes a missing preview icon, and only for the local user's own videos.
    auto *video = qobject_cast<BoardVideoMediaObject *>(media);
    if (!video || !video->isOwnedByLocalUser() || !video->icon().isEmpty())
        return;
    // This engine serves the capture alone: it gets no id and is not put into m_engines, so it
    // never becomes the current one.
    BoardPlayerEngine *engine = createEngine();
    if (!engine)
        return;
    auto *capture = new BoardPlayerCapture(this);
    engine->setFile(video->url());
    // With the video as context object, the lambda is dropped if the video is deleted first.
    connect(capture, &BoardPlayerCapture::finished, video, [engine, capture, video](const QString &file) {
        engine->deleteLater();
        capture->deleteLater();
        video->setIcon(file);
    });
    engine->setCaptureOutput(capture);
    engine->play();
}

// Compares media ids, not pointers, so any item carrying the current id may control the engine.
// False without a current engine or when the sender is not a medium.
bool BoardMultimediaLayer::isCurrentMedium(QObject *sender) const
{
    BoardMediaObject *media = mediaOf(sender);
    return m_current && media && media->mediaId() == m_current->id();
}

void BoardMultimediaLayer::onMediaObjectPlayed()
{
    WYX::AutoTimer timer(QString::fromUtf8(Q_FUNC_INFO), QStringLiteral(__FILE__), QString::number(__LINE__));
    BoardMediaObject *media = mediaOf(sender());
    if (!media)
        return;
    const quint16 id = media->mediaId();
    // Switching media: the items of the old id are told to stop, but their engine stays in
    // m_engines for reuse and is paused in the loop below.
    if (m_current && m_current->id() != id) {
        stopMediaObjects(m_current->id());
        m_current = nullptr;
    }
    if (!m_current) {
        // Playing the same medium again reuses its engine, so the file, start position and
        // connections are set up only once per engine.
        m_current = m_engines.value(id);
        if (!m_current) {
            BoardPlayerEngine *engine = createEngine();
            if (!engine) {
                LOG_WARNING(QStringLiteral("createPlayerEngine fail"));
                return;
            }
            engine->setId(id);
            // A new engine starts from the medium's own position, so an item already part way
            // through does not restart at zero.
            engine->seek(media->playPosition());
            engine->setFile(media->url());
            connect(engine, &BoardPlayerEngine::finished, media, &BoardMediaObject::onPlaybackFinished);
            connect(engine, &BoardPlayerEngine::posChanged, media, &BoardMediaObject::updatePlayPosition);
            connect(engine, &BoardPlayerEngine::timeChanged, media, &BoardMediaObject::setDuration);
            m_engines.insert(id, engine);
            m_current = engine;
        }
    }
    if (m_player && m_player->mediaId() != id) {
        BoardPlayerMediaObject *old = m_player;
        // Cleared before the window is destroyed, so a call back into the layer during the
        // destruction finds no player window.
        m_player = nullptr;
        old->destroyQuietly();
        if (BoardScene *scene = boardScene())
            emit scene->elementRemoved(old);
    }
    // A window is made only for the local user's videos; for other non-audio media the cast gives
    // null and createPlayerObject() returns null.
    if (!m_player && media->isOwnedByLocalUser() && !qobject_cast<BoardAudioMediaObject *>(media))
        m_player = createPlayerObject(qobject_cast<BoardVideoMediaObject *>(media));
    if (m_player)
        attachPlayerObject();
    // Each engine learns the active id, and all but the current one are paused before it starts,
    // which keeps two media from sounding together.
    for (BoardPlayerEngine *engine : qAsConst(m_engines)) {
        engine->setActiveId(id);
        if (engine != m_current)
            engine->pause();
    }
    m_current->play();
}

void BoardMultimediaLayer::onMediaObjectPaused()
{
    if (isCurrentMedium(sender()))
        m_current->pause();
}

void BoardMultimediaLayer::onMediaObjectSeeked()
{
    if (!isCurrentMedium(sender()))
        return;
    // The sender cast cannot be null here, because isCurrentMedium() has already checked it.
    m_current->seek(mediaOf(sender())->playPosition());
    // Seeking an engine that has not started yet also starts it.
    if (!m_current->isStarted())
        m_current->play();
}

void BoardMultimediaLayer::onMediaSpeedChanged(float speed)
{
    if (isCurrentMedium(sender()))
        m_current->setSpeed(speed);
}

void BoardMultimediaLayer::onMediaObjectDestroyed()
{
    BoardMediaObject *media = mediaOf(sender());
    if (!media)
        return;
    const quint16 id = media->mediaId();
    // Runs while the engine still exists, so items that react to the stop can still reach it.
    stopMediaObjects(id);
    BoardPlayerEngine *engine = m_engines.take(id);
    if (!engine)
        return;
    // The current pointer has to be cleared before the delete, or the next signal would use a dead
    // engine.
    if (engine == m_current)
        m_current = nullptr;
    delete engine;
}

void BoardMultimediaLayer::stopMediaObjects(quint16 mediaId)
{
    // childItems() returns a copy, so a change to the layer's children during the loop does not
    // disturb the iteration.
    for (QGraphicsItem *child : childItems()) {
        BoardMediaObject *media = mediaOf(child);
        if (media && media->mediaId() == mediaId)
            media->stopPlaying();
    }
}

void BoardMultimediaLayer::setReplayPaused(bool paused)
{
    for (QGraphicsItem *child : childItems())
        if (BoardMediaObject *media = mediaOf(child))
            media->setReplayPaused(paused);
}

// Emits the signal on behalf of each medium; the speed slot then ignores those that are not
// current, so only the current engine changes speed.
void BoardMultimediaLayer::setSpeed(float speed)
{
    for (QGraphicsItem *child : childItems())
        if (BoardMediaObject *media = mediaOf(child))
            emit media->speedChanged(speed);
}

void BoardMultimediaLayer::onBackground()
{
    if (m_current && m_current->isRunning()) {
        // Set only when the engine was running, so a medium that was already paused stays paused
        // on return.
        m_resumeOnForeground = true;
        m_current->pause();
    }
}

void BoardMultimediaLayer::onForeground()
{
    if (m_resumeOnForeground && m_current)
        m_current->play();
    // Cleared even if the medium has gone meanwhile, so a later return to the foreground cannot
    // start another one.
    m_resumeOnForeground = false;
}

void BoardMultimediaLayer::activate()
{
    WYX::AutoTimer timer(QString::fromUtf8(Q_FUNC_INFO), QStringLiteral(__FILE__), QString::number(__LINE__));
    // With the layer as context, the delayed call is dropped if the layer is deleted within the
    // 100 ms.
    QTimer::singleShot(100, this, [this] {
        for (QGraphicsItem *child : childItems()) {
            BoardMediaObject *media = mediaOf(child);
            if (media && media->isPlaying() && !qobject_cast<BoardVideoMediaObject *>(media)) {
                LOG_INFO(QStringLiteral("[Board][Player] Activate!!!"));
                // Replays the signal of the first non-video medium marked as playing, which sends
                // it through onMediaObjectPlayed(); the return keeps a second one from taking
                // over.
                emit media->played();
                return;
            }
        }
    });
}

// Needs both an engine and a window and does nothing otherwise, so callers may try it whenever
// either one changes.
void BoardMultimediaLayer::attachPlayerObject()
{
    if (!m_current || !m_player)
        return;
    m_current->setVideoRenderer(m_player->renderer());
    // Every play attaches again: one connection each, which goes with the window.
    connect(m_current, &BoardPlayerEngine::finished, m_player.data(), &BoardMediaObject::onPlaybackFinished,
            Qt::UniqueConnection);
    connect(m_current, &BoardPlayerEngine::posChanged, m_player.data(), &BoardMediaObject::updatePlayPosition,
            Qt::UniqueConnection);
    connect(m_current, &BoardPlayerEngine::timeChanged, m_player.data(), &BoardMediaObject::setDuration,
            Qt::UniqueConnection);
}

// Returns null without a video. The window takes over the video's position, duration, loop and
// playing state, and the caller has to store it in m_player.
BoardPlayerMediaObject *BoardMultimediaLayer::createPlayerObject(BoardVideoMediaObject *video)
{
    if (!video)
        return nullptr;
    auto *player = new BoardPlayerMediaObject(this);
    player->setZ(1000000);
    BoardGlobalData *data = BoardGlobalData::getInstance();
    player->setObjectId(quint16(data->nextObjectId()));
    player->setCreator(data->getUserId());
    player->setPlayPosition(video->playPosition());
    player->setDuration(video->duration());
    player->setLoop(video->isLoop());
    player->setPlaying(video->isPlaying());
    player->setName(video->name());
    player->setUrl(video->url());
    // Links the window to the video it was made from, since the window has an object id of its
    // own.
    player->setSourceId(video->objectId());
    LOG_INFO(QStringLiteral("video->getPath()=%1").arg(video->url()));
    player->show();
    player->setFocus(Qt::OtherFocusReason);
    player->setSelected(true);
    player->centreInView();
    if (BoardScene *scene = boardScene()) {
        scene->clearFocus();
        scene->clearSelection();
        // Announces the window to the scene's listeners; onMediaObjectPlayed() emits the matching
        // removal when another medium takes over.
        emit scene->elementAdded(player);
    }
    emit player->created();
    return player;
}

} // namespace KX
