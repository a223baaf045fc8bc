#pragma once

#include <QObject>

namespace QtAV {

class AVPlayer;

// The sound of one player.
class AudioOutput : public QObject
{
    Q_OBJECT
public:
    void setMute(bool mute);
    bool isMute() const { return m_mute; }
    // 0 silent, 1 full; above 1 amplifies up to 1.3.
    void setVolume(qreal volume);
    qreal volume() const { return m_volume; }

signals:
    void muteChanged(bool mute);
    void volumeChanged(qreal volume);

private:
    friend class AVPlayer;
    explicit AudioOutput(AVPlayer *player);

    AVPlayer *m_player;
    bool m_mute = false;
    qreal m_volume = 1.0;
};

} // namespace QtAV
