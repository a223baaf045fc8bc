#include "boardmediaobject.h"

#include "boardstaticboundingbox.h"

#include <QPainter>

namespace KX {

BoardMediaObject::BoardMediaObject(bool deferred, BoardLayer *layer) : BoardStandardObject(deferred, layer) {}

void BoardMediaObject::setPlayPosition(int seconds)
{
    if (seconds == -2)
        return;
    if (seconds == -1) {
        m_playPosition = -1;
        return;
    }
    if (seconds == m_playPosition)
        return;
    m_playPosition = seconds;
    if (isOwnedByLocalUser())
        emit modified();
    else
        emit seeked(); // the follower's engine seeks
}

void BoardMediaObject::setDuration(int seconds)
{
    if (seconds < 0 || seconds == m_duration)
        return;
    m_duration = seconds;
    update();
}

void BoardMediaObject::setLoop(bool loop) { m_loop = loop; }

void BoardMediaObject::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    update();
}

void BoardMediaObject::setUrl(const QString &url) { m_url = url; }

void BoardMediaObject::setPlaying(bool playing)
{
    if (playing != m_playing) {
        m_playing = playing;
        if (playing)
            emit played();
        else
            emit paused();
    }
    update();
}

void BoardMediaObject::updatePlayPosition(int seconds)
{
    m_playPosition = seconds;
    if (isOwnedByLocalUser())
        emit modified();
    update();
}

void BoardMediaObject::onPlaybackFinished()
{
    m_playPosition = -1;
    // A video's player window stays in charge of its play flag.
    if (!qobject_cast<BoardVideoMediaObject *>(this))
        m_playing = false;
    update();
    emit modified();
}

void BoardMediaObject::stopPlaying()
{
    if (m_playing) {
        m_playing = false;
        emit paused();
    }
    update();
    emit changed();
}

void BoardMediaObject::setReplayPaused(bool pause)
{
    if (pause) {
        m_pausedByReplay = m_playing;
        if (m_playing) {
            m_playing = false;
            emit paused();
            update();
            emit changed();
        }
        return;
    }
    if (!m_pausedByReplay)
        return;
    m_pausedByReplay = false;
    if (!m_playing) {
        m_playing = true;
        emit played();
    }
    update();
}

void BoardMediaObject::paint(QPainter *painter)
{
    const QRectF r = rect().adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(QColor(QStringLiteral("#999999")));
    painter->setBrush(Qt::white);
    painter->drawRect(r);
    painter->setPen(Qt::black);
    painter->drawText(r.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, m_name);
}

BoardBoundingBox *BoardMediaObject::createBoundingBox() { return new BoardStaticBoundingBox(this); }

void BoardVideoMediaObject::setIcon(const QString &icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    update();
    emit snapshotted(icon);
}

} // namespace KX
