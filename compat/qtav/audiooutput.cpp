/*
 * Passes mute and volume on to the player's back end if there is one, and keeps its own copy so
 * that the getters work without it and signals come just on a change.
 */
#include "audiooutput.h"

#include "avplayer.h"
#include "avplayer_p.h"

#include "mpvlibrary_p.h"

namespace QtAV {

AudioOutput::AudioOutput(AVPlayer *player) : QObject(player), m_player(player) {}

void AudioOutput::setMute(bool mute)
{
    if (m_player->d->mpv)
        m_player->d->setFlag("mute", mute);
    if (mute == m_mute)
        return;
    m_mute = mute;
    emit muteChanged(mute);
}

void AudioOutput::setVolume(qreal volume)
{
    volume = qBound<qreal>(0, volume, 1.3);
    if (m_player->d->mpv) {
        // The back end counts in percent: 1.3 becomes 130.
        double percent = volume * 100;
        m_player->d->api->set_property(m_player->d->mpv, "volume", MPV_FORMAT_DOUBLE, &percent);
    }
    if (qFuzzyCompare(volume, m_volume))
        return;
    m_volume = volume;
    emit volumeChanged(volume);
}

} // namespace QtAV
