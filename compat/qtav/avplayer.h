#pragma once

#include "averror.h"
#include "avglobal.h"

#include <QObject>
#include <QString>

#include <memory>

namespace QtAV {

class AudioOutput;
class AVPlayerPrivate;
class VideoRenderer;

// Plays one file or URL at a time. Every call and every signal belongs to the thread the player
// lives in; decoding, events and frame output run on threads of their own.
class AVPlayer : public QObject
{
    Q_OBJECT
public:
    enum State { StoppedState, PlayingState, PausedState };
    Q_ENUM(State)

    explicit AVPlayer(QObject *parent = nullptr);
    ~AVPlayer() override;

    // The file or URL that the next play() or load() opens.
    void setFile(const QString &path);
    QString file() const;
    // Opens the file without playing it: `loaded` comes, then play() starts at once.
    bool load();
    bool isLoaded() const;

    // Frames go to one renderer; null stops the video output.
    void setRenderer(VideoRenderer *renderer);
    VideoRenderer *renderer() const;
    AudioOutput *audio();

    // Network reads that stall longer than this give up (milliseconds).
    void setInterruptTimeout(qint64 ms);
    qint64 interruptTimeout() const;
    void setInterruptOnTimeout(bool on);
    bool isInterruptOnTimeout() const;
    // How often a file plays again after its end: 0 once, -1 without end. Applies from the next open.
    void setRepeat(int max);
    int repeat() const;
    void setMediaEndAction(MediaEndAction action);
    MediaEndAction mediaEndAction() const;
    // The least time between two positionChanged reports during playback (milliseconds).
    void setNotifyInterval(int ms);
    int notifyInterval() const;
    // Without timing frames are decoded and delivered as fast as they can be, none dropped.
    void setTimingEnabled(bool on);

    State state() const;
    // Playing or paused.
    bool isPlaying() const;
    bool isPaused() const;
    MediaStatus mediaStatus() const;
    // Milliseconds.
    qint64 position() const;
    qint64 duration() const;
    qreal speed() const;
    // Frames left out of the output so far to keep up with the clock.
    qint64 droppedFrameCount() const;

public slots:
    void play(const QString &path);
    // Resumes when paused; otherwise opens the file and starts from the beginning.
    void play();
    void pause(bool on = true);
    void togglePause();
    void stop();
    // Milliseconds; before the start it becomes the start position.
    void seek(qint64 ms);
    void setPosition(qint64 ms) { seek(ms); }
    void setSpeed(qreal speed);

signals:
    void loaded();
    void started();
    void stopped();
    void paused(bool paused);
    void stateChanged(QtAV::AVPlayer::State state);
    void mediaStatusChanged(QtAV::MediaStatus status);
    void positionChanged(qint64 position);
    void durationChanged(qint64 duration);
    void seekFinished(qint64 position);
    void speedChanged(qreal speed);
    void notifyIntervalChanged();
    void error(const QtAV::AVError &error);

private:
    friend class AVPlayerPrivate;
    friend class AudioOutput;
    std::unique_ptr<AVPlayerPrivate> d;
};

} // namespace QtAV

Q_DECLARE_METATYPE(QtAV::AVPlayer::State)
