#pragma once

#include "avplayer.h"
#include "boardplayercapture.h"
#include "downloadstatusdata.h"

#include <QObject>
#include <QString>

namespace QtAV {
class AVError;
}

namespace KX {

class BoardPlayerCapture;
class BoardPlayerRenderer;

// Plays one board medium. Audio is cached under the user's cache folder while it streams and the
// player moves over to the finished file at the same second.
class BoardPlayerEngine : public QObject
{
    Q_OBJECT
public:
    explicit BoardPlayerEngine(QObject *parent = nullptr);
    ~BoardPlayerEngine() override;

    virtual void setFile(const QString &url);
    virtual void play();
    virtual void pause();
    // While started the player jumps there, otherwise it is the start position.
    virtual void seek(int seconds);
    virtual void setSpeed(double speed);
    virtual bool isStarted() const;
    virtual bool isRunning() const;
    virtual void setVideoRenderer(BoardPlayerRenderer *renderer);
    virtual void setCaptureOutput(BoardPlayerCapture *capture);

    void setId(quint16 id) { m_id = id; }
    quint16 id() const { return m_id; }
    void setActiveId(quint16 id) { m_activeId = id; }
    quint16 activeId() const { return m_activeId; }
    // The URL it was given.
    QString file() const { return m_file; }
    int startPosition() const { return m_positionSeconds; }
    // What the player reads now: the URL, or the cache file once it is complete.
    QString source() const;
    // Empty for media that are not cached.
    QString cacheFilePath() const { return m_cacheFilePath; }
    QtAV::AVPlayer *player() const { return m_player; }

    // "media/<md5 of the URL>.media" in the user's cache folder for an audio URL, else empty.
    static QString audioCachePath(const QString &url);

signals:
    void finished();
    void posChanged(int pos);
    void timeChanged(int time);

protected:
    QString m_file;
    int m_positionSeconds = 0;

private slots:
    void onLoaded();
    void onException(const QtAV::AVError &error);
    void onPositionChanged(qint64 position);
    void onPlayingStateChanged(QtAV::AVPlayer::State state);
    void onStoped();
    void onDownloadFileSucceed(const QString &file_path);

private:
    void onDownloadStatus(const WYXHttp::DownloadStatusData &data);

    bool m_switching = false;
    bool m_restartOnStop = false;
    quint16 m_id = 0;
    quint16 m_activeId = 0;
    QtAV::AVPlayer *m_player = nullptr;
    QString m_cacheFilePath;
    WYXHttp::PDownloadId m_downloadId;
    BoardPlayerRenderer *m_renderer = nullptr;
    BoardPlayerCapture *m_capture = nullptr;
};

} // namespace KX
