#pragma once

// What the board's event handler does for media, in the few lines these tests need: a medium's
// signals leave as key records through the board's sender, and a received record is applied
// through the object's setters in the handler's order.
#include "boardeventsender.h"
#include "boardmediaobject.h"
#include "boardplayermediaobject.h"
#include "synctypeconvert.h"
#include "viewsize.h"

#include <QObject>

#include <memory>

namespace MediaSync {

inline std::unique_ptr<KX::BoardMultimediaSyncEvent> recordOf(KX::BoardMediaObject *m, int key)
{
    std::unique_ptr<KX::BoardMultimediaSyncEvent> e;
    if (auto *player = qobject_cast<KX::BoardPlayerMediaObject *>(m)) {
        auto p = std::make_unique<KX::BoardPlayerSyncEvent>();
        p->mid = player->mid();
        p->max = player->isMaximized();
        const QSizeF size = player->logicalContentSize();
        p->width = quint16(size.width());
        p->height = quint16(size.height());
        e = std::move(p);
    } else if (auto *video = qobject_cast<KX::BoardVideoMediaObject *>(m)) {
        auto v = std::make_unique<KX::BoardVideoSyncEvent>();
        v->icon = video->iconUrl();
        e = std::move(v);
    } else {
        e = std::make_unique<KX::BoardAudioSyncEvent>();
    }
    e->object_id = qint16(m->objectId());
    e->creator_id = m->creatorId();
    e->z = m->z();
    const QPointF scenePos = m->toScene(m->boardPos());
    e->pos_x = int(KX::ToLogicalX(scenePos.x()));
    e->pos_y = int(KX::ToLogicalY(scenePos.y()));
    e->key = key;
    e->pos = m->playPosition();
    e->time = m->duration();
    e->loop = m->isLoop();
    e->play = m->isPlaying();
    e->name = m->name();
    e->url = m->url();
    return e;
}

// Only the creator's client sends.
inline void wire(KX::BoardMediaObject *m, KX::BoardEventSender *sender)
{
    auto send = [m, sender](int key) {
        if (m->isOwnedByLocalUser())
            sender->kvSet(qint16(m->objectId()), recordOf(m, key).get());
    };
    QObject::connect(m, &KX::BoardStandardObject::modified, sender, [send] { send(0); });
    QObject::connect(m, &KX::BoardMediaObject::seeked, sender, [send] { send(1); });
    QObject::connect(m, &KX::BoardMediaObject::changed, sender, [send] { send(2); });
}

// A live change moves the position only for a seek and the play flag only for a seek or a play
// change; an entry of the room's full state is taken as it is.
inline void apply(KX::BoardMediaObject *m, const KX::BoardMultimediaSyncEvent &e)
{
    auto *player = qobject_cast<KX::BoardPlayerMediaObject *>(m);
    m->show();
    m->setZ(e.z);
    if (player)
        player->setMaximized(static_cast<const KX::BoardPlayerSyncEvent &>(e).max);
    m->setDuration(e.time);
    m->setLoop(e.loop);
    m->setName(e.name);
    m->setUrl(e.url);
    if (auto *video = qobject_cast<KX::BoardVideoMediaObject *>(m))
        video->setIcon(static_cast<const KX::BoardVideoSyncEvent &>(e).icon);
    if (player)
        player->setMid(quint16(static_cast<const KX::BoardPlayerSyncEvent &>(e).mid));
    m->setPlayPosition(!e.incremental ? e.pos : (e.key == 1 ? e.pos : -2));
    if (!e.incremental || e.key == 1 || e.key == 2)
        m->setPlaying(e.play);
    if (player) {
        const auto &p = static_cast<const KX::BoardPlayerSyncEvent &>(e);
        player->setContentSize(QSizeF(p.width, p.height), false);
    }
    m->setBoardPos(m->fromScene(QPointF(KX::ToLocalX(double(e.pos_x)), KX::ToLocalY(double(e.pos_y)))));
}

inline std::shared_ptr<KX::BoardMultimediaSyncEvent> read(const QByteArray &json)
{
    return std::dynamic_pointer_cast<KX::BoardMultimediaSyncEvent>(KX::ConvertJsonToSyncCmd(json));
}

} // namespace MediaSync
